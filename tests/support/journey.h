// Walking through the program's screens in the pty harness: choosing from
// its menus the way a user does, and waiting for what each screen shows,
// against the sample data set as its source describes it.
//
// Every wait polls the emulated screen until its deadline; a wait that
// fails gives back the screen as it stood.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tools/data_set.h"

namespace misadose::testing {

inline constexpr milliseconds kScreenWait{5000};

// The usage lines the program's help starts with, as a user reads them.
inline constexpr std::string_view kUsage =
    "Usage: misadose [-d DIR | --data DIR] [--no-mouse] [--record FILE]\n"
    "       misadose --report INCIDENT [-f text|markdown|html] [-o FILE] [-d DIR]\n"
    "       misadose -h | --help | --version | --incidents\n";
// The pointer to --help that ends every usage error, alone after the
// message: no usage lines between them.
inline constexpr std::string_view kTryHelp = "Try 'misadose --help' for more information.\n";
inline const std::string kUsageErrorEnd = std::string(kTryHelp);

// The folder the sample data set is built into, and that data set as read
// from its source.
std::string SampleDataDir();
const data::DataSet& SampleData();

// The cells UTF-8 text takes on the screen: one a code point.
int CellCount(std::string_view utf8);
// Code page 437 text as `width` screen cells: cut, or filled with blanks.
std::string Cells(std::string_view cp437, std::size_t width);
// Without leading and trailing blanks.
std::string Trimmed(std::string_view text);
// True if the text holds anything but blanks.
bool HasText(std::string_view text);

// Waits until `pred` holds; `what` names it in the failure.
::testing::AssertionResult Shows(PtyTerminal& t, const std::function<bool(const PtyTerminal&)>& pred,
                                 std::string_view what);
// Waits until `text` (UTF-8) stands at row, col.
::testing::AssertionResult ShowsAt(PtyTerminal& t, int row, int col, std::string_view text);
// Waits until the cells from row, col on have the attributes `attrs`, one
// letter a cell as Attrs (screens.h) gives them.
::testing::AssertionResult ShowsAttrs(PtyTerminal& t, int row, int col, std::string_view attrs);
// Waits until the rows from `row` on show `lines` (code page 437), each as
// `width` cells from `col`.
::testing::AssertionResult ShowsLines(PtyTerminal& t, int row, int col, int width,
                                      const std::vector<std::string>& lines);

// In a menu whose lines stand at column `col` of rows `top` to `bottom`:
// moves the highlight to the line reading `text` with the cursor keys,
// waits until it stands there, and presses Enter.
::testing::AssertionResult Choose(PtyTerminal& t, std::string_view text, int col, int top, int bottom);
// From the main menu to the topic menu of an incident: the class or drug,
// then the kind of incident. Waits for the topic menu.
::testing::AssertionResult ChooseIncident(PtyTerminal& t, std::string_view drug, std::string_view kind);
// In the topic menu: one of the six topics.
::testing::AssertionResult ChooseTopic(PtyTerminal& t, std::string_view topic);

// The topic menu is up: its window, and the incident title in the centred
// box above it, bright.
bool ShowsTopicMenu(const PtyTerminal& t, std::string_view title);
// The incident title in its box at the top right, beside the title bar.
bool ShowsTitleTopRight(const PtyTerminal& t, std::string_view title);

// At the end of a list that scrolls over rows `top` to `bottom`: a further
// Down changes nothing. Shown by sending Down then Up: the Up must move the
// list one line back from where it stood, which it would not do had the
// Down moved it on. Leaves the list one line back.
::testing::AssertionResult DownChangesNothing(PtyTerminal& t, int top, int bottom, int col, int width);

}  // namespace misadose::testing
