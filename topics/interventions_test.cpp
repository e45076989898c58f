/*
 * Drives InterventionsTopic with scripted keys and compares pictures of the screen with pictures
 * built here as text. A test first writes the therapy files, then queues its keys and snapshots,
 * and last calls Visit, which adds the closing ESC and runs the topic, so the queue order is the
 * order of events. The fixture's table outlives a visit, which lets a second visit without loading
 * show what the first one left. The parameterised suites reuse the same steps for missing files
 * and for data larger than the table holds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "records/interventions.h"
#include "records/test_therapy_files.h"
#include "tests/support/topic_harness.h"
#include "text/codepage437.h"
#include "topics/not_found.h"
#include "topics/topics.h"

namespace misadose {
namespace {

using testing::ExpectedNotice;
using testing::Fit;
using testing::MakeTherapy;
using testing::NumberedIndications;
using testing::Repeat;
using testing::SamePicture;
using testing::StaleBlocks;
using testing::TherapyBlock;
using testing::TherapyOverflow;
using testing::TopicHarness;
using testing::WriteTherapyFiles;

class InterventionsTopicTest : public ::testing::Test {
 protected:
  InterventionsTopicTest() {
    // What the main loop's buffers held before: never shown unless loaded.
    for (IndicationName& n : table.indications) Assign(n, "Stale name");
    // A range with unequal, descending bounds and a count of 99 fit none of the data written here,
    // so a load that fails to overwrite them shows up in the checks.
    table.ranges.fill(TherapyRange{7, 3});
    table.count = 99;
  }
  // Queues ESC behind whatever the test has queued, to leave the selector at the end. A test that
  // opens a chart must queue its own ESC for the chart first. With `load` false the table is shown
  // as it stands, as on a return to the same incident.
  void Visit(int incident, bool load) {
    t.p.Key(keys::kEsc);
    t.Run([&] {
      if (load) ShowMissingFiles(t.ui, ReadInterventions(t.files, incident, table));
      InterventionsTopic(t.ui, ShownLinesOf(table));
    });
  }
  // The picture is taken when the script reaches this point during Visit, not when Snap is called.
  // Rows 5 to 24 are the whole main window.
  void Snap() {
    t.p.Then([this] { shots.push_back(t.p.Rows(5, 24)); });
  }
  std::string Name(int k) const { return std::string(Text(table.indications[k])); }

  // Rows 5 to 24 with the selector showing `name` and the marks, and the
  // help window when `help`.
  static std::string SelectorPicture(std::string_view name, std::string_view up, std::string_view down, bool help) {
    const std::string blank = "║" + std::string(78, ' ') + "║";
    // Places `text` at screen column `col` between the main window's borders. The width in cells
    // is passed in because the box characters take several bytes each, so text.size() would be too
    // large. For the selector, col 20 and width 40 give 19 blanks before and 78 - 19 - 40 = 19
    // after.
    auto inMain = [](const std::string& text, int col, int width) {
      return "║" + std::string(static_cast<std::size_t>(col - 1), ' ') + text +
             std::string(static_cast<std::size_t>(78 - (col - 1) - width), ' ') + "║";
    };
    // Index r is screen row 5 + r: the selector's top at row 10 is rows[5], the help window's top
    // at row 15 is rows[10].
    std::vector<std::string> rows(20, blank);
    rows[0] = "╔" + Repeat("═", 11) + "Reported interventions" + Repeat("═", 22) + "ESC returns" + Repeat("═", 12) + "╗";
    rows[5] = inMain("╔" + Repeat("═", 4) + "Indications" + Repeat("═", 5) + "Scroll to view" + Repeat("═", 4) + "╗", 20, 40);
    rows[6] = inMain("║ " + Fit(name, 37) + "║", 20, 40);
    // `up` and `down` must each be two cells wide, a mark or a blank and then a space: 16 + 2 + 2
    // + 2 + 16 fills the interior of 38 and puts the marks at window columns 16 and 20.
    rows[7] = inMain("║" + std::string(16, ' ') + std::string(up) + "  " + std::string(down) + std::string(16, ' ') + "║",
                     20, 40);
    rows[8] = inMain("╚" + Repeat("═", 38) + "╝", 20, 40);
    if (help) {
      rows[10] = inMain("╔" + Repeat("═", 68) + "╗", 5, 70);
      rows[11] = inMain("║  " + Fit("Press [Enter] to view the reported therapies for this indication.", 66) + "║", 5, 70);
      rows[12] = inMain("╚" + Repeat("═", 68) + "╝", 5, 70);
    }
    rows[19] = "╚" + Repeat("═", 78) + "╝";
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) out += rows[r] + (r + 1 < rows.size() ? "\n" : "");
    return out;
  }

  TopicHarness t;
  InterventionTable table;
  // Takes table.lines when constructed, so it must stay declared after `table`.
  StaleBlocks<TextLine, kTherapyLineCount> blocks{table.lines};
  std::vector<std::string> shots;
};

// --- the selector ---

TEST_F(InterventionsTopicTest, TheSelectorStepsThroughTheIndicationsWithArrowMarks) {
  WriteTherapyFiles(t.dir, 2, TherapyBlock{NumberedIndications(3, 1), std::nullopt});
  const std::string before = t.Picture();
  std::vector<std::string> marks;
  // Also records the attributes of row 12, columns 37 to 42. The selector's interior starts at
  // column 21, so the up mark (21 + 16) is the first character of the string and the down mark (21
  // + 20) the fifth.
  auto snap = [&] {
    Snap();
    t.p.Then([&] { marks.push_back(t.p.Attrs(12, 37, 6)); });
  };
  snap();
  t.p.Key(keys::kDown);
  snap();
  t.p.Key(keys::kDown);
  snap();
  // Down is already at the end here, and Left must not move the selection either.
  t.p.Keys({keys::kDown, keys::kLeft});
  snap();
  // From the third indication two steps reach the first; the third step tests the stop.
  t.p.Key(keys::kUp, 3);
  snap();
  Visit(2, true);

  ASSERT_EQ(shots.size(), 5u);
  EXPECT_TRUE(SamePicture(shots[0], SelectorPicture("Indication 1", "  ", "▼ ", true)));
  EXPECT_TRUE(SamePicture(shots[1], SelectorPicture("Indication 2", "▲ ", "▼ ", true)));
  EXPECT_TRUE(SamePicture(shots[2], SelectorPicture("Indication 3", "▲ ", "  ", true)));
  EXPECT_TRUE(SamePicture(shots[3], SelectorPicture("Indication 3", "▲ ", "  ", true))) << "Down stops at the last";
  EXPECT_TRUE(SamePicture(shots[4], SelectorPicture("Indication 1", "  ", "▼ ", true))) << "Up stops at the first";
  EXPECT_EQ(marks[0], "....#.");
  EXPECT_EQ(marks[1], "#...#.");
  EXPECT_EQ(marks[2], "#.....");
  EXPECT_TRUE(SamePicture(t.Picture(), before)) << "ESC removes the selector, the help and the main window";
}

TEST_F(InterventionsTopicTest, WithOneIndicationThereAreNoMarksAndTheArrowsDoNothing) {
  WriteTherapyFiles(t.dir, 2, TherapyBlock{NumberedIndications(1, 2), std::nullopt});
  t.p.Keys({keys::kDown, keys::kUp, keys::kDown});
  Snap();
  Visit(2, true);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SamePicture(shots[0], SelectorPicture("Indication 1", "  ", "  ", true)));
}

TEST_F(InterventionsTopicTest, EnterChartsTheIndicationAndEscFromTheChartReturnsToTheSelector) {
  const std::string longName = "An indication name of forty-five characters..";
  ASSERT_EQ(longName.size(), 45u);
  // The long name comes second and last, so the selector must show only the up mark for it.
  WriteTherapyFiles(t.dir, 8,
                    TherapyBlock{{{"Indication 1", 2, std::nullopt}, {longName, 1, std::nullopt}}, std::nullopt});
  const std::string before = t.Picture();
  t.p.Key(keys::kDown);
  Snap();
  t.p.Key(keys::kEnter);
  Snap();
  t.p.Key(keys::kEsc);
  Snap();
  Visit(8, true);

  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(SamePicture(shots[0], SelectorPicture(longName.substr(0, 37), "▲ ", "  ", true)))
      << "the selector shows the first 37 characters";

  std::vector<std::string> chart;
  // Splits the picture into rows, so chart[k] is screen row 5 + k. After the last row `end` is
  // npos and the loop ends, even though `at` wraps to 0.
  for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
    end = shots[1].find('\n', at);
    chart.push_back(shots[1].substr(at, end == std::string::npos ? end : end - at));
  }
  // The box holds the whole name; the heading and the scale, written after
  // it from column 32, cover its right part on rows 2 and 3.
  EXPECT_EQ(chart[1], "║  ╔" + Repeat("═", 47) + "╗" + std::string(27, ' ') + "║");
  EXPECT_EQ(chart[2], "║  ║ " + longName + " ║" + std::string(27, ' ') + "║");
  // The left border of the box and 29 blanks follow two blank cells, so the heading starts at
  // window column 32 and hides the rest of the box's 47 cells.
  EXPECT_EQ(chart[3], "║  ║" + std::string(29, ' ') + "Onset, duration, and stop times:" + std::string(14, ' ') + "║");
  EXPECT_EQ(chart[4], "║  ╚" + Repeat("═", 29) + "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d" + " ║");
  const testing::TherapyText lines = MakeTherapy(2, 1);
  EXPECT_EQ(chart[5], "║" + cp437::ToUtf8(lines[0].substr(0, 78)) + "║") << "the indication's first line";
  EXPECT_EQ(chart[8], "║" + std::string(78, ' ') + "║") << "its closing empty line, then nothing";
  EXPECT_EQ(chart[9], "║" + std::string(78, ' ') + "║");
  EXPECT_EQ(chart[18], "║ √=fatality                      ├=start  ┤=stop  >=more than 60 days" + std::string(9, ' ') + "║");

  EXPECT_TRUE(SamePicture(shots[2], SelectorPicture(longName.substr(0, 37), "▲ ", "  ", true)))
      << "back in the selector over an empty main window, the same indication selected";
  EXPECT_TRUE(SamePicture(t.Picture(), before));
}

TEST_F(InterventionsTopicTest, NoInterventionsShowsNoneReportedAndEnterDoesNothing) {
  WriteTherapyFiles(t.dir, 1, TherapyBlock{{}, std::nullopt});
  const std::string before = t.Picture();
  Snap();
  t.p.Keys({keys::kDown, keys::kEnter});
  Snap();
  // Read before the visit, so the later comparison covers the whole visit: opening a chart would
  // first run the title's zoom.
  const auto slept = t.p.SleptMs();
  Visit(1, true);

  // The message sits in the first name while the count stays 0. That is why the selector shows
  // text but opens no help window and takes no Enter.
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(Name(0), "None reported");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(shots[0], SelectorPicture("None reported", "  ", "  ", false)));
  EXPECT_TRUE(SamePicture(shots[1], shots[0])) << "Enter opens no chart";
  EXPECT_EQ(t.p.SleptMs(), slept) << "and plays no animation";
  EXPECT_TRUE(SamePicture(t.Picture(), before));
}

// --- loading once per incident ---

TEST_F(InterventionsTopicTest, ALaterVisitShowsTheKeptIndicationsWithoutReading) {
  WriteTherapyFiles(t.dir, 4, TherapyBlock{NumberedIndications(2, 1), std::nullopt});
  Snap();
  Visit(4, true);
  // Taken after the first visit, as the baseline for the second; the two opens are the index and
  // the data file.
  const auto opens = t.files.counters().opens;
  const auto reads = t.files.counters().reads;
  EXPECT_EQ(opens, 2u);

  // With both files gone, a second reading could not go unnoticed: it would raise notices and lose
  // the names.
  t.dir.Remove("therapy.cdx");
  t.dir.Remove("therapy.cdf");
  t.p.Key(keys::kDown);
  Snap();
  t.p.Key(keys::kEnter);
  t.p.Then([&] { shots.push_back(t.p.Text(10)); });
  t.p.Key(keys::kEsc);
  Visit(4, false);
  EXPECT_EQ(t.files.counters().opens, opens);
  EXPECT_EQ(t.files.counters().reads, reads);
  EXPECT_TRUE(t.notices.empty());
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(SamePicture(shots[1], SelectorPicture("Indication 2", "▲ ", "  ", true)));
  EXPECT_EQ(shots[2], "║" + cp437::ToUtf8(MakeTherapy(2, 1)[0].substr(0, 78)) + "║") << "the kept lines";

  // Same incident, new contents: loading again must replace the kept table, its count dropping
  // from 2 to 1.
  WriteTherapyFiles(t.dir, 4, TherapyBlock{{{"Fresh indication", 1, std::nullopt}}, std::nullopt});
  Visit(4, true);
  EXPECT_EQ(table.count, 1);
  EXPECT_EQ(Name(0), "Fresh indication");
  EXPECT_EQ(t.files.counters().opens, opens + 2);
}

// --- missing files ---

struct MissingCase {
  bool indexThere, dataThere;
  std::vector<std::string_view> notices;
  // GoogleTest finds this by argument-dependent lookup and uses it to describe the case in its
  // output.
  friend void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << "missing:";
    for (std::string_view name : c.notices) *os << ' ' << name;
  }
};

class InterventionsMissingTest : public InterventionsTopicTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(InterventionsMissingTest, TheNoticesThenAnEmptySelectorNowAndOnLaterVisits) {
  const MissingCase& c = GetParam();
  WriteTherapyFiles(t.dir, 3, TherapyBlock{NumberedIndications(2, 1), std::nullopt});
  if (!c.indexThere) t.dir.Remove("therapy.cdx");
  if (!c.dataThere) t.dir.Remove("therapy.cdf");
  Snap();
  t.p.Keys({keys::kDown, keys::kEnter});
  Snap();
  Visit(3, true);

  ASSERT_EQ(t.notices.size(), c.notices.size());
  for (std::size_t i = 0; i < c.notices.size(); ++i) {
    const testing::NoticeBox box = ExpectedNotice(c.notices[i], 23, 56);
    EXPECT_EQ(t.notices[i].top, box.top);
    EXPECT_EQ(t.notices[i].middle, box.middle);
    EXPECT_EQ(t.notices[i].bottom, box.bottom);
    EXPECT_EQ(t.notices[i].sleptMs, 4000u);
  }
  EXPECT_EQ(t.files.counters().reads, c.indexThere ? 1u : 0u) << "the index block at most; nothing of the data";
  EXPECT_EQ(table.count, 0);
  const std::string empty = SelectorPicture("", "  ", "  ", false);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(shots[0], empty)) << "an empty selector: no stale name, no \"None reported\"";
  EXPECT_TRUE(SamePicture(shots[1], empty)) << "Enter opens no chart";

  // The files are back, but this visit does not load, so the empty table stays and no notice is
  // added.
  WriteTherapyFiles(t.dir, 3, TherapyBlock{NumberedIndications(2, 1), std::nullopt});
  const auto opens = t.files.counters().opens;
  Snap();
  Visit(3, false);
  EXPECT_EQ(t.notices.size(), c.notices.size());
  EXPECT_EQ(t.files.counters().opens, opens);
  EXPECT_TRUE(SamePicture(shots[2], empty));
}

INSTANTIATE_TEST_SUITE_P(Files, InterventionsMissingTest,
                         ::testing::Values(MissingCase{false, true, {"therapy.cdx"}},
                                           MissingCase{true, false, {"therapy.cdf"}},
                                           MissingCase{false, false, {"therapy.cdx", "therapy.cdf"}}));

// --- data beyond the buffers ---

class InterventionsLimitTest : public InterventionsTopicTest, public ::testing::WithParamInterface<TherapyOverflow> {};

TEST_P(InterventionsLimitTest, TheLastIndicationLoadedChartsToTheEndOfItsRange) {
  const TherapyOverflow& c = GetParam();
  WriteTherapyFiles(t.dir, 12, c.block);
  const auto loaded = static_cast<int>(c.ranges.size());
  // Chart the last indication loaded and scroll to its end.
  if (loaded > 0) {
    // Two presses more than the count are harmless, as the list stops at its last entry.
    t.p.Key(keys::kDown, loaded + 2);
    t.p.Key(keys::kEnter);
    // No range can hold more lines than the table, so this many presses reach the end of any
    // chart.
    t.p.Key(keys::kDown, kTherapyLineCount);
    t.p.Then([&] { shots.push_back(t.p.Rows(10, 21)); });
    t.p.Key(keys::kEsc);
  } else {
    Snap();
  }
  Visit(12, true);

  // Must hold before ranges[loaded - 1] is used below.
  ASSERT_EQ(table.count, loaded) << c.what;
  ASSERT_EQ(shots.size(), 1u);
  if (loaded == 0) {
    EXPECT_TRUE(SamePicture(shots[0], SelectorPicture("", "  ", "  ", false)))
        << "nothing loaded: an empty selector, not \"None reported\"";
  } else {
    const TherapyRange last = table.ranges[loaded - 1];
    ASSERT_EQ(std::make_pair(last.first, last.last), c.ranges.back()) << c.what;
    // The chart shows 12 lines. A range 5 to 20 has 16, so scrolled to its end it starts at 20 -
    // 11 = 9; a range 5 to 9 fits and stays at 5, with seven blank rows below.
    const int top = last.last - last.first + 1 > 12 ? last.last - 11 : last.first;
    std::string expected;
    for (int i = top, row = 10; row <= 21; ++i, ++row) {
      const std::string text = i <= last.last ? std::string(Text(*table.lines[i])) : "";
      // Padded before the conversion, while one byte is still one cell; in UTF-8 the box
      // characters would throw the width off.
      expected += "║" + cp437::ToUtf8(Fit(text, 78)) + "║" + (row < 21 ? "\n" : "");
    }
    EXPECT_TRUE(SamePicture(shots[0], expected)) << c.what << ": the chart stops at the range's last line";
  }
}

INSTANTIATE_TEST_SUITE_P(Overflow, InterventionsLimitTest, ::testing::ValuesIn(testing::TherapyOverflows()));

}  // namespace
}  // namespace misadose
