/*
 * Compares escaped output with exact expected strings, for single texts and for text split into
 * lines.
 */
#include "text/printable.h"

#include <gtest/gtest.h>

namespace misadose {
namespace {

TEST(Printable, WritesEveryControlAndBrokenByteAsAnEscape) {
  struct Case {
    std::string_view text, shown;
  };
  // The c1 literal is split because its hex escape would otherwise take in the digits 31.
  for (const Case& c : {
           Case{"/x\x1b[31mRED\a", "/x\\x1b[31mRED\\x07"},
           Case{"tab\there", "tab\\x09here"},
           Case{"del\x7f", "del\\x7f"},
           Case{"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},
           Case{"broken \xff\xc3", "broken \\xff\\xc3"},
           Case{"caf\xc3\xa9 \xe2\x95\x90", "caf\xc3\xa9 \xe2\x95\x90"},
           Case{"", ""},
       }) {
    EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
  }
}

TEST(Printable, LinesKeepTheirLineFeedsOnly) {
  // The carriage return is escaped even directly before a kept line feed.
  EXPECT_EQ(PrintableLines("one\a\ntwo\r\n\x1b"), "one\\x07\ntwo\\x0d\n\\x1b");
  EXPECT_EQ(Printable("one\ntwo"), "one\\x0atwo");
}

}  // namespace
}  // namespace misadose
