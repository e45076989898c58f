// The program's command line: what it asks for, or what is wrong with it.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace misadose {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::optional<std::string> dataFolder;  // -d / --data
  bool mouse = true;                      // --no-mouse turns it off
  std::string error;                      // kUsageError: one line, without the program's name
};

// The two lines of usage, each ending in a line feed.
extern const char* const kUsage;

// `args` without the program's name. -h/--help and --version stand alone;
// -d DIR, -dDIR, --data DIR and --data=DIR name the data folder, once;
// --no-mouse may stand beside it. An error names the first argument that
// does not fit.
CommandLine ParseCommandLine(std::span<const char* const> args);

}  // namespace misadose
