// The soak: the whole program, start-up to shutdown, run headless on a data
// set held in memory, under a long stream of random keys (and pauses, while
// the clock moves on), checking as it goes:
//
// - after every topic call: the topic removed every window it opened, left
//   the screen below the status line as it found it, and allocated no line
//   block (the non-English topic allocates its abstracts on its first call,
//   at most a table's worth);
// - whenever the main menu waits for a key: the window stack holds the
//   background, the title bar and the main menu's three windows and nothing
//   else, the menu highlights exactly one of its lines, the screen below
//   the status line is a fresh main menu's at that line, and the line heap
//   holds what the program allocated and nothing more;
// - whenever Find waits: only the background and the title bar under it;
// - after the key help (F1) has gone: the screen and the window stack as
//   they were when F1 was pressed;
// - after each run of the program: exit code 0, no window, the screen
//   cleared, the line heap empty;
// - at every key poll: the screen shows no line block a topic never
//   filled (the soak fills them with a marker byte first, as a heap might
//   hand them out holding anything);
// - nothing waits without end: the program takes the keys it polls for, and
//   no wait moves the clock by hours.
//
// The keys (and clicks and turns of the wheel, anywhere on the screen, and
// Alt chords and Ctrl-\ as a terminal sends them, read by the terminal
// side's key decoder) are drawn by a seeded generator, weighted by the screen the program shows so
// that every screen is reached, Find too, where it mostly types; a seed
// gives the same run again. When the keys are spent the program is led out with ESC. Sanitizer
// reports and leaks are the sanitizer build's to catch.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/ui.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "soak/damage.h"
#include "soak/screens.h"
#include "topics/topics.h"

namespace misadose::soak {

struct SoakOptions {
  std::uint64_t seed = 1;
  std::uint64_t keys = 100'000;
  bool damaged = false;    // a damaged copy of the data set instead of the set itself
  bool loseAFile = false;  // and one of its files missing besides
  // The topic screens the program calls, over the run's console, data
  // files and line heap: its own unless a test gives others.
  std::function<std::unique_ptr<TopicScreens>(Ui&, const DataFiles&, BlockHeap&)> topics;
};

struct SoakReport {
  std::string failure;  // the first check that failed, with the screen; empty if none did
  std::vector<std::string> damage;
  std::uint64_t keys = 0;
  std::uint64_t pauses = 0;
  std::uint64_t programRuns = 0;
  std::uint64_t mainMenuChecks = 0;
  std::uint64_t topicChecks = 0;
  std::uint64_t findChecks = 0;  // waits of the Find window checked
  std::uint64_t notices = 0;                         // file-not-found notices shown
  std::uint64_t clockMs = 0;                         // how far the clock moved
  std::array<std::uint64_t, kScreenCount> keysOn{};  // keys taken on each screen
  bool ok() const { return failure.empty(); }
  // Screens that took a key, or for the title screen and the notice, showed.
  bool Reached(ScreenId s) const;
};

SoakReport RunSoak(const FileSet& dataSet, const SoakOptions& options);

// The nine data files of a folder; on failure, none, and `error` names the
// file that could not be read.
std::optional<FileSet> ReadDataFolder(const std::string& folder, std::string& error);

}  // namespace misadose::soak
