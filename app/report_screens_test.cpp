// The screens, Find's index and the report all come from one model: the
// shown lines of each topic (records/shown_lines.h), which every screen
// draws and from which the index and the report are built. What is left
// to check is how each reader lays those lines out, and that the index
// holds the model's lines: on the sample data set, the toxicity window and
// every therapy chart of an incident, scrolled from their first line to
// their last on the headless platform, show the report's lines in the
// report's columns (its column 0 is the window's first inner column), the
// timelines under the scale as the screen draws them; and every line Find
// leads to is the model's line at that place.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "find/find_index.h"
#include "records/data_files.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/topic_table.h"
#include "report/report.h"
#include "tests/support/topic_harness.h"
#include "topics/topics.h"

namespace misadose {
namespace {

constexpr int kIncident = 1;  // toxicities past 60 days, therapies with fatalities, charts that scroll

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// UTF-8 text without its first n characters.
std::string DropCells(const std::string& utf8, int n) {
  std::size_t at = 0;
  for (; at < utf8.size() && n > 0; --n) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  }
  return utf8.substr(at);
}

std::string TrimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The lines of the report from the one that is `first` to the one before
// `end` (or the end of the report).
std::vector<std::string> Between(const std::vector<std::string>& report, const std::string& first,
                                 const std::string& end) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& line : report) {
    if (in && line == end) break;
    if (line == first) in = true;
    if (in) out.push_back(line);
  }
  return out;
}

class ReportBesideScreens : public ::testing::Test {
 protected:
  ReportBesideScreens() {
    std::string text;
    const MissingFiles missing =
        WriteReport(files, ChooseReportIncidents(std::to_string(kIncident)), ReportFormat::kText, text);
    EXPECT_TRUE(missing.empty());
    report = SplitLines(text);
  }

  // A window row as the report writes it, from the window's inner column
  // `from` (the report's column 0 is the inner column 0, screen column 1).
  std::string Row(int row, int from = 0) const { return TrimmedRight(t.p.Text(row, 1 + from, 78 - from)); }

  // Takes down rows first..last at each point of the script where this is
  // called, with the number of lines scrolled so far, and the rows that do
  // not scroll from `fixedFrom`.
  void Snap(int first, int last, int scrolled, int fixedFrom = 0) {
    t.p.Then([=, this] {
      for (int r = first; r <= last; ++r) seen[scrolled + r - first] = Row(r);
      fixed.clear();
      for (int r = 0; r < kRows; ++r) fixed.push_back(Row(r, fixedFrom));
      legend = Row(23);
    });
  }

  testing::TopicHarness t;
  DirectoryFiles files{MISADOSE_SAMPLE_DATA};
  TopicShelf shelf;
  LineBlocks blocks{t.heap, shelf};
  ProgramTopics topics{t.ui, files, t.heap};
  std::vector<std::string> report;
  std::map<int, std::string> seen;  // list line -> as shown
  std::vector<std::string> fixed;   // the last rows taken down
  std::string legend;               // the last legend row taken down, whole
};

TEST_F(ReportBesideScreens, ToxicitiesStandWhereTheWindowShowsThem) {
  const std::vector<std::string> part =
      Between(report, "Cases (fatalities)                     Mean onset, duration, and stop times:",
              "3. Reported interventions");
  ASSERT_GT(part.size(), 20u);
  // The heading, the scale, the list, a blank line, the legend's symbols
  // (the window writes the keys before them), and the blank line before
  // the next topic.
  const std::vector<std::string> list(part.begin() + 2, part.end() - 3);
  ASSERT_GT(list.size(), 14u);
  Snap(8, 21, 0);
  for (int i = 1; i + 14 <= static_cast<int>(list.size()); ++i) {
    t.p.Key(keys::kDown);
    Snap(8, 21, i);
  }
  t.p.Key(keys::kEsc);
  topics.Show(Topic::kToxicities, kIncident, true, shelf);

  EXPECT_EQ(fixed[6], part[0]);
  EXPECT_EQ(fixed[7], part[1]);
  ASSERT_EQ(seen.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(seen[static_cast<int>(i)], list[i]) << "line " << i;
  EXPECT_EQ(part[part.size() - 3], "");
  EXPECT_EQ(legend, "Cursor moves up and down  ──  " + DropCells(part[part.size() - 2], 30));
  EXPECT_EQ(part[part.size() - 2].substr(0, 30), std::string(30, ' '));
}

TEST_F(ReportBesideScreens, EachTherapyChartStandsWhereTheWindowShowsIt) {
  // Each indication's chart in the report: its heading, its scale, its
  // lines and its legend.
  std::vector<std::vector<std::string>> charts;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (!report[i].starts_with("Indication: ")) continue;
    std::vector<std::string> chart;
    for (std::size_t j = i + 2; j < report.size(); ++j) {
      chart.push_back(report[j]);
      if (report[j].starts_with(" √=fatality")) break;
    }
    charts.push_back(chart);
  }
  ASSERT_GE(charts.size(), 2u);
  ASSERT_GT(charts[0].size(), 3u + 12u);  // the first chart scrolls

  std::vector<std::map<int, std::string>> shown(charts.size());
  std::vector<std::vector<std::string>> frames(charts.size());
  std::vector<std::string> legends;
  for (std::size_t k = 0; k < charts.size(); ++k) {
    const int lines = static_cast<int>(charts[k].size()) - 3;
    const int last = 10 + std::min(lines, 12) - 1;
    t.p.Key(keys::kEnter);
    Snap(10, last, 0, 32);
    for (int i = 1; i + 12 <= lines; ++i) {
      t.p.Key(keys::kDown);
      Snap(10, last, i, 32);
    }
    t.p.Then([&, k] {
      shown[k] = seen;
      frames[k] = fixed;
      legends.push_back(legend);
      seen.clear();
    });
    t.p.Key(keys::kEsc);   // back to the selector
    t.p.Key(keys::kDown);  // the next indication
  }
  t.p.Key(keys::kEsc);
  topics.Show(Topic::kInterventions, kIncident, true, shelf);

  for (std::size_t k = 0; k < charts.size(); ++k) {
    const std::vector<std::string>& chart = charts[k];
    // The heading and the scale from column 32, where the title box
    // leaves them.
    EXPECT_EQ(frames[k][8], DropCells(chart[0], 32)) << "chart " << k;
    EXPECT_EQ(frames[k][9], DropCells(chart[1], 32)) << "chart " << k;
    EXPECT_EQ(chart[0].substr(0, 32), std::string(32, ' ')) << "chart " << k;
    const std::vector<std::string> lines(chart.begin() + 2, chart.end() - 1);
    ASSERT_EQ(shown[k].size(), lines.size()) << "chart " << k;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(shown[k][static_cast<int>(i)], lines[i]) << i;
    EXPECT_EQ(legends[k], chart.back()) << "chart " << k;
  }
}

TEST_F(ReportBesideScreens, EveryLineFindLeadsToIsTheModelsLineAtThatPlace) {
  const FindIndex index(files);
  for (const TopicDescriptor& topic : TopicTable()) {
    const int incident = topic.Shared() ? 0 : kIncident;
    const TopicLines model = ReadShownLines(topic, files, incident, shelf, t.heap);
    ASSERT_TRUE(model.missing.empty()) << topic.menuName;
    int found = 0;
    for (int i = 0; i < index.Size(); ++i) {
      const FindEntry& entry = index.Entry(i);
      if (!entry.IsLine() || entry.topic != topic.id || entry.incident != incident) continue;
      ++found;
      const auto line = std::find_if(model.lines.begin(), model.lines.end(),
                                     [&](const ShownLine& l) { return l.place == entry.place; });
      ASSERT_NE(line, model.lines.end()) << topic.menuName << ": entry " << i << " leads to no line of the model";
      EXPECT_FALSE(line->closing) << topic.menuName << ": entry " << i;
      // The index keeps the line without its blanks at either end.
      const std::string_view text = line->text;
      const std::size_t from = text.find_first_not_of(' ');
      ASSERT_NE(from, std::string_view::npos) << topic.menuName << ": entry " << i << " is a blank line";
      EXPECT_EQ(index.Text(i), text.substr(from, text.find_last_not_of(' ') - from + 1))
          << topic.menuName << ": entry " << i;
    }
    EXPECT_GT(found, 0) << topic.menuName;
  }
}

}  // namespace
}  // namespace misadose
