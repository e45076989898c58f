#include "app/command_line.h"

#include <string_view>

namespace misadose {

const char* const kUsage =
    "Usage: misadose [-d DIR | --data DIR] [--no-mouse]\n"
    "       misadose --report INCIDENT [--format text|markdown|html] [-d DIR]\n"
    "       misadose -h | --help | --version\n";

namespace {

CommandLine UsageError(std::string error) {
  CommandLine c;
  c.action = CommandLine::Action::kUsageError;
  c.error = std::move(error);
  return c;
}

CommandLine Unexpected(std::string_view arg) { return UsageError("unexpected argument '" + std::string(arg) + "'"); }

// "--report" or "--format" when `arg` is that option, alone or with
// "=VALUE"; empty otherwise.
std::string_view ReportOption(std::string_view arg) {
  for (std::string_view name : {"--report", "--format"}) {
    if (arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')) return name;
  }
  return {};
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
  CommandLine c;
  std::optional<std::string> report, format;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "-h" || arg == "--help" || arg == "--version") {
      if (i != 0) return Unexpected(arg);
      if (args.size() > 1) return Unexpected(args[1]);
      c.action = arg == "--version" ? CommandLine::Action::kVersion : CommandLine::Action::kHelp;
      return c;
    }
    if (arg == "--no-mouse") {
      c.mouse = false;
      continue;
    }
    std::string_view option;
    std::optional<std::string_view> value;
    // The report's options: a value, given once.
    if (const std::string_view name = ReportOption(arg); !name.empty()) {
      std::optional<std::string>& into = name == "--report" ? report : format;
      if (arg == name) {
        if (i + 1 < args.size()) value = args[++i];
      } else {
        value = arg.substr(name.size() + 1);
      }
      if (into) return UsageError("option '" + std::string(name) + "' is given twice");
      if (!value || value->empty()) {
        return UsageError("option '" + std::string(name) + "' needs " +
                          (name == "--report" ? "an incident" : "a format (" + std::string(kReportFormats) + ")"));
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
  if (format && !report) return UsageError("option '--format' needs --report");
  if (report) {
    const std::optional<ReportFormat> f = ParseReportFormat(format.value_or("text"));
    if (!f) return UsageError("unknown format '" + *format + "' (" + std::string(kReportFormats) + ")");
    c.action = CommandLine::Action::kReport;
    c.report = *report;
    c.format = *f;
  }
  return c;
}

}  // namespace misadose
