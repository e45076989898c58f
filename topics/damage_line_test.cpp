/*
 * Checks the text by itself at each stage of shortening, then the line on a test screen from
 * construction to destruction.
 */
#include "topics/damage_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/text.h"
#include "tests/support/topic_harness.h"
#include "text/codepage437.h"

namespace misadose {
namespace {

using testing::Repeat;
using testing::TopicHarness;

TEST(DamageLineText, NamesTheFileThenWhatWasExpectedAndFoundAsRoomAllows) {
  // The head takes 51 characters and the place 14, so with the last space they fit in 66; a second
  // file's 14-character tail would make 79, over 76, and the place goes.
  const DamageNote count{"tox.cdf", 1234, "incident 2: entry count is not a number: 'x1 '",
                         "expected a number, found 'x1 '", "entry count"};
  const DamageNote index{"tox.cdx", 11, "incident 2: offset is not a number", "expected a number, found 'ab'", "offset"};
  // Head and last space make 73, which fits, but the place would add 35.
  const DamageNote wordy{"nonrefs.cdf", 0, "", "expected a number, found '" + std::string(20, 'q') + "'",
                         "reference 1: abstract line count"};
  // With 40 letters the head is 92 long, too much even without the place; 6 of the letters stay.
  DamageNote wordier = wordy;
  wordier.brief = "expected a number, found '" + std::string(40, 'q') + "'";
  struct Case {
    const char* name;
    std::vector<DamageNote> damage;
    std::string text;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"one", {count}, " tox.cdf is damaged: expected a number, found 'x1 ' (entry count) "},
      {"two of one file", {count, count}, " tox.cdf is damaged: expected a number, found 'x1 ' (entry count) "},
      {"two files, no room for where", {count, index},
       " tox.cdf is damaged: expected a number, found 'x1 '; 1 more file "},
      {"no room for where", {wordy}, " nonrefs.cdf is damaged: expected a number, found '" + std::string(20, 'q') + "' "},
      // Cut to the 76 columns: 51 before the found text, "... " and the tail.
      {"no room at all", {wordier, count, index},
       " nonrefs.cdf is damaged: expected a number, found '" + std::string(76 - 51 - 4 - 15, 'q') + "... ; 2 more files "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = DamageLineText(c.damage);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), static_cast<std::size_t>(kDamageLineWidth));
  }
}

TEST(DamageLine, StandsOnRow24AtEveryWaitAndGivesTheRowBack) {
  TopicHarness h;
  // A window's bottom edge, as the topics' windows stand on row 24.
  h.ui.screen.PutLine("\xC8" + std::string(78, '\xCD') + "\xBC", kRows - 1, kAttrNormal);
  const std::string before = h.p.Text(kRows - 1);
  const std::string corners = h.p.Text(kRows - 1, 0, 2) + h.p.Text(kRows - 1, kCols - 2, 2);
  const std::vector<DamageNote> damage = {
      {"cases.cdf", 820, "", "expected text, found a NUL byte", "comment line 1"}};
  {
    // Lives in a block of its own so that the checks after it see what the destructor puts back.
    DamageLine line(h.ui, damage);
    EXPECT_EQ(h.p.Text(kRows - 1), before) << "drawn with the first wait, not before";
    h.ui.ShowClock();
    const std::string shown = cp437::ToUtf8(DamageLineText(damage));
    // The width counts code page 437 bytes, one to a column; the same text in UTF-8 can be longer.
    EXPECT_EQ(h.p.Text(kRows - 1, 2, static_cast<int>(DamageLineText(damage).size())), shown);
    EXPECT_EQ(h.p.Text(kRows - 1, 0, 2) + h.p.Text(kRows - 1, kCols - 2, 2), corners) << "the corners stay";
    // The clock writes on row 0, so a row that is not blank shows that the line passed the call
    // on.
    EXPECT_NE(h.p.Text(0), std::string(kCols, ' ')) << "the clock still shows";
  }
  EXPECT_EQ(h.p.Text(kRows - 1), before);
  // The earlier face is back in place, so later waits do not reach the destroyed line.
  EXPECT_EQ(h.ui.clock, &h.status);
}

}  // namespace
}  // namespace misadose
