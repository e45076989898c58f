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

namespace therapy = layout::therapy;
using testing::Bytes;
using testing::ExpectedNotice;
using testing::Fit;
using testing::LineBlocks;
using testing::Repeat;
using testing::SamePicture;
using testing::ScratchDir;
using testing::TopicHarness;

using Therapy = std::array<std::string, therapy::kLinesPerRecord>;

// Therapy t of indication k: three 80-character lines, the first with a
// timeline where the scale expects it.
Therapy MakeTherapy(std::size_t k, std::size_t t) {
  const std::string id = std::to_string(k) + "." + std::to_string(t);
  std::string timeline(45, ' ');
  timeline[2] = timescale::kStart;
  timeline[3] = timescale::kDuration;
  timeline[4] = timescale::kStop;
  return {Fit(Fit("Therapy " + id + " line 1", therapy::kTimelineAt) + timeline, therapy::kLineWidth),
          Fit("Therapy " + id + " line 2", therapy::kLineWidth), Fit("Therapy " + id + " line 3", therapy::kLineWidth)};
}

struct IndicationData {
  std::string name;
  std::size_t therapies;
  std::optional<unsigned> stated;  // T as stored, when not the number of therapies
};

struct TherapyBlock {
  std::vector<IndicationData> indications;
  std::optional<unsigned> stated;  // I as stored, when not the number of indications
};

std::vector<IndicationData> NumberedIndications(std::size_t n, std::size_t therapies) {
  std::vector<IndicationData> out;
  for (std::size_t k = 1; k <= n; ++k) out.push_back({"Indication " + std::to_string(k), therapies, std::nullopt});
  return out;
}

// "therapy.cdx", with a left-aligned entry for `incident` pointing at `at`
// and every other entry at a decoy block, and "therapy.cdf".
void WriteTherapyFiles(const ScratchDir& dir, std::uint16_t incident, const TherapyBlock& block,
                       std::uint32_t at = 700) {
  Bytes index;
  Bytes data;
  data.Number(2 + therapy::kIndicationCount.offset, therapy::kIndicationCount.width, 1);
  data.Number(2 + therapy::kRecordsAt, therapy::kTherapyCount.width, 1);
  data.Put(2 + therapy::kRecordsAt + therapy::kIndicationName.offset, "Decoy indication");
  for (std::uint16_t k = 1; k <= layout::kIncidents; ++k) {
    if (k == incident) {
      index.Put(therapy::kIndex.EntryAt(k), Fit(std::to_string(at), therapy::kIndex.offsetWidth));
    } else {
      index.Number(therapy::kIndex.EntryAt(k), therapy::kIndex.offsetWidth, 2);
    }
    index.Put(therapy::kIndex.EntryAt(k) + therapy::kIndex.offsetWidth, "  \r\n");
  }
  data.Put(at, "\r\n   ");
  data.Number(at + therapy::kIndicationCount.offset, therapy::kIndicationCount.width,
              block.stated.value_or(block.indications.size()));
  std::uint32_t record = at + therapy::kRecordsAt;
  for (std::size_t k = 0; k < block.indications.size(); ++k) {
    const IndicationData& ind = block.indications[k];
    for (std::size_t t = 0; t < std::max<std::size_t>(ind.therapies, 1); ++t) {
      if (t == 0) {
        data.Number(record + therapy::kTherapyCount.offset, therapy::kTherapyCount.width,
                    ind.stated.value_or(ind.therapies));
        data.Put(record + therapy::kIndicationName.offset, Fit(ind.name, therapy::kIndicationName.width));
      } else {
        // Header bytes of later records are not read.
        data.Put(record, Fit("999Not read", therapy::kHeaderLength));
      }
      if (ind.therapies > 0) {
        const Therapy lines = MakeTherapy(k + 1, t + 1);
        for (std::uint32_t j = 0; j < therapy::kLinesPerRecord; ++j) {
          data.Put(record + therapy::kHeaderLength + therapy::kLineWidth * j, lines[j]);
        }
      }
      data.Put(record + therapy::kRecordLength - 9, "\r\n       ");
      record += therapy::kRecordLength;
    }
  }
  dir.Write("therapy.cdx", index);
  dir.Write("therapy.cdf", data);
}

class InterventionsTopicTest : public ::testing::Test {
 protected:
  InterventionsTopicTest() {
    // What the main loop's buffers held before: never shown unless loaded.
    for (IndicationName& n : indications) Assign(n, "Stale name");
    ranges.fill(TherapyRange{7, 3});
  }
  void Visit(std::uint16_t incident, bool firstCall) {
    t.p.Key(keys::kEsc);
    t.Run([&] { InterventionsTopic(t.ui, incident, firstCall, indications, blocks.lines, count, ranges); });
  }
  void Snap() {
    t.p.Then([this] { shots.push_back(t.p.Rows(5, 24)); });
  }
  std::string Name(std::uint16_t k) const { return std::string(Text(indications[k])); }

  // Rows 5 to 24 with the selector showing `name` and the marks, and the
  // help window when `help`.
  static std::string SelectorPicture(std::string_view name, std::string_view up, std::string_view down, bool help) {
    const std::string blank = "║" + std::string(78, ' ') + "║";
    auto inMain = [](const std::string& text, int col, int width) {
      return "║" + std::string(static_cast<std::size_t>(col - 1), ' ') + text +
             std::string(static_cast<std::size_t>(78 - (col - 1) - width), ' ') + "║";
    };
    std::vector<std::string> rows(20, blank);
    rows[0] = "╔" + Repeat("═", 11) + "Reported interventions" + Repeat("═", 22) + "ESC returns" + Repeat("═", 12) + "╗";
    rows[5] = inMain("╔" + Repeat("═", 4) + "Indications" + Repeat("═", 5) + "Scroll to view" + Repeat("═", 4) + "╗", 20, 40);
    rows[6] = inMain("║ " + Fit(name, 37) + "║", 20, 40);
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
  Indications indications{};
  LineBlocks<kTherapyLineCount> blocks;
  std::uint16_t count = 99;
  TherapyRanges ranges{};
  std::vector<std::string> shots;
};

// --- loading ---

TEST_F(InterventionsTopicTest, LoadsEachIndicationsNameAndItsRangeOfLines) {
  WriteTherapyFiles(t.dir, 5, TherapyBlock{{{"First indication", 2, std::nullopt},
                                            {"  Second, indented   ", 1, std::nullopt},
                                            {"Third", 3, std::nullopt}},
                                           std::nullopt});
  Visit(5, true);

  ASSERT_EQ(count, 3);
  EXPECT_EQ(Name(1), "First indication");
  EXPECT_EQ(Name(2), "  Second, indented");
  EXPECT_EQ(Name(3), "Third");
  EXPECT_EQ(Name(4), "Stale name") << "only the indications read are written";
  const std::pair<int, int> expected[] = {{1, 8}, {9, 12}, {13, 24}};
  for (std::uint16_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(std::make_pair(int{ranges[k].first}, int{ranges[k].last}), expected[k - 1]) << "indication " << k;
  }
  // Each therapy's three lines, then an empty line.
  std::vector<std::string> lines;
  for (std::uint16_t i = 1; i <= 24; ++i) lines.push_back(blocks.Line(i));
  std::vector<std::string> want;
  for (auto [k, n] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 3}}) {
    for (int th = 1; th <= n; ++th) {
      const Therapy therapyLines = MakeTherapy(static_cast<std::size_t>(k), static_cast<std::size_t>(th));
      want.insert(want.end(), therapyLines.begin(), therapyLines.end());
      want.push_back("");
    }
  }
  EXPECT_EQ(lines, want);
  EXPECT_EQ(blocks.Line(25), std::string(80, '?')) << "nothing past the last range";
}

// --- the selector ---

TEST_F(InterventionsTopicTest, TheSelectorStepsThroughTheIndicationsWithArrowMarks) {
  WriteTherapyFiles(t.dir, 2, TherapyBlock{NumberedIndications(3, 1), std::nullopt});
  const std::string before = t.Picture();
  std::vector<std::string> marks;
  auto snap = [&] {
    Snap();
    t.p.Then([&] { marks.push_back(t.p.Attrs(12, 37, 6)); });
  };
  snap();
  t.p.Key(keys::kDown);
  snap();
  t.p.Key(keys::kDown);
  snap();
  t.p.Keys({keys::kDown, keys::kLeft});
  snap();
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
  for (std::size_t at = 0, end = 0; end != std::string::npos; at = end + 1) {
    end = shots[1].find('\n', at);
    chart.push_back(shots[1].substr(at, end == std::string::npos ? end : end - at));
  }
  // The box holds the whole name; the heading and the scale, written after
  // it from column 32, cover its right part on rows 2 and 3.
  EXPECT_EQ(chart[1], "║  ╔" + Repeat("═", 47) + "╗" + std::string(27, ' ') + "║");
  EXPECT_EQ(chart[2], "║  ║ " + longName + " ║" + std::string(27, ' ') + "║");
  EXPECT_EQ(chart[3], "║  ║" + std::string(29, ' ') + "Onset, duration, and stop times:" + std::string(14, ' ') + "║");
  EXPECT_EQ(chart[4], "║  ╚" + Repeat("═", 29) + "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d" + " ║");
  const Therapy lines = MakeTherapy(2, 1);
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
  const auto slept = t.p.SleptMs();
  Visit(1, true);

  EXPECT_EQ(count, 0);
  EXPECT_EQ(Name(1), "None reported");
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
  const auto opens = t.p.Files().counters().opens;
  const auto reads = t.p.Files().counters().reads;
  EXPECT_EQ(opens, 2u);

  t.dir.Remove("therapy.cdx");
  t.dir.Remove("therapy.cdf");
  t.p.Key(keys::kDown);
  Snap();
  t.p.Key(keys::kEnter);
  t.p.Then([&] { shots.push_back(t.p.Text(10)); });
  t.p.Key(keys::kEsc);
  Visit(4, false);
  EXPECT_EQ(t.p.Files().counters().opens, opens);
  EXPECT_EQ(t.p.Files().counters().reads, reads);
  EXPECT_TRUE(t.notices.empty());
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(SamePicture(shots[1], SelectorPicture("Indication 2", "▲ ", "  ", true)));
  EXPECT_EQ(shots[2], "║" + cp437::ToUtf8(MakeTherapy(2, 1)[0].substr(0, 78)) + "║") << "the kept lines";

  WriteTherapyFiles(t.dir, 4, TherapyBlock{{{"Fresh indication", 1, std::nullopt}}, std::nullopt});
  Visit(4, true);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Name(1), "Fresh indication");
  EXPECT_EQ(t.p.Files().counters().opens, opens + 2);
}

// --- missing files ---

struct MissingCase {
  bool indexThere, dataThere;
  std::vector<std::string_view> notices;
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
  EXPECT_EQ(t.p.Files().counters().reads, c.indexThere ? 1u : 0u) << "the index block at most; nothing of the data";
  EXPECT_EQ(count, 0);
  const std::string empty = SelectorPicture("", "  ", "  ", false);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(shots[0], empty)) << "an empty selector: no stale name, no \"None reported\"";
  EXPECT_TRUE(SamePicture(shots[1], empty)) << "Enter opens no chart";

  WriteTherapyFiles(t.dir, 3, TherapyBlock{NumberedIndications(2, 1), std::nullopt});
  const auto opens = t.p.Files().counters().opens;
  Snap();
  Visit(3, false);
  EXPECT_EQ(t.notices.size(), c.notices.size());
  EXPECT_EQ(t.p.Files().counters().opens, opens);
  EXPECT_TRUE(SamePicture(shots[2], empty));
}

INSTANTIATE_TEST_SUITE_P(Files, InterventionsMissingTest,
                         ::testing::Values(MissingCase{false, true, {"therapy.cdx"}},
                                           MissingCase{true, false, {"therapy.cdf"}},
                                           MissingCase{false, false, {"therapy.cdx", "therapy.cdf"}}));

// --- data beyond the buffers ---

struct LimitCase {
  const char* what;
  TherapyBlock block;
  std::vector<std::pair<int, int>> ranges;  // expected, one per loaded indication
};

class InterventionsLimitTest : public InterventionsTopicTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(InterventionsLimitTest, LoadsWhatFitsAndKeepsEveryRangeValid) {
  const LimitCase& c = GetParam();
  WriteTherapyFiles(t.dir, 12, c.block);
  const auto loaded = static_cast<std::uint16_t>(c.ranges.size());
  // Chart the last indication loaded and scroll to its end.
  if (loaded > 0) {
    t.p.Key(keys::kDown, loaded + 2);
    t.p.Key(keys::kEnter);
    t.p.Key(keys::kDown, static_cast<int>(kTherapyLineCount));
    t.p.Then([&] { shots.push_back(t.p.Rows(10, 21)); });
    t.p.Key(keys::kEsc);
  } else {
    Snap();
  }
  Visit(12, true);

  ASSERT_EQ(count, loaded) << c.what;
  std::uint16_t next = 1;
  for (std::uint16_t k = 1; k <= count; ++k) {
    const TherapyRange r = ranges[k];
    EXPECT_EQ(std::make_pair(int{r.first}, int{r.last}), c.ranges[k - 1u]) << c.what << ", indication " << k;
    EXPECT_EQ(r.first, next);
    EXPECT_LE(r.first, r.last);
    EXPECT_LE(r.last, kTherapyLineCount);
    EXPECT_EQ((r.last - r.first + 1) % 4, 0);
    EXPECT_EQ(blocks.Line(r.last), "") << "a range ends with an empty line";
    EXPECT_EQ(Name(k), "Indication " + std::to_string(k));
    next = static_cast<std::uint16_t>(r.last + 1);
  }
  ASSERT_EQ(shots.size(), 1u);
  if (loaded == 0) {
    EXPECT_TRUE(SamePicture(shots[0], SelectorPicture("", "  ", "  ", false)))
        << "nothing loaded: an empty selector, not \"None reported\"";
  } else {
    const TherapyRange last = ranges[loaded];
    const std::uint16_t top = last.last - last.first + 1 > 12 ? static_cast<std::uint16_t>(last.last - 11) : last.first;
    std::string expected;
    for (std::uint16_t i = top, row = 10; row <= 21; ++i, ++row) {
      const std::string text = i <= last.last ? std::string(Text(*blocks.lines[i])) : "";
      expected += "║" + cp437::ToUtf8(Fit(text, 78)) + "║" + (row < 21 ? "\n" : "");
    }
    EXPECT_TRUE(SamePicture(shots[0], expected)) << "the chart stops at the range's last line";
  }
}

std::vector<IndicationData> WithTherapies(std::vector<std::size_t> therapies) {
  std::vector<IndicationData> out;
  for (std::size_t k = 0; k < therapies.size(); ++k) {
    out.push_back({"Indication " + std::to_string(k + 1), therapies[k], std::nullopt});
  }
  return out;
}

std::vector<std::pair<int, int>> Consecutive(std::vector<int> lines) {
  std::vector<std::pair<int, int>> out;
  int first = 1;
  for (int n : lines) {
    out.emplace_back(first, first + n - 1);
    first += n;
  }
  return out;
}

LimitCase ZeroTherapiesSecond() {
  TherapyBlock b{WithTherapies({2, 1, 1}), std::nullopt};
  b.indications[1].therapies = 0;
  return {"an indication stating no therapies ends the reading", b, Consecutive({8})};
}

LimitCase ZeroTherapiesFirst() {
  TherapyBlock b{WithTherapies({1, 1}), std::nullopt};
  b.indications[0].therapies = 0;
  return {"a first indication without therapies leaves nothing", b, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Overflow, InterventionsLimitTest,
    ::testing::Values(
        LimitCase{"60 indications: the first 50", {NumberedIndications(60, 1), std::nullopt}, Consecutive(std::vector<int>(50, 4))},
        LimitCase{"600 lines: the third indication is cut at line 500",
                  {WithTherapies({50, 50, 50}), std::nullopt},
                  Consecutive({200, 200, 100})},
        LimitCase{"125 therapies fill the buffer; the next indication is left out",
                  {WithTherapies({125, 1}), std::nullopt},
                  Consecutive({500})},
        LimitCase{"560 lines over seven indications", {WithTherapies({20, 20, 20, 20, 20, 20, 20}), std::nullopt},
                  Consecutive({80, 80, 80, 80, 80, 80, 20})},
        ZeroTherapiesSecond(), ZeroTherapiesFirst(),
        LimitCase{"99 stated, 2 stored: the next reads past the end", {WithTherapies({1, 2}), 99},
                  Consecutive({4, 8})}));

}  // namespace
}  // namespace misadose
