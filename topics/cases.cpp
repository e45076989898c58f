// Topic 1: the summary of the published cases of one incident, from its
// "cases.cdf" record (read afresh on every visit), as its shown lines
// hold it: the case window's lines and the comments.
#include "console/modal.h"
#include "console/scroll_view.h"
#include "records/cases.h"
#include "records/layout.h"
#include "text/codepage437.h"
#include "topics/key_help.h"
#include "topics/topics.h"

namespace misadose {

namespace {

// The case window shows ten of the sixteen lines; the comments window
// below it grows with the number of comment lines.
constexpr Rect kCaseWindow{5, 0, 16, kCols - 1};
static_assert(kCaseWindow.Height() - 2 == 10);
constexpr Rect CommentsWindow(int comments) { return Rect{17, 0, 17 + 1 + comments, kCols - 1}; }
constexpr auto kCaseTitle = "Case characteristics══════════Cursor keys scroll══════════ESC returns"_cp;

}  // namespace

Ended CasesTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at, FindOver* find) {
  // After a missing file the model holds no line: the windows open with
  // empty lines and no comments, showing nothing that was never read.
  const std::span<const ShownLine> lines = topic.Part(TopicPlace::In::kLines);
  const std::span<const ShownLine> shownComments = topic.Part(TopicPlace::In::kComments);
  const int commentCount = static_cast<int>(shownComments.size());

  // Opened at a line (from Find): that line of the case window or that
  // comment is highlighted, the case line scrolled into view.
  const int focusLine = at && at->in == TopicPlace::In::kLines ? at->line : -1;
  const int focusComment = at && at->in == TopicPlace::In::kComments ? at->line : -1;
  const auto attrOf = [](int i, int focus) { return i == focus ? kAttrSelected : kAttrNormal; };

  ScopedWindow caseWindow(ui.windows, kCaseWindow, true, kCaseTitle);
  ScrollView view(ui.screen.Window(), 0, 0, kCaseLineCount - 1);
  if (focusLine >= 0) view.StartAt(focusLine);
  const auto put = [&](int line, int row) {
    if (static_cast<std::size_t>(line) < lines.size()) {
      ui.screen.PutString(lines[static_cast<std::size_t>(line)].Shown(), row, 0, attrOf(line, focusLine));
    }
  };
  view.Fill(put);
  ScopedWindow comments(ui.windows, CommentsWindow(commentCount), true, "Comments");
  for (int j = 0; j < commentCount; ++j) {
    ui.screen.PutString(shownComments[static_cast<std::size_t>(j)].Shown(), j, 1, attrOf(j, focusComment));
  }
  ui.windows.SelectWindow(caseWindow.handle(), true);

  return RunModal(
      ui,
      [&](const Input& in) {
        const KeyStroke key = KeyOf(in, kCaseWindow);
        if (key.Code() == KeyEsc) return Step::kDone;
        view.Scroll(ui.screen, key, put);
        return Step::kStay;
      },
      help::kScrolledList, find);
}

}  // namespace misadose
