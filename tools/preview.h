// A live preview of a source on the screens: the source is built into a
// private temporary folder, the program is started on that folder in the
// same terminal, and every save of the source rebuilds the folder whole,
// as `build` replaces a set, so that the program's next visit that reads
// shows the edit. A save with errors keeps the last good set. The tool
// writes nothing to the terminal while the program has it: each build's
// messages go to a log file, and the outcome of the last one to the
// terminal's title. The folder is removed however the preview ends; the
// folder of a preview killed outright is removed by the next one.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace misadose::data {

// What one build of the source gave.
struct PreviewBuild {
  bool built = false;
  // The source has no errors: a build that failed could not write the set.
  bool sourceBuilds = false;
  // Its messages: the source's errors ("FILE:LINE: ..."), or what went
  // wrong writing the set, or notes of the build.
  std::vector<std::string> messages;
};

struct PreviewOptions {
  std::string source;   // the source file, as the user named it
  std::string program;  // the program to start
  // The log file; empty: a new one in the temporary files' folder, removed
  // at the end when no build failed.
  std::string log;
  // Builds the source into `folder`, replacing the set there whole.
  std::function<PreviewBuild(const std::string& folder)> build;
  // A message for the user before the program starts or after it ended.
  std::function<void(const std::string& message)> say;
};

// Runs the preview until the program ends. Returns the program's exit
// status; a program ended by a signal ends the tool by the same signal,
// after the folder is removed, and so does every signal that would end the
// tool (SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, SIGPIPE ...), which is
// passed on to the program first. A program that ends without handing the
// terminal back (SIGKILL) gets it handed back by the tool: the modes it
// found, the normal screen, the cursor shown. A program stopped by job
// control (Ctrl-Z) stops the tool too, so that the shell takes the
// terminal back; one stopped alone (SIGSTOP) is waited for. 1 when the
// first build fails or the program cannot be started.
int RunPreview(const PreviewOptions& options);

// The line of a save that failed, as the program's bottom row shows it: 80
// columns at most of code page 437, the file (by its name alone), the line
// and the first of `messages`, and the time of the set the screens show
// ("data.toml:12: ...; showing the set built at 10:42:07"). The message is
// cut, with "...", to leave room for the time; characters the code page
// lacks, and control characters, show as '?'.
std::string FailedSaveLine(const std::string& source, const std::vector<std::string>& messages,
                           const std::string& shownSince);

// The program beside the running tool (the two are installed together),
// or "misadose" to be found on the PATH.
std::string ProgramBesideTool();

}  // namespace misadose::data
