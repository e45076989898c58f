#include "app/command_line.h"

#include <string_view>

namespace misadose {

const char* const kUsage =
    "Usage: misadose [-d DIR | --data DIR] [--no-mouse]\n"
    "       misadose -h | --help | --version\n";

namespace {

CommandLine UsageError(std::string error) {
  CommandLine c;
  c.action = CommandLine::Action::kUsageError;
  c.error = std::move(error);
  return c;
}

CommandLine Unexpected(std::string_view arg) { return UsageError("unexpected argument '" + std::string(arg) + "'"); }

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> args) {
  CommandLine c;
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
  return c;
}

}  // namespace misadose
