#include "app/program.h"

#include "app/main_loop.h"
#include "frontmatter/intro_pages.h"
#include "frontmatter/title_screen.h"
#include "text/codepage437.h"

namespace misadose {

void AllocateLineBlocks(BlockHeap& heap, ShellBuffers& b) {
  for (std::size_t i = 1; i <= kToxLineCount; ++i) b.toxLines[i] = heap.Allocate<TextLine>();
  for (std::size_t i = 1; i <= kTherapyLineCount; ++i) b.therapyLines[i] = heap.Allocate<TextLine>();
  for (std::size_t i = 1; i <= kManagementSections; ++i) {
    for (std::size_t j = 1; j <= kManagementSectionLines; ++j) b.managementTexts[i][j] = heap.Allocate<Line76>();
  }
}

void FreeLineBlocks(BlockHeap& heap, ShellBuffers& b) {
  for (std::size_t i = 1; i <= kToxLineCount; ++i) heap.Free(b.toxLines[i]);
  for (std::size_t i = 1; i <= kTherapyLineCount; ++i) heap.Free(b.therapyLines[i]);
  for (std::size_t i = 1; i <= kManagementSections; ++i) {
    for (std::size_t j = 1; j <= kManagementSectionLines; ++j) heap.Free(b.managementTexts[i][j]);
  }
}

void DrawBackground(Ui& ui) {
  ui.windows.OpenWindow(0, 0, 24, 79, false, "");
  Chars<80> shade{};
  shade.fill("▒"_cp.bytes[0]);
  for (u16 row = 1; row <= 23; ++row) ui.screen.PutString(shade, row, 0, kAttrNormal);
}

void DrawTitleBar(Ui& ui) {
  ui.windows.OpenWindow(1, 0, 3, 35, true, "");
  ui.screen.PutString("Antineoplastic medication errors", 0, 1, kAttrNormal);
}

int RunProgram(Ui& ui, TopicScreens& topics) {
  ShellBuffers buffers;
  ui.keyboard.EnableBreak();
  ui.platform.SetCursor(kRows, 0);  // the cursor is never shown
  ShowTitleScreen(ui);
  AllocateLineBlocks(ui.heap, buffers);
  ui.keyboard.ConsoleWrite('\f');
  DrawBackground(ui);
  ShowIntroPages(ui);
  DrawTitleBar(ui);
  MainLoop(ui, topics, buffers.therapyLines, buffers.toxLines, buffers.managementTexts, buffers.referenceLines,
           buffers.nonEnglishCitations, buffers.abstractLines, buffers.nonEnglishIntro);
  ui.windows.CloseWindow();
  ui.windows.CloseWindow();
  ui.keyboard.ConsoleWrite('\f');
  FreeLineBlocks(ui.heap, buffers);
  return 0;
}

}  // namespace misadose
