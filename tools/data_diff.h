// What changes on the screens between two data sets: the lines of each
// topic compared as the program shows them (tools/shown_topics.h), each
// change under its incident and topic, a timeline as its times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/shown_topics.h"

namespace misadose::data {

// One line of a topic's comparison.
struct DiffLine {
  enum class Kind {
    kSame,     // shown by both
    kRemoved,  // shown by the old set only
    kAdded,    // shown by the new set only
    kTimes,    // the same line with other times: `old` and `now` are its two sides
  };
  Kind kind = Kind::kSame;
  int oldLine = 0;  // 1-based in the old topic; 0 for an added line
  int newLine = 0;  // 1-based in the new topic; 0 for a removed line
  const ComparedLine* old = nullptr;
  const ComparedLine* now = nullptr;
  // "toxicity 3: onset 6h → 12h", for kTimes.
  std::string TimesChange() const;
};

// A run of changes with the lines around them, as `diff -u` shows one.
struct DiffHunk {
  std::vector<DiffLine> lines;
  std::string section;  // the section of its first change
  int oldBefore = 0;    // lines of each side before it
  int newBefore = 0;
};

struct TopicDiff {
  std::string heading;
  std::vector<DiffHunk> hunks;  // none: the topic shows the same
};

// Every topic that shows something else, in the order of the topics;
// `context` unchanged lines stand around each change. The topics must be
// read from the same kind of set (ReadShownTopics) on both sides.
std::vector<TopicDiff> CompareShown(const std::vector<ShownTopic>& old, const std::vector<ShownTopic>& now,
                                    int context = 3);

// As `diff -u`: "--- OLD", "+++ NEW", then each topic under "=== HEADING",
// each hunk under "@@ -a,b +c,d @@ SECTION", each line marked ' ', '-',
// '+' or, for a timeline whose times changed, '~' with the change.
std::string DiffText(const std::vector<TopicDiff>& diffs, std::string_view oldName, std::string_view newName);

// One web page, the two sets side by side in a table per change, the
// words that changed marked (<del> on the old side, <ins> on the new); it
// fetches nothing, runs no script, is well-formed XML as well as HTML and
// prints on paper. Nothing differs: a page that says so.
std::string DiffHtml(const std::vector<TopicDiff>& diffs, std::string_view oldName, std::string_view newName);

// The words and the blanks between them, and which of them the other text
// lacks: the longest run of words both share is kept.
struct WordRun {
  std::string text;
  bool changed = false;
};
void MarkChangedWords(std::string_view a, std::string_view b, std::vector<WordRun>& inA, std::vector<WordRun>& inB);

}  // namespace misadose::data
