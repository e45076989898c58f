#include "topics/management.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "frontmatter/effects.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/record_file.h"
#include "topics/scroll_view.h"
#include "topics/titles.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace lay = layout::manage;

static_assert(std::tuple_size_v<Line76> == lay::kLineWidth);

// What the tables and the screen can hold of a block. The menu window runs
// from screen row 5 to row 6 + menu lines, so 18 lines (9 pairs) keep it on
// the screen; 9 pairs need sections 2 to 10, which is all ManagementTexts
// has.
constexpr std::uint16_t kSectionsKept = kManagementSections;
constexpr std::uint16_t kMenuLinesKept = 18;
constexpr std::uint16_t kSectionLinesKept = kManagementSectionLines;
constexpr u16 kMenuTop = 5;
constexpr u16 MenuBottom(std::uint16_t menuLines) { return static_cast<u16>(kMenuTop + 1 + menuLines); }
static_assert(MenuBottom(kMenuLinesKept) == kRows - 1);
static_assert(kMenuLinesKept / 2 + 1 == kSectionsKept);
static_assert(kMenuLinesKept < kManagementTableSize);

// The view: text lines on rows 4 to 15 of the main window (screen rows 10 to
// 21, columns 2 to 77), below the heading box of rows 0 to 3.
constexpr std::uint16_t kViewLines = 12;
constexpr u16 kTextRow = 4;
constexpr Rect kTextArea{10, 2, 21, 77};
static_assert(kTextArea.bottom - kTextArea.top + 1 == kViewLines);
constexpr u16 kMarksRow = 2;
constexpr u16 kUpMarkCol = 9;
constexpr u16 kDownMarkCol = 11;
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

// Fills the tables from the incident's block. They are emptied first, so
// that after a missing file they offer nothing (an empty menu) rather than
// another incident's block, and sections the file does not have count 0.
// A block beyond the tables' limits is cut to them; the reading positions
// still follow the counts the file gives, so what is kept is what the file
// holds there.
void ReadManagement(Ui& ui, std::uint16_t incident, ManagementCounts& counts, ManagementMenu& menu,
                    ManagementTexts& texts) {
  counts.fill(0);
  for (Line76& line : menu) ClearField(line);

  std::uint32_t block = 0;
  const bool located = ReadIndexOffset(ui, lay::kIndex, incident, block);
  RecordFile f;
  if (!f.OpenRecordFile(ui.platform, lay::kIndex.dataName)) {
    ShowFileNotFound(ui, lay::kIndex.dataName);
    return;
  }
  if (!located) {
    f.CloseRecordFile();
    return;
  }

  ui.status.ShowStatusLine();
  std::uint16_t sections = 0;
  f.SetFilePos(block + lay::kSectionCount.offset);
  f.ReadNumber(sections, lay::kSectionCount.width);
  const std::uint16_t keptSections = std::min(sections, kSectionsKept);

  std::array<std::uint16_t, kSectionsKept + 1> stored{};  // line counts as the file gives them
  for (std::uint16_t i = 1; i <= keptSections; ++i) {
    f.SetFilePos(block + lay::CountAt(i));
    f.ReadNumber(stored[i], lay::kCountWidth);
    counts[i] = std::min(stored[i], i == 1 ? kMenuLinesKept : kSectionLinesKept);
  }

  std::uint32_t sectionAt = block + lay::LinesAt(sections);
  for (std::uint16_t i = 1; i <= keptSections; ++i) {
    for (std::uint16_t j = 1; j <= counts[i]; ++j) {
      f.SetFilePos(sectionAt + lay::kLineStride * (j - 1u));
      Line76& line = i == 1 ? menu[j] : *texts[i][j];
      ClearField(line);
      f.ReadField(line);
      if (i == 1) TrimRight(line);
      ui.status.ShowStatusLine();
    }
    sectionAt += lay::kLineStride * stored[i];
  }
  f.CloseRecordFile();
}

class ManagementScreen {
 public:
  ManagementScreen(Ui& ui, const ManagementCounts& counts, const ManagementMenu& menu, const ManagementTexts& texts)
      : ui_(ui),
        counts_(counts),
        menu_(menu),
        texts_(texts),
        menuLines_(std::min(counts[1], kMenuLinesKept)),
        menuBottom_(MenuBottom(menuLines_)) {}

  void Run() {
    ui_.status.ShowStatusLine();
    mainWindow_ = ui_.windows.OpenWindow(5, 0, 24, 79, true, EscTitle("Suggested management"));
    OpenMenuWindows();
    for (;;) {
      ui_.status.ShowStatusLine();
      if (marksPending_) DrawMarks();
      if (!ui_.keyboard.KeyPressed()) continue;
      switch (ui_.keyboard.ReadKey()) {
        case KeyUp:
          if (!viewing_) {
            if (currentLine_ > 1) MoveHighlight(-1);
          } else if (view_.Up(ui_.screen, std::bind_front(&ManagementScreen::PutLine, this))) {
            marksPending_ = true;
          }
          break;
        case KeyDown:
          if (!viewing_) {
            if (currentLine_ < LastLine()) MoveHighlight(+1);
          } else if (view_.Down(ui_.screen, std::bind_front(&ManagementScreen::PutLine, this))) {
            marksPending_ = true;
          }
          break;
        case KeyEnter:
          if (!viewing_ && menuLines_ > 0) ShowSection();
          break;
        case KeyEsc:
          if (viewing_) {
            BackToMenu();
          } else {
            ui_.windows.RemoveWindow(menuWindow_);
            ui_.windows.RemoveWindow(helpWindow_);
            ui_.windows.RemoveWindow(mainWindow_);
            return;
          }
          break;
        default:
          break;
      }
    }
  }

 private:
  // The highlight moves down only while it is below this line; signed, so
  // that an empty menu gives -1 and the highlight stays put.
  int LastLine() const { return menuLines_ - 1; }
  // The reader keeps the counts within the tables; the screen holds to the
  // same limits whatever the tables say.
  std::uint16_t SectionLength() const { return std::min(counts_[currentSection_], kSectionLinesKept); }
  const Line76& SectionLine(std::uint16_t k) const { return *texts_[currentSection_][k]; }
  void PutLine(std::uint16_t k, u16 row) { ui_.screen.PutString(SectionLine(k), row, 1, kAttrNormal); }

  void Highlight(std::uint8_t attr) {
    if (menuLines_ > 0) ui_.screen.PutString(menu_[currentLine_], menuRow_, 2, attr);
  }

  void OpenMenuWindows() {
    helpWindow_ = ui_.windows.OpenWindow(22, 5, 24, 74, true, "");
    ui_.screen.PutString(kHelpText, 0, 3, kAttrNormal);
    menuWindow_ = ui_.windows.OpenWindow(kMenuTop, 5, menuBottom_, 74, true, MenuTitle());
    ShowMenuColumns(ui_, menuLines_, menu_);
    Highlight(kAttrSelected);
  }

  void MoveHighlight(int pairs) {
    Highlight(kAttrNormal);
    currentLine_ = static_cast<std::uint16_t>(currentLine_ + 2 * pairs);
    menuRow_ = static_cast<u16>(menuRow_ + 2 * pairs);
    currentSection_ = static_cast<std::uint16_t>(currentSection_ + pairs);
    Highlight(kAttrSelected);
  }

  void ShowSection() {
    viewing_ = true;
    ui_.windows.RemoveWindow(menuWindow_);
    ui_.windows.RemoveWindow(helpWindow_);
    HeadingEffect(ui_, menu_[currentLine_], menuBottom_);
    view_ = ScrollView(kTextArea, kTextRow, 1, SectionLength());
    if (SectionLength() > kViewLines) {
      marksPending_ = true;
      ui_.screen.PutString(kScrollHint, 17, 30, kAttrNormal);
    }
    view_.Fill([&](std::uint16_t k, u16 row) {
      PutLine(k, row);
      ui_.status.ShowStatusLine();
    });
  }

  void DrawMarks() {
    DrawScrollMarks(ui_, kMarksRow, kUpMarkCol, kDownMarkCol, view_.MoreAbove(), view_.MoreBelow());
    marksPending_ = false;
  }

  void BackToMenu() {
    viewing_ = false;
    marksPending_ = false;
    ui_.screen.SetWindowCursor(0, 0);
    ui_.screen.ClearEow();
    OpenMenuWindows();
  }

  Ui& ui_;
  const ManagementCounts& counts_;
  const ManagementMenu& menu_;
  const ManagementTexts& texts_;
  const std::uint16_t menuLines_;
  const u16 menuBottom_;

  std::uint16_t currentLine_ = 1;     // index in the menu of the highlighted measure: 1, 3, 5, ...
  u16 menuRow_ = 0;                   // its window row
  std::uint16_t currentSection_ = 2;  // the text section of the highlighted pair
  bool viewing_ = false;
  ScrollView view_;  // the text of the section shown
  bool marksPending_ = false;
  Window mainWindow_, helpWindow_, menuWindow_;
};

}  // namespace

void ShowMenuColumns(Ui& ui, std::uint16_t count, const ManagementMenu& menu) {
  count = std::min<std::uint16_t>(count, kManagementTableSize - 1);
  ui.status.ShowStatusLine();
  for (std::uint16_t line = 1; line <= count; line += 2) {
    ui.screen.PutString(menu[line], static_cast<u16>(line - 1), 2, kAttrNormal);
  }
  ui.status.ShowStatusLine();
  for (std::uint16_t line = 2; line <= count; line += 2) {
    ui.screen.PutString(menu[line], static_cast<u16>(line - 2), 40, kAttrNormal);
  }
  ui.status.ShowStatusLine();
}

void ManagementTopic(Ui& ui, std::uint16_t incident, bool firstCall, ManagementCounts& counts, ManagementMenu& menu,
                     ManagementTexts& texts) {
  if (firstCall) {
    ui.status.ShowStatusLine();
    ReadManagement(ui, incident, counts, menu, texts);
  }
  ManagementScreen(ui, counts, menu, texts).Run();
}

}  // namespace misadose
