/*
 * Checks the one-line report of a failed save against whole expected strings, with a table of
 * cases run through one loop. The source path and the time are the same for each case, so only the
 * build's messages vary.
 */
#include "tools/preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace misadose::data {
namespace {

struct LineCase {
  const char* what;
  std::vector<std::string> messages;
  // In bytes of code page 437, where size() counts columns: é, two bytes in the message, is the
  // one byte 82 here.
  std::string line;
};

TEST(FailedSaveLine, SaysWhereAndSinceWhenInEightyColumnsOfTheCodePage) {
  const std::string source = "/home/keeper/sets/data.toml";
  // The part from "; showing" on takes 35 columns, which leaves 45 for the message: 42 characters
  // and "..." in the second case.
  const LineCase cases[] = {
      {"a short message whole, the file by its name",
       {"/home/keeper/sets/data.toml:12: incident.1.name: missing", "/home/keeper/sets/data.toml:40: later"},
       "data.toml:12: incident.1.name: missing; showing the set built at 10:42:07"},
      {"a long one cut to leave room for the time",
       {"/home/keeper/sets/data.toml:34: incident.1.toxicity.1.text.1: 133 characters; the field holds 80"},
       "data.toml:34: incident.1.toxicity.1.text.1...; showing the set built at 10:42:07"},
      {"the tool's own message, without its name",
       {"misadose-data: cannot write /tmp/x/data: No space left on device"},
       "cannot write /tmp/x/data: No space left on...; showing the set built at 10:42:07"},
      {"characters of the code page kept, others and controls as '?'",
       {"data.toml:3: caf\xC3\xA9 \xE2\x82\xAC\ttab"},
       "data.toml:3: caf\x82 ??tab; showing the set built at 10:42:07"},
      {"no message at all", {}, "data.toml: does not build; showing the set built at 10:42:07"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = FailedSaveLine(source, c.messages, "10:42:07");
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), 80u);
  }
}

}  // namespace
}  // namespace misadose::data
