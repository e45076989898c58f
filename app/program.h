// The program from start-up to shutdown.
#pragma once

#include <string>
#include <string_view>

#include "console/display.h"
#include "console/input_source.h"
#include "console/ui.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "topics/topics.h"

namespace misadose {

// The permanent background: a full-screen window with rows 1 to 23 shaded.
void DrawBackground(Ui& ui);
// The framed title bar at rows 1 to 3, columns 0 to 35.
void DrawTitleBar(Ui& ui);

// Runs start-up, the front matter, the menus and topics, and shutdown;
// returns the exit code. The topics' line blocks come from `heap`; Find
// looks through the data files `files` holds (none: the menu's names alone).
// What the main menu's row 24 says when any of the data files is damaged
// (records/file_judgement.h), which the program judges whole at its start.
inline constexpr std::string_view kDamagedDataNote = "Data files damaged: run misadose-data check";
// The note when the files `files` opens are damaged, else nothing.
std::string DamagedDataNote(const DataFiles& files);

int RunProgram(Ui& ui, BlockHeap& heap, TopicScreens& topics, const DataFiles* files = nullptr);

// The program as a presenter runs it: on its display and input, with the
// data files of the folder `dataFolder`. Returns the exit code.
int RunInteractive(Display& display, InputSource& input, const std::string& dataFolder);
// The same with the data files `files` holds (the browser edition's, in
// memory).
int RunInteractive(Display& display, InputSource& input, const DataFiles& files);

}  // namespace misadose
