#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/topic_harness.h"
#include "text/codepage437.h"
#include "records/layout.h"
#include "records/time_scale.h"
#include "topics/topics.h"

namespace misadose {
namespace {

namespace tox = layout::tox;
using testing::Bytes;
using testing::ExpectedNotice;
using testing::Fit;
using testing::LineBlocks;
using testing::Repeat;
using testing::SamePicture;
using testing::ScratchDir;
using testing::TopicHarness;

// A first line: the entry's name, then a timeline from scale column
// `start` to `stop` where the scale expects it.
std::string FirstLine(std::string_view name, std::size_t start = 4, std::size_t stop = 18) {
  std::string timeline(45, ' ');
  timeline[start] = timescale::kStart;
  for (std::size_t c = start + 1; c < stop; ++c) timeline[c] = timescale::kDuration;
  timeline[stop] = timescale::kStop;
  return Fit(Fit(name, tox::kTimelineAt) + timeline, tox::kLineWidth);
}

using Entry = std::array<std::string, tox::kLinesPerEntry>;

struct ToxBlock {
  std::vector<Entry> entries;
  std::optional<unsigned> stated;  // N as stored, when it is not the number of entries
};

// "tox.cdx" and "tox.cdf" with the block for `incident` at `at`; every other
// incident's entry points at a decoy block at the start of the data file.
void WriteToxFiles(const ScratchDir& dir, std::uint16_t incident, const ToxBlock& block, std::uint32_t at = 1000) {
  Bytes index;
  Bytes data;
  data.Number(tox::kCount.offset + 2, tox::kCount.width, 1);
  data.Put(2 + tox::kEntriesAt, FirstLine("Decoy entry"));
  for (std::uint16_t k = 1; k <= layout::kIncidents; ++k) {
    index.Number(tox::kIndex.EntryAt(k), tox::kIndex.offsetWidth, k == incident ? at : 2);
    index.Put(tox::kIndex.EntryAt(k) + tox::kIndex.offsetWidth, "  \r\n");
  }
  data.Put(at, "\r\n");
  data.Number(at + tox::kCount.offset, tox::kCount.width, block.stated.value_or(block.entries.size()));
  for (std::size_t t = 0; t < block.entries.size(); ++t) {
    const std::uint32_t entry = at + tox::kEntriesAt + tox::kEntryLength * static_cast<std::uint32_t>(t);
    for (std::uint32_t j = 0; j < tox::kLinesPerEntry; ++j) {
      data.Put(entry + tox::kLineWidth * j, Fit(block.entries[t][j], tox::kLineWidth));
    }
    data.Put(entry + tox::kLineWidth * tox::kLinesPerEntry, "  7    ");
  }
  dir.Write("tox.cdx", index);
  dir.Write("tox.cdf", data);
}

constexpr std::string_view kEnd = "End of reported toxicities and complications";

class ToxicitiesTopicTest : public ::testing::Test {
 protected:
  // One visit: the keys given, then ESC.
  void Visit(std::uint16_t incident, bool firstCall) {
    t.p.Key(keys::kEsc);
    t.Run([&] { ToxicitiesTopic(t.ui, incident, firstCall, blocks.lines, count); });
  }
  void Snap() {
    t.p.Then([this] { shots.push_back(t.p.Rows(5, 24)); });
  }
  std::vector<std::string> List() const {
    std::vector<std::string> out;
    for (std::uint16_t i = 1; i <= count; ++i) out.push_back(blocks.Line(i));
    return out;
  }
  // The list rows of a picture of rows 5 to 24: screen rows 8 to 21.
  static std::string ListRows(const std::string& shot) {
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
  std::string ShownRows(std::uint16_t first) const {
    std::string out;
    for (std::uint16_t i = first; i < first + 14; ++i) {
      std::string text = i <= count ? std::string(Text(*blocks.lines[i])) : "";
      for (char& c : text) c = c == '\0' ? ' ' : c;
      out += "║ " + cp437::ToUtf8(Fit(text, 77)) + "║" + (i + 1 < first + 14 ? "\n" : "");
    }
    return out;
  }

  TopicHarness t;
  LineBlocks<kToxLineCount> blocks;
  std::uint16_t count = 999;
  std::vector<std::string> shots;
};

// --- the list ---

struct ListCase {
  const char* what;
  std::vector<Entry> entries;
  std::vector<std::string> list;  // the expected lines
};

class ToxListTest : public ToxicitiesTopicTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ToxListTest, EachEntryTakesItsFirstLineItsNonEmptyLinesAndAnEmptyLine) {
  const ListCase& c = GetParam();
  WriteToxFiles(t.dir, 6, ToxBlock{c.entries, std::nullopt});
  Visit(6, true);
  std::vector<std::string> expected = c.list;
  expected.insert(expected.end(), {"", std::string(kEnd)});
  EXPECT_EQ(List(), expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ToxListTest,
    ::testing::Values(
        ListCase{"three lines", {{FirstLine("Finding A 3 (1)"), "Second line A", "  Third line A   "}},
                 {FirstLine("Finding A 3 (1)"), "Second line A", "  Third line A", ""}},
        ListCase{"both text lines blank", {{FirstLine("Finding B"), "", "     "}}, {FirstLine("Finding B"), ""}},
        ListCase{"blank second line", {{FirstLine("Finding C"), "   ", "Third line C"}},
                 {FirstLine("Finding C"), "Third line C", ""}},
        ListCase{"blank third line", {{FirstLine("Finding D"), "Second line D", ""}},
                 {FirstLine("Finding D"), "Second line D", ""}},
        ListCase{"no entries", {}, {}},
        ListCase{"two entries",
                 {{FirstLine("Finding E"), "", ""}, {FirstLine("Finding F"), "Second line F", "Third line F"}},
                 {FirstLine("Finding E"), "", FirstLine("Finding F"), "Second line F", "Third line F", ""}}));

// --- the screen ---

TEST_F(ToxicitiesTopicTest, ShowsTheHeadingTheScaleTheLinesAndTheLegend) {
  WriteToxFiles(t.dir, 2, ToxBlock{{{FirstLine("Finding A", 0, 44), "Second line A", ""},
                                    {std::string(80, 'W'), "", "Third line B"}},
                                   std::nullopt});
  const std::string before = t.Picture();
  std::string scaleAttrs, legendAttrs;
  t.p.Then([&] {
    shots.push_back(t.p.Rows(5, 24));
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
      "║ " + Fit(kEnd, 77) + "║"};
  while (rows.size() < 17) rows.push_back(blank);
  rows.push_back(blank);
  rows.push_back("║Cursor moves up and down  ──  ├ = start     ┤ = stop     > = more than 60 days║");
  rows.push_back("╚" + Repeat("═", 78) + "╝");
  std::string expected;
  for (const std::string& r : rows) expected += r + (&r == &rows.back() ? "" : "\n");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SamePicture(shots[0], expected));
  EXPECT_EQ(scaleAttrs, std::string(32, '.') + std::string(45, '#') + "...");
  EXPECT_EQ(legendAttrs, "." + std::string(78, '#') + ".");
  EXPECT_TRUE(SamePicture(t.Picture(), before)) << "ESC removes the window";
}

TEST_F(ToxicitiesTopicTest, TheListScrollsOneLinePerKeyBetweenItsEnds) {
  struct Case {
    std::vector<Entry> entries;
    std::uint16_t lines;
  };
  const Entry full = {FirstLine("Finding"), "Second", "Third"};
  const Entry three = {FirstLine("Finding"), "Second", ""};
  const Entry two = {FirstLine("Finding"), "", ""};
  for (const Case& c : {Case{{full, full, full}, 14}, Case{{full, full, three, two}, 15}}) {
    TopicHarness h;
    LineBlocks<kToxLineCount> b;
    std::uint16_t n = 0;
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
    h.Run([&] { ToxicitiesTopic(h.ui, 1, true, b.lines, n); });
    ASSERT_EQ(n, c.lines);

    auto shown = [&](std::uint16_t first) {
      std::string out;
      for (std::uint16_t i = first; i < first + 14; ++i) {
        out += "║ " + cp437::ToUtf8(Fit(Text(*b.lines[i]), 77)) + "║" + (i + 1 < first + 14 ? "\n" : "");
      }
      return out;
    };
    ASSERT_EQ(views.size(), 4u);
    EXPECT_TRUE(SamePicture(views[0], shown(1))) << "Up at the top changes nothing";
    if (c.lines == 14) {
      EXPECT_TRUE(SamePicture(views[1], shown(1))) << "a list of 14 lines does not scroll";
      EXPECT_TRUE(SamePicture(views[2], shown(1)));
      EXPECT_TRUE(SamePicture(views[3], shown(1)));
    } else {
      EXPECT_TRUE(SamePicture(views[1], shown(2)));
      EXPECT_TRUE(SamePicture(views[2], shown(2))) << "the last line is in view: Down changes nothing";
      EXPECT_TRUE(SamePicture(views[3], shown(1)));
    }
  }
}

// --- loading once per incident ---

TEST_F(ToxicitiesTopicTest, ALaterVisitShowsTheKeptLinesWithoutReading) {
  WriteToxFiles(t.dir, 3, ToxBlock{{{FirstLine("Finding A"), "Second line A", ""}}, std::nullopt});
  Snap();
  Visit(3, true);
  const std::vector<std::string> first = List();
  const auto opens = t.p.Files().counters().opens;
  const auto reads = t.p.Files().counters().reads;
  EXPECT_EQ(opens, 2u) << "the index, then the data file";

  t.dir.Remove("tox.cdx");
  t.dir.Remove("tox.cdf");
  Snap();
  Visit(3, false);
  EXPECT_EQ(t.p.Files().counters().opens, opens);
  EXPECT_EQ(t.p.Files().counters().reads, reads);
  EXPECT_TRUE(t.notices.empty());
  EXPECT_EQ(List(), first);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(shots[1], shots[0]));

  // A new choice of incident reads afresh.
  WriteToxFiles(t.dir, 3, ToxBlock{{{FirstLine("Finding B"), "", "Third line B"}}, std::nullopt});
  Visit(3, true);
  EXPECT_EQ(List(), (std::vector<std::string>{FirstLine("Finding B"), "Third line B", "", "", std::string(kEnd)}));
  EXPECT_EQ(t.p.Files().counters().opens, opens + 2);
}

// --- missing files ---

struct MissingCase {
  bool indexThere, dataThere;
  std::vector<std::string_view> notices;
};

class ToxMissingTest : public ToxicitiesTopicTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ToxMissingTest, TheNoticesThenAnEmptyListNowAndOnLaterVisits) {
  const MissingCase& c = GetParam();
  WriteToxFiles(t.dir, 4, ToxBlock{{{FirstLine("Finding A"), "Second line A", "Third line A"}}, std::nullopt});
  if (!c.indexThere) t.dir.Remove("tox.cdx");
  if (!c.dataThere) t.dir.Remove("tox.cdf");
  Snap();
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
  EXPECT_EQ(t.p.Files().counters().reads, c.indexThere ? 1u : 0u) << "the index block at most; nothing of the data";
  EXPECT_EQ(count, 0);
  const std::string empty = ShownRows(1);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(ListRows(shots[0]), empty));
  EXPECT_TRUE(SamePicture(ListRows(shots[1]), empty));
  EXPECT_EQ(shots[0].find('?'), std::string::npos) << "no line that was never written";

  // The next visit for the same incident: no notice, no read, still empty.
  WriteToxFiles(t.dir, 4, ToxBlock{{{FirstLine("Finding A"), "", ""}}, std::nullopt});
  const auto opens = t.p.Files().counters().opens;
  Snap();
  Visit(4, false);
  EXPECT_EQ(t.notices.size(), c.notices.size());
  EXPECT_EQ(t.p.Files().counters().opens, opens);
  EXPECT_TRUE(SamePicture(ListRows(shots[2]), empty));
}

INSTANTIATE_TEST_SUITE_P(Files, ToxMissingTest,
                         ::testing::Values(MissingCase{false, true, {"tox.cdx"}},
                                           MissingCase{true, false, {"tox.cdf"}},
                                           MissingCase{false, false, {"tox.cdx", "tox.cdf"}}));

// --- data beyond the buffer ---

struct LimitCase {
  const char* what;
  Entry entry;
  std::size_t stored;
  std::optional<unsigned> stated;
  std::size_t linesPerEntry;
};

class ToxLimitTest : public ToxicitiesTopicTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ToxLimitTest, FillsTheBufferWithWholeEntriesAndEndsTheListWithinIt) {
  const LimitCase& c = GetParam();
  WriteToxFiles(t.dir, 19, ToxBlock{std::vector<Entry>(c.stored, c.entry), c.stated});
  t.p.Key(keys::kDown, 300);
  Snap();
  Visit(19, true);

  ASSERT_EQ(count, kToxLineCount) << c.what;
  const std::vector<std::string> list = List();
  EXPECT_EQ(list[229], kEnd);
  EXPECT_EQ(list[228], "");
  EXPECT_EQ(list[227], "");
  for (std::size_t i = 0; i < 228; i += c.linesPerEntry) {
    EXPECT_EQ(list[i].size(), 80u) << c.what << ": an entry's first line at line " << i + 1;
  }
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SamePicture(ListRows(shots[0]), ShownRows(217))) << "Down stops at the last line";
}

const Entry kFull = {FirstLine("Finding"), "Second line", "Third line"};
INSTANTIATE_TEST_SUITE_P(
    Overflow, ToxLimitTest,
    ::testing::Values(LimitCase{"60 entries of four lines", kFull, 60, std::nullopt, 4},
                      LimitCase{"120 entries of two lines", {FirstLine("Finding"), "", ""}, 120, std::nullopt, 2},
                      LimitCase{"80 entries of three lines", {FirstLine("Finding"), "", "Third"}, 80, std::nullopt, 3},
                      LimitCase{"999 stated, 2 stored: the rest reads past the end", kFull, 2, 999, 4}));

}  // namespace
}  // namespace misadose
