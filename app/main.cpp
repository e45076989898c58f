// misadose: a reference for mishaps with anticancer drugs in children.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/topic_screens.h"
#include "console/terminal_platform.h"

namespace {

constexpr const char* kUsage =
    "Usage: misadose [--help | --version]\n"
    "\n"
    "A keyboard-driven reference for mishaps with anticancer drugs given to a\n"
    "child. Run it without arguments in a terminal of at least 80x25, in the\n"
    "folder that holds the data files (cases.cdf, tox.cdx, tox.cdf, therapy.cdx,\n"
    "therapy.cdf, manage.cdx, manage.cdf, sortref.cdf, nonrefs.cdf).\n"
    "\n"
    "Keys: cursor up and down move, Enter chooses, ESC goes back; ESC in the\n"
    "main menu ends the program. Ctrl-C ends it at once (exit code 6).\n"
    "\n"
    "Environment: TERM names the terminal. NO_COLOR, when set and not empty,\n"
    "draws without colours, as on a monochrome terminal (the selection bar\n"
    "reversed, bright text bold).\n";

void OutOfMemory() {
  misadose::TerminalPlatform::EmergencyRestore();
  static constexpr char kMessage[] = "misadose: out of memory\n";
  ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  ::_exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::string_view arg = argv[1];
    if (argc == 2 && arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && arg == "--version") {
      std::printf("misadose %s\n", MISADOSE_VERSION);
      return 0;
    }
    // Name the argument that is wrong: after a good option, the one after it.
    bool goodOption = arg == "--help" || arg == "--version";
    const char* wrong = goodOption ? argv[2] : argv[1];
    std::fprintf(stderr, "misadose: unexpected argument '%s'\nUsage: misadose [--help | --version]\n", wrong);
    return 2;
  }
  std::set_new_handler(OutOfMemory);
  std::string error;
  auto platform = misadose::TerminalPlatform::Start(error);
  if (!platform) {
    std::fprintf(stderr, "misadose: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  {
    misadose::Ui ui(*platform);
    misadose::ProgramTopics topics(ui);
    code = misadose::RunProgram(ui, topics);
  }
  platform->Stop();
  return code;
}
