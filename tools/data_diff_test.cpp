/*
 * Checks the comparison by what it prints. Most cases build two versions of one topic from plain
 * and timed lines, send them through CompareShown and DiffText, and match the whole text after the
 * fixed heading, so line numbers, hunk borders and order are all covered. The word marks are
 * tested on their own with braces in place of tags, and the web page by searching it for escaped
 * pieces.
 */
#include "tools/data_diff.h"

#include <gtest/gtest.h>

#include "records/time_scale.h"

namespace misadose::data {
namespace {

// Sets the text alone: a changed plain line shows as one removed and one added, and a hunk that
// starts with it has no section in its header.
ComparedLine Plain(std::string text) {
  ComparedLine l;
  l.text = std::move(text);
  return l;
}

ComparedLine Timed(std::string label, double onset, double stop, std::string name = "toxicity 1") {
  ComparedLine l;
  // Reads the label before the next line moves it away; likewise the section below is copied from
  // l.timeline because `name` is empty or unspecified by then.
  l.text = label + " (bar)";
  l.label = std::move(label);
  l.timeline = std::move(name);
  l.section = l.timeline;
  // A run drawn from its start mark at the columns of those times.
  const auto column = [](double hours) { return static_cast<int>(timescale::ScaleColumn(hours)); };
  l.times.runs.push_back({column(onset), column(stop), true, true, false});
  return l;
}

// Returns the text without its heading, or the text as it is when the heading is not there, as for
// equal sides, where it is empty.
std::string Diff(std::vector<ComparedLine> a, std::vector<ComparedLine> b, int context = 3) {
  // The differences point into these lines, so both vectors are named and outlive the call of
  // DiffText.
  const std::vector<ShownTopic> old{{1, "T", std::move(a)}}, now{{1, "T", std::move(b)}};
  const std::vector<TopicDiff> diffs = CompareShown(old, now, context);
  const std::string text = DiffText(diffs, "a", "b");
  const std::string head = "--- a\n+++ b\n=== T\n";
  return text.starts_with(head) ? text.substr(head.size()) : text;
}

std::vector<ComparedLine> Numbered(int n) {
  std::vector<ComparedLine> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(Plain("line " + std::to_string(i)));
  return lines;
}

TEST(CompareShown, TheSameLinesAreNoDifference) {
  EXPECT_EQ(Diff(Numbered(5), Numbered(5)), "");
  // Two empty topics give no hunk, so the topic is left out and no heading is written.
  EXPECT_EQ(Diff({}, {}), "");
}

TEST(CompareShown, ChangesNearTogetherShareAHunkAndFarApartDoNot) {
  std::vector<ComparedLine> b = Numbered(20);
  b[2].text = "line three";
  b[7].text = "line eight";  // 5 lines on: within twice the context
  b[18].text = "line nineteen";
  EXPECT_EQ(Diff(Numbered(20), b),
            "@@ -1,11 +1,11 @@\n"
            " line 1\n line 2\n-line 3\n+line three\n line 4\n line 5\n line 6\n line 7\n-line 8\n+line eight\n"
            " line 9\n line 10\n line 11\n"
            "@@ -16,5 +16,5 @@\n"
            " line 16\n line 17\n line 18\n-line 19\n+line nineteen\n line 20\n");
}

TEST(CompareShown, LinesAddedToAnEmptyTopicOrRemovedFromItAllCountFromNothing) {
  // A side without lines gives the number of lines before it, here 0, and a count of 0. In the
  // next case the old side has one line, whose count is left out.
  EXPECT_EQ(Diff({}, Numbered(2)), "@@ -0,0 +1,2 @@\n+line 1\n+line 2\n");
  EXPECT_EQ(Diff(Numbered(1), {}), "@@ -1 +0,0 @@\n-line 1\n");
}

TEST(CompareShown, ATimelineThatMovesIsItsTimesAndOneThatIsRenamedIsALine) {
  EXPECT_EQ(Diff({Timed("  5 (1)  Effect A", 6, 12)}, {Timed("  5 (1)  Effect A", 12, 12)}),
            "@@ -1 +1 @@ toxicity 1\n~toxicity 1: onset 6h → 12h\n");
  EXPECT_EQ(Diff({Timed("  5 (1)  Effect A", 6, 96)}, {Timed("  5 (1)  Effect A", 2, 192)}),
            "@@ -1 +1 @@ toxicity 1\n~toxicity 1: onset 6h → 2h, stop 4d → 8d\n");
  // Another label means another line, so no times are compared and both lines are written in full
  // with their times.
  EXPECT_EQ(Diff({Timed("  5 (1)  Effect A", 6, 12)}, {Timed("  5 (1)  Effect B", 6, 24)}),
            "@@ -1 +1 @@ toxicity 1\n-  5 (1)  Effect A  [onset 6h, stop 12h]\n+  5 (1)  Effect B  [onset 6h, stop 24h]\n");
  // 1440 hours are 60 days. The added fatality gives the two sides different numbers of marks, so
  // the timelines are written whole instead of change by change.
  ComparedLine beyond = Timed("  5 (1)  Effect A", 6, 1440);
  beyond.times.runs[0].stop = false;
  beyond.times.runs[0].beyond = true;
  beyond.times.fatalities.push_back(static_cast<int>(timescale::ScaleColumn(720)));
  EXPECT_EQ(Diff({Timed("  5 (1)  Effect A", 6, 12)}, {beyond}),
            "@@ -1 +1 @@ toxicity 1\n"
            "~toxicity 1: onset 6h, stop 12h → onset 6h, stop more than 60d; fatality 30d\n");
}

TEST(CompareShown, InARunOfChangesTheTimesStandWhereTheirLineStood) {
  // Lines pair by place in the run: the first two become a change of times, the text lines stay
  // removed and added.
  EXPECT_EQ(Diff({Plain("head"), Timed("  1 (0)  Effect A", 6, 12), Plain("text a"), Plain("tail")},
                 {Plain("head"), Timed("  1 (0)  Effect A", 12, 12), Plain("text b"), Plain("tail")}),
            "@@ -1,4 +1,4 @@ toxicity 1\n head\n~toxicity 1: onset 6h → 12h\n-text a\n+text b\n tail\n");
  // The section comes from the first change, a plain line here, so the header has none although a
  // timeline follows.
  EXPECT_EQ(Diff({Plain("text a"), Timed("  1 (0)  Effect A", 6, 12)}, {Plain("text b"), Timed("  1 (0)  Effect A", 6, 24)}),
            "@@ -1,2 +1,2 @@\n-text a\n+text b\n~toxicity 1: stop 12h → 24h\n");
}

// Puts braces around changed runs, which also shows whether neighbouring tokens were joined into
// one run.
std::string Marked(const std::vector<WordRun>& runs) {
  std::string out;
  for (const WordRun& r : runs) out += r.changed ? "{" + r.text + "}" : r.text;
  return out;
}

TEST(MarkChangedWords, MarksOnEachSideTheWordsTheOtherLacks) {
  struct Case {
    std::string_view a, b, inA, inB;
  };
  // A word is marked without the punctuation beside it.
  for (const Case& c : {Case{"Example D. Reference 1.", "Example E. Reference 1.", "Example {D}. Reference 1.",
                             "Example {E}. Reference 1."},
                        Case{"onset 6h, stop 12h", "onset 12h, stop 12h", "onset {6h}, stop 12h", "onset {12h}, stop 12h"},
                        Case{"[stop 30h]", "[stop 2d]", "[stop {30h}]", "[stop {2d}]"},
                        Case{"(a/b)", "(a.b)", "(a{/}b)", "(a{.}b)"},
                        Case{"Größe 5 kg", "Grösse 5 kg", "{Größe} 5 kg", "{Grösse} 5 kg"},
                        Case{"same", "same", "same", "same"}, Case{"", "added words", "", "{added words}"},
                        Case{"a  b", "a b", "a{  }b", "a{ }b"}}) {
    std::vector<WordRun> inA, inB;
    MarkChangedWords(c.a, c.b, inA, inB);
    EXPECT_EQ(Marked(inA), c.inA) << c.a << " / " << c.b;
    EXPECT_EQ(Marked(inB), c.inB) << c.a << " / " << c.b;
  }
}

TEST(DiffHtml, EscapesWhatTheLinesAndNamesHold) {
  const std::vector<ShownTopic> old{{1, "T & <U>", {Plain("a < b & \"c\"")}}}, now{{1, "T & <U>", {Plain("a > b")}}};
  const std::string page = DiffHtml(CompareShown(old, now), "old&dir", "new\x1b");
  EXPECT_NE(page.find("<h2>T &amp; &lt;U&gt;</h2>"), std::string::npos);
  // The blank before the ampersand belongs to the changed run but stands outside its mark.
  EXPECT_NE(page.find("a <del>&lt;</del> b <del>&amp; &quot;c&quot;</del>"), std::string::npos) << page;
  EXPECT_NE(page.find("a <ins>&gt;</ins> b"), std::string::npos) << page;
  EXPECT_NE(page.find("<code>old&amp;dir</code>"), std::string::npos);
  // The escape character comes out as the four visible characters of its code.
  EXPECT_NE(page.find("<code>new\\x1b</code>"), std::string::npos);
}

}  // namespace
}  // namespace misadose::data
