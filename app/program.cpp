/*
 * Carries a run from a bare display and input to an exit code. The folder overload of
 * RunInteractive wraps its path in DirectoryFiles and passes that to the other, which builds the
 * Ui, heap and topics that RunProgram borrows by reference. RunProgram shows the title, opens the
 * background and title bar windows around MainLoop, and closes them again.
 */
#include "app/program.h"

#include "app/main_loop.h"
#include "frontmatter/status_line.h"
#include "frontmatter/intro_pages.h"
#include "frontmatter/title_screen.h"
#include "records/file_judgement.h"
#include "records/shelf.h"
#include "text/codepage437.h"

namespace misadose {

namespace {
constexpr Rect kBackground{0, 0, kRows - 1, kCols - 1};
constexpr Rect kTitleBar{1, 0, 3, 35};
constexpr int kFirstShadedRow = 1, kLastShadedRow = 23;
}  // namespace

void DrawBackground(Ui& ui) {
  ui.windows.OpenWindow(kBackground, false);
  Chars<kCols> shade{};
  shade.fill("▒"_cp.bytes[0]);
  for (int row = kFirstShadedRow; row <= kLastShadedRow; ++row) ui.screen.PutString(shade, row, 0, kAttrNormal);
}

void DrawTitleBar(Ui& ui) {
  ui.windows.OpenWindow(kTitleBar, true);
  ui.screen.PutString("Antineoplastic medication errors", 0, 1, kAttrNormal);
}

std::string DamagedDataNote(const DataFiles& files) {
  return data::DamageInFolder(files).empty() ? std::string() : std::string(kDamagedDataNote);
}

int RunProgram(Ui& ui, BlockHeap& heap, TopicScreens& topics, const DataFiles* files) {
  ui.keyboard.EnableBreak();
  ui.display.SetCursor(kRows, 0);  // the cursor is never shown
  ShowTitleScreen(ui);
  {
    TopicShelf shelf;
    // Declared after the shelf, so it is destroyed first, while the shelf it was given still
    // exists.
    LineBlocks blocks(heap, shelf);
    ui.keyboard.ConsoleWrite('\f');
    DrawBackground(ui);
    ShowIntroPages(ui);
    DrawTitleBar(ui);
    MainLoop(ui, topics, shelf, files, files != nullptr ? DamagedDataNote(*files) : std::string());
    // Balances the two OpenWindow calls of DrawTitleBar and DrawBackground, so MainLoop must
    // return with its own windows closed.
    ui.windows.CloseWindow();
    ui.windows.CloseWindow();
    ui.keyboard.ConsoleWrite('\f');
  }
  return 0;
}

int RunInteractive(Display& display, InputSource& input, const std::string& dataFolder) {
  const DirectoryFiles files(dataFolder);
  return RunInteractive(display, input, files);
}

int RunInteractive(Display& display, InputSource& input, const DataFiles& files) {
  Ui ui(display, input);
  StatusLine status(ui);
  BlockHeap heap;
  ProgramTopics topics(ui, files, heap);
  return RunProgram(ui, heap, topics, &files);
}

}  // namespace misadose
