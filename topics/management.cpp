#include "topics/management.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "console/modal.h"
#include "console/pick_list.h"
#include "console/scroll_view.h"
#include "frontmatter/effects.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/key_help.h"
#include "topics/titles.h"
#include "topics/topics.h"

namespace misadose {

namespace {

// The menu window runs from screen row 5 to row 6 + its line count, so 18
// lines (9 pairs) keep it on the screen; 9 pairs need sections 1 to 9 of
// the texts, which is all the table has.
constexpr Rect kMainWindow{5, 0, 24, kCols - 1};
constexpr Rect kHelpWindow{22, 5, 24, 74};
constexpr Rect MenuWindow(int menuLines) { return Rect{5, 5, 5 + 1 + menuLines, 74}; }
static_assert(MenuWindow(kManagementMenuLinesMax).bottom == kRows - 1);
static_assert(kManagementMenuLinesMax / 2 + 1 == kManagementSections);
constexpr int kMeasureCol = 2;
constexpr int kWhenCol = 40;

// The view: text lines on rows 4 to 15 of the main window (screen rows 10 to
// 21, columns 2 to 77), below the heading box of rows 0 to 3.
constexpr int kViewLines = 12;
constexpr int kTextRow = 4;
constexpr Rect kTextArea{10, 2, 21, 77};
static_assert(kTextArea.Height() == kViewLines);
constexpr int kMarksRow = 2;
constexpr int kUpMarkCol = 9;
constexpr int kDownMarkCol = 11;
constexpr int kScrollHintRow = 17;
constexpr int kScrollHintCol = 30;
constexpr std::string_view kScrollHint = "Cursor keys scroll.";
constexpr std::string_view kHelpText = "Cursor keys scroll.  Press [Enter] to select.  [ESC] returns.";

std::string MenuTitle() {
  const char h = "═"_cp.bytes[0];
  std::string title = "Suggested Management";
  title.append(14, h);
  title.append("When to consider");
  title.append(5, h);
  return title;
}

class ManagementScreen {
 public:
  ManagementScreen(Ui& ui, const TopicLines& topic)
      : ui_(ui),
        topic_(topic),
        menuShown_(topic.Part(TopicPlace::In::kMenu)),
        menuLines_(static_cast<int>(menuShown_.size())),
        pick_((menuLines_ + 1) / 2, 0, PickList::Ends::kStop) {}

  Ended Run(std::optional<TopicPlace> at, FindOver* find) {
    ScopedWindow main(ui_.windows, kMainWindow, true, EscTitle("Suggested management"));
    // Opened at a menu line, its measure is highlighted; at a line of a
    // measure's text, that text shows with the line highlighted.
    if (at && at->in == TopicPlace::In::kMenu) pick_.Select(at->line / 2);
    const bool atText = at && at->in == TopicPlace::In::kSection && menuLines_ > 0 && pick_.Select(at->part - 1);
    if (atText) {
      focusSection_ = at->part;
      focusLine_ = at->line;
    }
    OpenMenuWindows();
    if (atText) ShowSection();
    const Ended ended = RunModal(ui_, [&](const Input& in) {
      // The key help is the menu's or the text's, whichever shows.
      if (in.IsKey() && IsFunctionKey(in.key, 1)) {
        ShowKeyHelp(ui_, viewing_ ? KeyHelp(help::kMeasureText) : KeyHelp(help::kMeasures));
        return Step::kStay;
      }
      return viewing_ ? OnTextKey(in) : OnMenuKey(in);
    }, KeyHelp{}, find);
    menu_.Remove();
    help_.Remove();
    return ended;
  }

 private:
  Step OnMenuKey(const Input& in) {
    // A click on a measure (its row or the one below) chooses it.
    const Rect menu = MenuWindow(menuLines_);
    const Rect lines{menu.top + 1, menu.left + 1, menu.bottom - 1, menu.right - 1};
    if (const std::optional<int> row = ClickedRow(in, lines)) {
      const int from = pick_.Selected();
      if (!pick_.Select(*row / 2)) return Step::kStay;
      Highlight(from, kAttrNormal);
      Highlight(pick_.Selected(), kAttrSelected);
      ShowSection();
      return Step::kStay;
    }
    const KeyStroke key = KeyOf(in, menu);
    const int from = pick_.Selected();
    if (pick_.Move(key)) {
      Highlight(from, kAttrNormal);
      Highlight(pick_.Selected(), kAttrSelected);
      return Step::kStay;
    }
    switch (key.Code()) {
      case KeyEnter:
        if (menuLines_ > 0) ShowSection();
        return Step::kStay;
      case KeyEsc:
        return Step::kDone;
      default:
        return Step::kStay;
    }
  }

  Step OnTextKey(const Input& in) {
    const KeyStroke key = KeyOf(in, kMainWindow);
    const auto put = std::bind_front(&ManagementScreen::PutLine, this);
    if (key.Code() == KeyEsc) {
      BackToMenu();
    } else if (view_.Scroll(ui_.screen, key, put)) {
      DrawMarks();  // only a text longer than its view moves
    }
    return Step::kStay;
  }

  // The text section of the highlighted measure.
  int Section() const { return pick_.Selected() + 1; }
  std::span<const ShownLine> SectionLines() const { return topic_.Part(TopicPlace::In::kSection, Section()); }
  int SectionLength() const { return static_cast<int>(SectionLines().size()); }
  void PutLine(int k, int row) {
    const bool focus = Section() == focusSection_ && k == focusLine_;
    ui_.screen.PutString(SectionLines()[static_cast<std::size_t>(k)].Shown(), row, 1,
                         focus ? kAttrSelected : kAttrNormal);
  }

  // Measure i of the menu: its line 2i, on window row 2i.
  void Highlight(int i, std::uint8_t attr) {
    if (menuLines_ > 0) ui_.screen.PutString(MenuLine(2 * i), 2 * i, kMeasureCol, attr);
  }

  void OpenMenuWindows() {
    help_ = ScopedWindow(ui_.windows, kHelpWindow, true);
    ui_.screen.PutString(kHelpText, 0, 3, kAttrNormal);
    menu_ = ScopedWindow(ui_.windows, MenuWindow(menuLines_), true, MenuTitle());
    ShowMenuColumns(ui_, menuShown_);
    Highlight(pick_.Selected(), kAttrSelected);
  }

  void ShowSection() {
    viewing_ = true;
    menu_.Remove();
    help_.Remove();
    HeadingEffect(ui_, MenuLine(2 * pick_.Selected()), MenuWindow(menuLines_).bottom);
    view_ = ScrollView(kTextArea, kTextRow, 0, SectionLength() - 1);
    if (Section() == focusSection_) view_.StartAt(focusLine_);
    if (SectionLength() > kViewLines) {
      ui_.screen.PutString(kScrollHint, kScrollHintRow, kScrollHintCol, kAttrNormal);
      DrawMarks();
    }
    view_.Fill(std::bind_front(&ManagementScreen::PutLine, this));
  }

  void DrawMarks() {
    DrawScrollMarks(ui_.screen, kMarksRow, kUpMarkCol, kDownMarkCol, view_.MoreAbove(), view_.MoreBelow());
  }

  void BackToMenu() {
    viewing_ = false;
    ui_.screen.SetWindowCursor(0, 0);
    ui_.screen.ClearEow();
    OpenMenuWindows();
  }

  std::string_view MenuLine(int line) const { return menuShown_[static_cast<std::size_t>(line)].Shown(); }

  Ui& ui_;
  const TopicLines& topic_;
  const std::span<const ShownLine> menuShown_;
  const int menuLines_;
  PickList pick_;  // the highlighted measure
  bool viewing_ = false;
  ScrollView view_;  // the text of the section shown
  int focusSection_ = -1, focusLine_ = -1;  // the line the topic opened at
  ScopedWindow help_, menu_;
};

}  // namespace

void ShowMenuColumns(Ui& ui, std::span<const ShownLine> menu) {
  const int count = static_cast<int>(menu.size());
  const auto text = [&](int line) { return menu[static_cast<std::size_t>(line)].Shown(); };
  for (int line = 0; line < count; line += 2) ui.screen.PutString(text(line), line, kMeasureCol, kAttrNormal);
  for (int line = 1; line < count; line += 2) ui.screen.PutString(text(line), line - 1, kWhenCol, kAttrNormal);
}

Ended ManagementTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at, FindOver* find) {
  return ManagementScreen(ui, topic).Run(at, find);
}

}  // namespace misadose
