// The program's command line: what it asks for, or what is wrong with it.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "report/report.h"

namespace misadose {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kIncidents, kUsageError, kReport };
  Action action = Action::kRun;
  std::optional<std::string> dataFolder;  // -d / --data
  std::string report;                     // kReport: the incident named by --report
  ReportFormat format = ReportFormat::kText;  // -f / --format
  std::optional<std::string> output;      // -o / --output: the report's file instead of standard output
  bool mouse = true;                      // --no-mouse turns it off
  std::optional<std::string> record;      // --record: the file the run is recorded in
  std::string error;                      // kUsageError: one line, without the program's name
};

// The lines of usage, each ending in a line feed: the start of --help.
extern const char* const kUsage;

// The line that follows the message of every usage error, as GNU programs
// end theirs.
extern const char* const kTryHelp;

// `args` without the program's name. -h/--help, --version and --incidents
// stand alone;
// -d DIR, -dDIR, --data DIR and --data=DIR name the data folder, once;
// --no-mouse turns the mouse off; --record FILE (or --record=FILE) records
// the run, once, and not with a report; --report INCIDENT, -f/--format FORMAT and
// -o/--output FILE (the long ones also with "=", the short ones also joined
// to their value) ask for a report, once each, -f and -o only with
// --report. "--" ends the options; no argument may follow it. An error
// names the first argument that does not fit.
CommandLine ParseCommandLine(std::span<const char* const> args);

}  // namespace misadose
