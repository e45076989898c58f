// misadose: a reference for mishaps with anticancer drugs in children.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/command_line.h"
#include "app/data_folder.h"
#include "app/presenter.h"
#include "app/program.h"
#include "app/report_command.h"
#include "records/data_files.h"
#include "text/printable.h"

// The installed data folder, from the folder the program is installed in
// (set by the install layout).
#ifndef MISADOSE_DATA_FROM_BIN
#define MISADOSE_DATA_FROM_BIN "../share/misadose"
#endif

namespace {

// After the usage lines; %s is where the installed data folder is here.
constexpr const char* kHelp =
    "\n"
    "A keyboard-driven reference for mishaps with anticancer drugs given to a\n"
    "child, in a terminal of at least 80x25; on one of 80x24 the top row, the\n"
    "clock's, is left out.\n"
    "\n"
    "  -d, --data DIR  read the data files from the folder DIR\n"
    "      --no-mouse  leave the mouse to the terminal (to select text)\n"
    "      --record FILE\n"
    "                  record the run in FILE as an asciicast (version 2, 80x25),\n"
    "                  which asciicast players replay\n"
    "  -h, --help      print this help and exit\n"
    "      --version   print the version and exit\n"
    "      --incidents print each incident's number and title (a tab between\n"
    "                  them), one a line, and exit: what --report takes\n"
    "      --report INCIDENT\n"
    "                  write the incident's six topics as a document to standard\n"
    "                  output, with no terminal; INCIDENT is its number (1-19),\n"
    "                  words of its title in any order (\"mustard iv\"; case and\n"
    "                  accents do not matter) or \"all\" for every incident with a\n"
    "                  table of contents\n"
    "  -f, --format text|markdown|html\n"
    "                  the report's form (text by default, in any case: HTML);\n"
    "                  html is one web page that needs nothing else, with a page\n"
    "                  per topic in print\n"
    "  -o, --output FILE\n"
    "                  write the report to FILE instead of standard output: whole,\n"
    "                  or not at all (an interrupted report leaves FILE as it was),\n"
    "                  and only where the shell's > would: another user's link in\n"
    "                  /tmp, a file the caller may not write, a loop of links are\n"
    "                  refused with the shell's reason\n"
    "      --          end the options (the program takes no other arguments)\n"
    "\n"
    "Exit status: 0 done (a report complete); 1 no data folder, no terminal, or\n"
    "a report or recording that could not be written; 2 a usage error; 3 a\n"
    "report written but with data files missing or damaged, each named on\n"
    "standard error and in the document where its topic stands; 6 Ctrl-C.\n"
    "\n"
    "Damaged data files (bytes that cannot be what the program reads: a count\n"
    "that is no number, a file cut short) are named on row 24 while a topic that\n"
    "reads them shows, with what was expected and what was found; the main\n"
    "menu's row 24 says so at the start. misadose-data check lists every finding.\n"
    "\n"
    "The data files (cases.cdf, tox.cdx, tox.cdf, therapy.cdx, therapy.cdf,\n"
    "manage.cdx, manage.cdf, sortref.cdf, nonrefs.cdf) are read from the first\n"
    "of these folders:\n"
    "  1. DIR of --data;\n"
    "  2. the folder named by the environment variable MISADOSE_DATA;\n"
    "  3. the current folder, if it holds any of the data files;\n"
    "  4. the installed data folder, " MISADOSE_DATA_FROM_BIN " from the folder of\n"
    "     the program%s.\n"
    "A folder named by 1 or 2 must hold data files. The sample data installed\n"
    "with the program are synthetic demonstration data, not clinical guidance.\n"
    "\n"
    "Keys: cursor up and down move, Enter chooses, ESC goes back; ESC in the\n"
    "main menu ends the program. PgUp and PgDn move a window's height, Home\n"
    "and End to the first or last line. / or F3 opens Find on every screen, a\n"
    "letter in the two menus too: type a drug and a route (\"vincristine it\") or\n"
    "any words, Enter opens the match. Find reads routes written out (\"by\n"
    "mouth\", \"i.v.\"), chart abbreviations (\"mtx\", \"6-MP\", \"ara-C\") and topic\n"
    "words (\"vincristine management\"); it never corrects a word of three\n"
    "letters or fewer, nor one drug's name into another's, and says when it\n"
    "puts a drug's name in. 1 to 6 in the topic menu choose a topic.\n"
    "F1 shows the keys of the screen. Text pasted is typed into Find's query;\n"
    "elsewhere it does nothing. Ctrl-C ends the program at once (exit code 6).\n"
    "\n"
    "Mouse: where the terminal reports it, the wheel scrolls the list under it\n"
    "and a click chooses a menu line or a match, or turns a page. While the\n"
    "program has the mouse, hold Shift to select text; --no-mouse leaves the\n"
    "mouse to the terminal.\n"
    "\n"
    "Environment: MISADOSE_DATA names the data folder (see above); TERM names\n"
    "the terminal. NO_COLOR, when set and not empty, draws without colours, as\n"
    "on a monochrome terminal (the selection bar reversed, bright text bold).\n"
    "More in misadose(1).\n";

// Runs as the new handler when an allocation fails. A handler that returns makes operator new try
// again, so this one must end the process. It uses write() and _exit() because the usual ways
// could need memory themselves or run exit handlers and destructors in a program that has none
// left.
void OutOfMemory() {
  misadose::RestorePresenterNow();
  // A static array needs no allocation, and the size written leaves out its closing null byte.
  static constexpr char kMessage[] = "misadose: out of memory\n";
  ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)ignored;
  ::_exit(1);
}

// Standard output written whole, or a message and exit status 1 (a full
// disk, a closed file).
int FinishOutput() {
  // A text larger than the stream's buffer is written before the flush: a
  // write that failed then left its reason in errno, which the flush (that
  // has nothing left to write) would not give again.
  const int earlier = std::ferror(stdout) != 0 ? errno : 0;
  // Cleared so that a reason left by some earlier call is not taken for the flush's own.
  errno = 0;
  // Both tests are needed: the flush can succeed with nothing left to write, while the stream's
  // error flag still remembers a write that failed before.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  // The earlier reason wins. If the disk filled up during a long text, `earlier` holds that error
  // and the flush may well have left errno at 0. With neither known, the message says only "write
  // error".
  const int error = earlier != 0 ? earlier : errno;
  std::fprintf(stderr, "misadose: cannot write to standard output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  return 1;
}

// A message of the program's own on standard error; what it quotes of the
// command line, the environment or the system is escaped.
void Say(const std::string& text) { std::fprintf(stderr, "misadose: %s\n", misadose::Printable(text).c_str()); }

}  // namespace

// Goes from what needs least to what needs most: the answers that only print, then the report's
// incidents, then the data folder, then the report or the terminal. A mistake is thus told before
// the terminal is touched. Status 2 stands for a wrong command line and 1 for a folder, terminal
// or output that fails.
int main(int argc, char** argv) {
  // A reader of the output that goes away ends the program as it ends any
  // filter: by SIGPIPE, whatever the disposition it was started with.
  ::signal(SIGPIPE, SIG_DFL);
  using Action = misadose::CommandLine::Action;
  // The program's name is left out. A process can be started with argc 0, and the count is then 0
  // instead of wrapping round to a huge size.
  const misadose::CommandLine line =
      misadose::ParseCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
  // Found before the switch because both the help text and the choice of the data folder use it.
  const std::string programPath = misadose::RunningProgramPath(argc > 0 ? argv[0] : nullptr);
  switch (line.action) {
    case Action::kHelp: {
      std::string installed = misadose::InstalledDataFolder(programPath, MISADOSE_DATA_FROM_BIN);
      std::string here = installed.empty() ? "" : " (here " + installed + ")";
      std::fputs(misadose::kUsage, stdout);
      // kHelp is a printf format with a single %s, for the folder in brackets or nothing when the
      // program's path is unknown. A percent sign added to its text must be doubled.
      std::printf(kHelp, misadose::Printable(here).c_str());
      return FinishOutput();
    }
    case Action::kVersion:
      std::printf("misadose %s\n", MISADOSE_VERSION);
      return FinishOutput();
    case Action::kIncidents:
      misadose::PrintIncidents(stdout);
      return FinishOutput();
    case Action::kUsageError:
      Say(line.error);
      std::fputs(misadose::kTryHelp, stderr);
      return 2;
    case Action::kRun:
    case Action::kReport:
      break;
  }

  // A report names its incident first: a wrong one is a usage error,
  // whatever the data folder.
  misadose::ReportChoice report;
  // For a run `report` stays as it was made and is not read again.
  if (line.action == Action::kReport) {
    report = misadose::ChooseReportIncidents(line.report);
    if (report.incidents.empty()) {
      misadose::PrintReportChoiceError(report, stderr);
      std::fputs(misadose::kTryHelp, stderr);
      return 2;
    }
  }

  misadose::DataFolderInputs inputs;
  inputs.option = line.dataFolder;
  // getenv gives null for a variable that is not set, and a string must not be made from that;
  // `environment` then stays without a value.
  if (const char* env = std::getenv("MISADOSE_DATA")) inputs.environment = env;
  inputs.currentFolder = misadose::CurrentFolder();
  inputs.programPath = programPath;
  inputs.installedFromProgram = MISADOSE_DATA_FROM_BIN;
  const misadose::DataFolderChoice data = misadose::ChooseDataFolder(inputs, misadose::ProbeDataFolder);
  // An empty folder is the sign that none was chosen, and only then is the error shown.
  if (data.folder.empty()) {
    Say(data.error);
    return 1;
  }
  // A report ends here, before the presenter is made, so it needs no terminal. Its exit status is
  // the one WriteReportTo returns.
  if (line.action == Action::kReport) {
    const misadose::DirectoryFiles files(data.folder);
    return misadose::WriteReportTo(files, report, line.format, line.output, stdout, stderr);
  }

  // Set only now, as OutOfMemory deals with the presenter, which the paths above never make.
  std::set_new_handler(OutOfMemory);
  std::string error;
  // The data tool's preview names the file of its line on the bottom row.
  const char* status = std::getenv("MISADOSE_PREVIEW_STATUS");
  // Makes the presenter for the terminal, or puts the reason into `why`. It holds `line` by
  // reference, which is sound because `line` lives until main returns.
  const auto terminal = [&line, status](std::string& why) {
    return misadose::MakePresenter({.mouse = line.mouse, .statusFile = status != nullptr ? status : ""}, why);
  };
  // With --record the maker is handed over uncalled, and MakeRecordingPresenter is given it
  // together with the file's name; without, it is called here. Both ways give a null pointer on
  // failure, with the reason in `error`.
  std::unique_ptr<misadose::Presenter> presenter =
      line.record ? misadose::MakeRecordingPresenter(*line.record, terminal, error) : terminal(error);
  if (!presenter) {
    Say(error);
    return 1;
  }
  // The display and the input belong to the presenter, so it must outlive this call.
  const int code = misadose::RunInteractive(presenter->display(), presenter->input(), data.folder);
  // Stopped before a failure is asked for and told, so that the message does not go to standard
  // error in the middle of the presenter's work.
  presenter->Stop();
  if (const std::string failure = presenter->Failure(); !failure.empty()) {
    Say(failure);
    // A failure turns a good end into status 1 but does not hide another status: a run that ended
    // with 6 still returns 6.
    return code == 0 ? 1 : code;
  }
  return code;
}
