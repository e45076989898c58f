/*
 * Drives the toxicities screen on a headless console, with data files written for each test, and
 * compares pictures of the screen with pictures built here. Keys and snapshots are queued first;
 * Visit then adds ESC and runs the topic, so a snapshot shows the screen after the keys queued
 * before it. The fixture keeps the list that is read, so that a later visit can show it again
 * without reading. The tests cover the layout, scrolling, kept lines, missing files and lists cut
 * at the buffer's size.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/test_toxicity_files.h"
#include "records/toxicities.h"
#include "tests/support/topic_harness.h"
#include "text/codepage437.h"
#include "topics/not_found.h"
#include "topics/topics.h"

namespace misadose {
namespace {

using testing::ExpectedNotice;
using testing::Fit;
using testing::Repeat;
using testing::SamePicture;
using testing::StaleBlocks;
using testing::TopicHarness;
using testing::ToxBlock;
using testing::ToxEntry;
using testing::ToxFirstLine;
using testing::ToxOverflow;
using testing::WriteToxFiles;

class ToxicitiesTopicTest : public ::testing::Test {
 protected:
  // A wrong count to start with: ReadToxicities has to set it, even when a file is missing.
  ToxicitiesTopicTest() { list.count = 999; }

  // One visit: the keys given, then ESC.
  void Visit(int incident, bool load) {
    t.p.Key(keys::kEsc);
    t.Run([&] {
      if (load) ShowMissingFiles(t.ui, ReadToxicities(t.files, incident, list));
      ToxicitiesTopic(t.ui, ShownLinesOf(list));
    });
  }
  // Queues the picture rather than taking it now: it is taken while Visit runs, after the keys
  // queued so far. Rows 5 to 24 are the topic's window.
  void Snap() {
    t.p.Then([this] { shots.push_back(t.p.Rows(5, 24)); });
  }
  std::vector<std::string> List() const {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i) out.emplace_back(Text(*list.lines[i]));
    return out;
  }
  // The list rows of a picture of rows 5 to 24: screen rows 8 to 21.
  static std::string ListRows(const std::string& shot) {
    // Splits the twenty rows at their newlines. Screen row r is entry r - 5, so the list starts at
    // entry 3, after the border, the heading and the scale.
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (int r = 5; r <= 24; ++r) {
      std::size_t end = shot.find('\n', at);
      rows.push_back(shot.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end + 1;
    }
    std::string out;
    for (int r = 8; r <= 21; ++r) out += rows[static_cast<std::size_t>(r - 5)] + (r < 21 ? "\n" : "");
    return out;
  }
  // How list lines first.. show in rows 8 to 21: character j at screen
  // column j + 2, the first 77 characters.
  std::string ShownRows(int first) const {
    std::string out;
    for (int i = first; i < first + 14; ++i) {
      std::string text = i < list.count ? std::string(Text(*list.lines[i])) : "";
      for (char& c : text) c = c == '\0' ? ' ' : c;
      out += "║ " + cp437::ToUtf8(Fit(text, 77)) + "║" + (i + 1 < first + 14 ? "\n" : "");
    }
    return out;
  }

  TopicHarness t;
  ToxicityList list;
  // Has to be declared after list, as it is built from list.lines and members are initialised in
  // declaration order.
  StaleBlocks<TextLine, kToxLineCount> blocks{list.lines};
  std::vector<std::string> shots;
};

// --- the screen ---

TEST_F(ToxicitiesTopicTest, ShowsTheHeadingTheScaleTheLinesAndTheLegend) {
  WriteToxFiles(t.dir, 2, ToxBlock{{{ToxFirstLine("Finding A", 0, 44), "Second line A", ""},
                                    {std::string(80, 'W'), "", "Third line B"}},
                                   std::nullopt});
  const std::string before = t.Picture();
  std::string scaleAttrs, legendAttrs;
  t.p.Then([&] {
    shots.push_back(t.p.Rows(5, 24));
    // The window's top border is on screen row 5, so its inner row 1, the scale, is screen row 7,
    // and its inner row 17, the legend, is screen row 23.
    scaleAttrs = t.p.Attrs(7);
    legendAttrs = t.p.Attrs(23);
  });
  Visit(2, true);

  const std::string blank = "║" + std::string(78, ' ') + "║";
  std::vector<std::string> rows = {
      "╔" + Repeat("═", 13) + "Reported toxicities" + Repeat("═", 22) + "ESC returns" + Repeat("═", 13) + "╗",
      "║Cases (fatalities)                     Mean onset, duration, and stop times:  ║",
      "║" + std::string(31, ' ') + "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d" + "  ║",
      // The timeline runs under the whole scale: "├" under "0h", "┤" under
      // the "d" of "60d".
      "║ " + Fit("Finding A", 30) + "├" + Repeat("─", 43) + "┤" + "  ║",
      "║ " + Fit("Second line A", 77) + "║",
      blank,
      "║ " + std::string(77, 'W') + "║",
      "║ " + Fit("Third line B", 77) + "║",
      blank,
      blank,
      "║ " + Fit(kToxicityEndLine, 77) + "║"};
  while (rows.size() < 17) rows.push_back(blank);
  // The loop above fills up to the fourteenth list row (border, heading, scale and 14 rows make
  // 17); this is the empty row over the legend.
  rows.push_back(blank);
  rows.push_back("║Cursor moves up and down  ──  ├ = start     ┤ = stop     > = more than 60 days║");
  rows.push_back("╚" + Repeat("═", 78) + "╝");
  std::string expected;
  for (const std::string& r : rows) expected += r + (&r == &rows.back() ? "" : "\n");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SamePicture(shots[0], expected));
  // The scale is 45 bright cells from column 32: one column for the border, one for the list's
  // indent and 30 for the characters before the timeline.
  EXPECT_EQ(scaleAttrs, std::string(32, '.') + std::string(45, '#') + "...");
  EXPECT_EQ(legendAttrs, "." + std::string(78, '#') + ".");
  EXPECT_TRUE(SamePicture(t.Picture(), before)) << "ESC removes the window";
}

TEST_F(ToxicitiesTopicTest, TheListScrollsOneLinePerKeyBetweenItsEnds) {
  struct Case {
    std::vector<ToxEntry> entries;
    int lines;
  };
  const ToxEntry full = {ToxFirstLine("Finding"), "Second", "Third"};
  const ToxEntry three = {ToxFirstLine("Finding"), "Second", ""};
  const ToxEntry two = {ToxFirstLine("Finding"), "", ""};
  // An entry takes its non-empty lines and one blank; a further blank and the end line close the
  // list. Three full entries give 3 * 4 + 2 = 14 lines, which just fit the window. The second case
  // gives 4 + 4 + 3 + 2 + 2 = 15, one too many, so it can scroll by one line.
  for (const Case& c : {Case{{full, full, full}, 14}, Case{{full, full, three, two}, 15}}) {
    TopicHarness h;
    ToxicityList l;
    StaleBlocks<TextLine, kToxLineCount> b{l.lines};
    WriteToxFiles(h.dir, 1, ToxBlock{c.entries, std::nullopt});
    std::vector<std::string> views;
    auto snap = [&] { h.p.Then([&] { views.push_back(h.p.Rows(8, 21)); }); };
    h.p.Key(keys::kUp);
    snap();
    h.p.Key(keys::kDown);
    snap();
    h.p.Key(keys::kDown);
    snap();
    h.p.Key(keys::kUp);
    snap();
    h.p.Key(keys::kEsc);
    h.Run([&] {
      ShowMissingFiles(h.ui, ReadToxicities(h.files, 1, l));
      ToxicitiesTopic(h.ui, ShownLinesOf(l));
    });
    ASSERT_EQ(l.count, c.lines);

    // Does not look at the count, so shown(1) may be asked for only with the 15-line list, whose
    // last index is 14.
    auto shown = [&](int first) {
      std::string out;
      for (int i = first; i < first + 14; ++i) {
        out += "║ " + cp437::ToUtf8(Fit(Text(*l.lines[i]), 77)) + "║" + (i + 1 < first + 14 ? "\n" : "");
      }
      return out;
    };
    ASSERT_EQ(views.size(), 4u);
    EXPECT_TRUE(SamePicture(views[0], shown(0))) << "Up at the top changes nothing";
    if (c.lines == 14) {
      EXPECT_TRUE(SamePicture(views[1], shown(0))) << "a list of 14 lines does not scroll";
      EXPECT_TRUE(SamePicture(views[2], shown(0)));
      EXPECT_TRUE(SamePicture(views[3], shown(0)));
    } else {
      EXPECT_TRUE(SamePicture(views[1], shown(1)));
      EXPECT_TRUE(SamePicture(views[2], shown(1))) << "the last line is in view: Down changes nothing";
      EXPECT_TRUE(SamePicture(views[3], shown(0)));
    }
  }
}

// --- loading once per incident ---

TEST_F(ToxicitiesTopicTest, ALaterVisitShowsTheKeptLinesWithoutReading) {
  WriteToxFiles(t.dir, 3, ToxBlock{{{ToxFirstLine("Finding A"), "Second line A", ""}}, std::nullopt});
  Snap();
  Visit(3, true);
  const std::vector<std::string> first = List();
  const auto opens = t.files.counters().opens;
  const auto reads = t.files.counters().reads;
  EXPECT_EQ(opens, 2u) << "the index, then the data file";

  // With the files gone, a second read would give notices and an empty list instead of the first
  // picture.
  t.dir.Remove("tox.cdx");
  t.dir.Remove("tox.cdf");
  Snap();
  Visit(3, false);
  EXPECT_EQ(t.files.counters().opens, opens);
  EXPECT_EQ(t.files.counters().reads, reads);
  EXPECT_TRUE(t.notices.empty());
  EXPECT_EQ(List(), first);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(shots[1], shots[0]));

  // A new choice of incident reads afresh.
  WriteToxFiles(t.dir, 3, ToxBlock{{{ToxFirstLine("Finding B"), "", "Third line B"}}, std::nullopt});
  Visit(3, true);
  // The empty second line is dropped, not kept as a gap. The two blanks are the one after the
  // entry and the one before the end line.
  EXPECT_EQ(List(), (std::vector<std::string>{ToxFirstLine("Finding B"), "Third line B", "", "", std::string(kToxicityEndLine)}));
  EXPECT_EQ(t.files.counters().opens, opens + 2);
}

// --- missing files ---

struct MissingCase {
  bool indexThere, dataThere;
  std::vector<std::string_view> notices;
  // GoogleTest finds this by argument-dependent lookup and prints the missing names for a case
  // instead of its raw bytes.
  friend void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << "missing:";
    for (std::string_view name : c.notices) *os << ' ' << name;
  }
};

class ToxMissingTest : public ToxicitiesTopicTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ToxMissingTest, TheNoticesThenAnEmptyListNowAndOnLaterVisits) {
  const MissingCase& c = GetParam();
  WriteToxFiles(t.dir, 4, ToxBlock{{{ToxFirstLine("Finding A"), "Second line A", "Third line A"}}, std::nullopt});
  if (!c.indexThere) t.dir.Remove("tox.cdx");
  if (!c.dataThere) t.dir.Remove("tox.cdf");
  Snap();
  // Scrolling an empty list, whose last line index is -1, has to change nothing.
  t.p.Key(keys::kDown, 3);
  Snap();
  Visit(4, true);

  ASSERT_EQ(t.notices.size(), c.notices.size());
  for (std::size_t i = 0; i < c.notices.size(); ++i) {
    const testing::NoticeBox box = ExpectedNotice(c.notices[i], 25, 54);
    EXPECT_EQ(t.notices[i].top, box.top);
    EXPECT_EQ(t.notices[i].middle, box.middle);
    EXPECT_EQ(t.notices[i].bottom, box.bottom);
    EXPECT_EQ(t.notices[i].sleptMs, 4000u);
  }
  EXPECT_EQ(t.files.counters().reads, c.indexThere ? 1u : 0u) << "the index block at most; nothing of the data";
  EXPECT_EQ(list.count, 0);
  const std::string empty = ShownRows(0);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(ListRows(shots[0]), empty));
  EXPECT_TRUE(SamePicture(ListRows(shots[1]), empty));
  EXPECT_EQ(shots[0].find('?'), std::string::npos) << "no line that was never written";

  // The next visit for the same incident: no notice, no read, still empty.
  WriteToxFiles(t.dir, 4, ToxBlock{{{ToxFirstLine("Finding A"), "", ""}}, std::nullopt});
  // The files are back before this visit, so a read would fill the list; an empty one shows that
  // the result of the failed load was kept.
  const auto opens = t.files.counters().opens;
  Snap();
  Visit(4, false);
  EXPECT_EQ(t.notices.size(), c.notices.size());
  EXPECT_EQ(t.files.counters().opens, opens);
  EXPECT_TRUE(SamePicture(ListRows(shots[2]), empty));
}

// With both files gone both are announced, index first: a missing index must not keep the data
// file from being reported.
INSTANTIATE_TEST_SUITE_P(Files, ToxMissingTest,
                         ::testing::Values(MissingCase{false, true, {"tox.cdx"}},
                                           MissingCase{true, false, {"tox.cdf"}},
                                           MissingCase{false, false, {"tox.cdx", "tox.cdf"}}));

// --- data beyond the buffer ---

class ToxLimitTest : public ToxicitiesTopicTest, public ::testing::WithParamInterface<ToxOverflow> {};

TEST_P(ToxLimitTest, DownStopsAtTheLastLineOfAFullList) {
  const ToxOverflow& c = GetParam();
  WriteToxFiles(t.dir, 19, c.Block());
  // The number of presses has to be at least kToxLineCount - 14, the steps from the first view to
  // the last, for the snapshot to show the end of the list.
  t.p.Key(keys::kDown, 300);
  Snap();
  Visit(19, true);

  ASSERT_EQ(list.count, kToxLineCount) << c.what;
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SamePicture(ListRows(shots[0]), ShownRows(kToxLineCount - 14))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Overflow, ToxLimitTest, ::testing::ValuesIn(testing::ToxOverflows()));

}  // namespace
}  // namespace misadose
