/*
 * Turns the program's arguments into one CommandLine, or into the message for the first mistake
 * met. ParseCommandLine walks the arguments once from left to right, and FindReportOption tells it
 * whether one is a report option and splits off a joined value. Options may come in either order,
 * so checks of one option against another wait until the walk is over. Mistakes return at once
 * through UsageError.
 */
#include "app/command_line.h"

#include <string_view>

namespace misadose {

const char* const kUsage =
    "Usage: misadose [-d DIR | --data DIR] [--no-mouse] [--record FILE]\n"
    "       misadose --report INCIDENT [-f text|markdown|html] [-o FILE] [-d DIR]\n"
    "       misadose -h | --help | --version | --incidents\n";

const char* const kTryHelp = "Try 'misadose --help' for more information.\n";

namespace {

// Starts from a new CommandLine, so what was read before the mistake is dropped: after "-d a
// --data b" the result has no dataFolder.
CommandLine UsageError(std::string error) {
  CommandLine c;
  c.action = CommandLine::Action::kUsageError;
  c.error = std::move(error);
  return c;
}

CommandLine Unexpected(std::string_view arg) { return UsageError("unexpected argument '" + std::string(arg) + "'"); }

// The report's options, each with the value it needs.
struct ReportOption {
  std::string_view name;  // the long form
  char shortName;         // 0: none
  std::string_view needs;
};
constexpr ReportOption kReportOptions[] = {
    {"--report", 0, "an incident"},
    {"--format", 'f', "a format"},
    {"--output", 'o', "a file"},
};

// The report option `arg` is, alone ("--format", "-f"), with "=VALUE" or
// joined to its value ("-fhtml"); `inline_` is set to the value it holds
// itself.
const ReportOption* FindReportOption(std::string_view arg, std::optional<std::string_view>& inline_,
                                     std::string_view& spelled) {
  for (const ReportOption& o : kReportOptions) {
    if (arg == o.name) {
      spelled = o.name;
      return &o;
    }
    // The size test keeps the index inside `arg`. "--format=html" has '=' at index 8 and gives
    // "html"; "--format=" gives an empty value, which is not the same as none; "--reports" has 's'
    // there and does not match.
    if (arg.starts_with(o.name) && arg.size() > o.name.size() && arg[o.name.size()] == '=') {
      spelled = o.name;
      inline_ = arg.substr(o.name.size() + 1);
      return &o;
    }
    // "-fhtml" is spelled "-f" and holds "html". No '=' is skipped here, so "-f=html" holds
    // "=html". A long option cannot match, its second character being '-'.
    if (o.shortName != 0 && arg.size() >= 2 && arg[0] == '-' && arg[1] == o.shortName) {
      spelled = arg.substr(0, 2);
      if (arg.size() > 2) inline_ = arg.substr(2);
      return &o;
    }
  }
  return nullptr;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
  CommandLine c;
  std::optional<std::string> report, format, output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // '--' ends the options. The program takes no other arguments, so any
    // after it is unexpected, whatever it looks like.
    if (arg == "--") {
      if (i + 1 < args.size()) return Unexpected(args[i + 1]);
      break;
    }
    if (arg == "-h" || arg == "--help" || arg == "--version" || arg == "--incidents") {
      if (i != 0) return Unexpected(arg);
      // A single "--" may follow, as it adds no argument: "--help --" is still help.
      if (args.size() > 1 && (args.size() > 2 || std::string_view(args[1]) != "--")) return Unexpected(args[1]);
      c.action = arg == "--version"     ? CommandLine::Action::kVersion
                 : arg == "--incidents" ? CommandLine::Action::kIncidents
                                        : CommandLine::Action::kHelp;
      return c;
    }
    if (arg == "--no-mouse") {
      c.mouse = false;
      continue;
    }
    std::string_view option;
    std::optional<std::string_view> value;
    if (arg == "--record" || arg.starts_with("--record=")) {
      if (arg == "--record") {
        // Taking the value moves `i` past it, so "--record --help" records in a file named
        // "--help".
        if (i + 1 < args.size()) value = args[++i];
      } else {
        value = arg.substr(9);
      }
      if (c.record) return UsageError("option '--record' is given twice");
      if (!value || value->empty()) return UsageError("option '--record' needs a file");
      c.record = std::string(*value);
      continue;
    }
    // The report's options: a value, given once.
    if (const ReportOption* o = FindReportOption(arg, value, option)) {
      std::optional<std::string>& into = o->name == "--report" ? report : o->name == "--format" ? format : output;
      // Only an absent value takes the next argument. In "--format= html" the value is present but
      // empty, so "html" is left alone and the option is reported as lacking its format.
      if (!value && i + 1 < args.size()) value = args[++i];
      if (into) return UsageError("option '" + std::string(o->name) + "' is given twice");
      if (!value || value->empty()) {
        std::string needs(o->needs);
        if (o->name == "--format") needs += " (" + std::string(kReportFormats) + ")";
        return UsageError("option '" + std::string(option) + "' needs " + needs);
      }
      into = std::string(*value);
      continue;
    }
    if (arg == "-d" || arg == "--data") {
      option = arg;
      if (i + 1 < args.size()) value = args[++i];
    } else if (arg.starts_with("--data=")) {
      option = "--data";
      value = arg.substr(7);
    } else if (arg.starts_with("-d") && !arg.starts_with("--")) {
      option = "-d";
      value = arg.substr(2);
    } else {
      return Unexpected(arg);
    }
    if (c.dataFolder) return UsageError("the data folder is given twice ('" + std::string(option) + "')");
    if (!value || value->empty()) return UsageError("option '" + std::string(option) + "' needs a folder");
    c.dataFolder = std::string(*value);
  }
  // Checked after the walk because "-f html --report 1" is as good as the other order.
  if (format && !report) return UsageError("option '--format' needs --report");
  if (output && !report) return UsageError("option '--output' needs --report");
  if (report && c.record) return UsageError("option '--record' records a run in the terminal, not a report");
  if (report) {
    const std::optional<ReportFormat> f = ParseReportFormat(format.value_or("text"));
    // Without --format the text parsed is "text", which is a known format, so a failure here means
    // `format` holds the user's own word.
    if (!f) return UsageError("unknown format '" + *format + "' (" + std::string(kReportFormats) + ")");
    c.action = CommandLine::Action::kReport;
    c.report = *report;
    c.format = *f;
    c.output = output;
  }
  return c;
}

}  // namespace misadose
