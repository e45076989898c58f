// The program from start-up to shutdown.
#pragma once

#include "app/topic_screens.h"
#include "console/ui.h"
#include "topics/buffers.h"

namespace misadose {

// The line buffers the shell lends to the topics: the heap blocks are
// allocated at start-up and freed at shutdown, the rest is held in place.
struct ShellBuffers {
  TherapyLines therapyLines{};
  ToxLines toxLines{};
  ManagementTexts managementTexts{};
  ReferenceLines referenceLines{};
  NonEnglishCitations nonEnglishCitations{};
  AbstractLines abstractLines{};
  NonEnglishIntro nonEnglishIntro{};
};

void AllocateLineBlocks(BlockHeap& heap, ShellBuffers& b);
void FreeLineBlocks(BlockHeap& heap, ShellBuffers& b);

// The permanent background: a full-screen window with rows 1 to 23 shaded.
void DrawBackground(Ui& ui);
// The framed title bar at rows 1 to 3, columns 0 to 35.
void DrawTitleBar(Ui& ui);

// Runs start-up, the front matter, the menus and topics, and shutdown;
// returns the exit code.
int RunProgram(Ui& ui, TopicScreens& topics);

}  // namespace misadose
