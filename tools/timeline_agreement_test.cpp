// One toxicity line with a fatality mark inside its bar, built by the data
// tool, read three ways: the characters the topic's screen shows, the
// report's picture of the bar, and the times the data tool compares. All
// three must tell the same runs and marks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/shelf.h"
#include "records/time_scale.h"
#include "records/timeline.h"
#include "report/report.h"
#include "tests/support/topic_harness.h"
#include "text/codepage437.h"
#include "tools/file_writer.h"
#include "tools/shown_topics.h"
#include "tools/source_reader.h"
#include "tools/test_source.h"
#include "topics/topics.h"

namespace misadose::data {
namespace {

using misadose::testing::TopicHarness;

// The columns of the scale where the screen's row shows each timeline
// symbol, the scale's own row giving where its column 0 stands.
struct Marks {
  std::vector<int> starts, stops, fatalities;
};

Marks MarksOnScreen(const std::string& scaleRow, const std::string& entryRow) {
  const std::string scale = cp437::FromUtf8(scaleRow).value();
  const std::string entry = cp437::FromUtf8(entryRow).value();
  const std::size_t origin = scale.find(timescale::kScale.view());
  EXPECT_NE(origin, std::string::npos) << scaleRow;
  Marks marks;
  for (std::size_t c = 0; c < timescale::kScale.size() && origin + c < entry.size(); ++c) {
    const char ch = entry[origin + c];
    if (ch == timescale::kStart) marks.starts.push_back(static_cast<int>(c));
    if (ch == timescale::kStop) marks.stops.push_back(static_cast<int>(c));
    if (ch == timescale::kFatality) marks.fatalities.push_back(static_cast<int>(c));
  }
  return marks;
}

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(OneTimeline, AFatalityInsideABarIsOneRunOnTheScreenInTheReportAndInTheComparison) {
  // Cases and name in the first 30 characters, the timeline in the next 45.
  const std::string name = "  2 (1)  Effect with a mark";
  const std::string line =
      name + std::string(30 - name.size(), ' ') + "    ├────√─────────┤" + std::string(25 + 5, ' ');
  const SourceResult source = ReadSource(
      testing::SourceWithIncident1("[[incident.1.toxicity]]\nline = \"" + line + "\"\ntext = [\"\", \"\"]\n"),
      "mark.toml");
  ASSERT_TRUE(source.dataSet) << source.errors.front();

  TopicHarness t;
  for (const FileImage& f : BuildFiles(*source.dataSet)) t.dir.Write(f.name, f.bytes);

  // The screen.
  auto shelf = std::make_unique<TopicShelf>();
  LineBlocks blocks(t.heap, *shelf);
  std::vector<std::string> rows;
  t.p.Then([&] {
    for (int row = 0; row < kRows; ++row) rows.push_back(t.p.Text(row));
  });
  t.p.Key(keys::kEsc);
  t.Run([&] { VisitTopic(t.ui, t.files, t.heap, Topic::kToxicities, 1, true, *shelf); });
  std::size_t scaleRow = rows.size(), entryRow = rows.size();
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].find(cp437::ToUtf8(timescale::kScale.view())) != std::string::npos) scaleRow = row;
    if (rows[row].find("Effect with a mark") != std::string::npos) entryRow = row;
  }
  ASSERT_LT(scaleRow, rows.size());
  ASSERT_LT(entryRow, rows.size());
  const Marks screen = MarksOnScreen(rows[scaleRow], rows[entryRow]);
  ASSERT_EQ(screen.starts.size(), 1u) << rows[entryRow];
  ASSERT_EQ(screen.stops.size(), 1u) << rows[entryRow];
  ASSERT_EQ(screen.fatalities.size(), 1u) << rows[entryRow];
  const int from = screen.starts[0], to = screen.stops[0], mark = screen.fatalities[0];
  ASSERT_LT(from, mark);
  ASSERT_LT(mark, to);

  // The report's picture: one run from the start to the stop, the mark on
  // it, and the words a screen reader is given for them.
  ReportChoice one;
  one.incidents = {1};
  std::string html;
  EXPECT_TRUE(WriteReport(t.files, one, ReportFormat::kHtml, html).empty());
  const std::string words = "Timeline: start about " + FormatHours(ColumnTime(from)) + ", stop about " +
                            FormatHours(ColumnTime(to)) + "; fatality about " + FormatHours(ColumnTime(mark));
  const std::size_t svg = html.find("aria-label=\"" + words + "\"");
  ASSERT_NE(svg, std::string::npos) << words;
  const std::string_view picture = std::string_view(html).substr(svg, html.find("</svg>", svg) - svg);
  EXPECT_EQ(Count(picture, "class=\"run\""), 1u) << picture;
  EXPECT_EQ(Count(picture, "<polyline class=\"mark\""), 1u) << picture;

  // The comparison's times.
  const std::vector<ShownTopic> topics = ReadShownTopics(t.files);
  const ComparedLine* timed = nullptr;
  for (const ShownTopic& topic : topics) {
    for (const ComparedLine& l : topic.lines) {
      if (topic.incident == 1 && l.timeline == "toxicity 1") timed = &l;
    }
  }
  ASSERT_NE(timed, nullptr);
  ASSERT_EQ(timed->times.runs.size(), 1u) << TimelineTimes(timed->times);
  EXPECT_EQ(timed->times.runs[0], (TimelineRun{from, to, true, true, false}));
  EXPECT_EQ(timed->times.fatalities, std::vector<int>{mark});
  EXPECT_EQ(TimelineTimes(timed->times), "onset " + FormatHours(ColumnTime(from)) + ", stop " +
                                             FormatHours(ColumnTime(to)) + "; fatality " +
                                             FormatHours(ColumnTime(mark)));
}

}  // namespace
}  // namespace misadose::data
