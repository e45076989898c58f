// Which folder the data files are read from.
//
// The folders, in order: the one given on the command line (--data), the
// one named by the environment (MISADOSE_DATA), the current folder when it
// holds any of the data files, and the installed data folder, found from
// where the program itself lies so that any prefix, a staged install or a
// moved tree finds its own data. A folder the user named must hold data
// files: falling back to another one would show other data than the user
// asked for (the installed sample data are synthetic) without a word.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace misadose {

// What a folder offers as a data folder.
enum class FolderState {
  kDataFiles,    // at least one of the nine data files opens there
  kNoDataFiles,  // a folder, but none of the nine files opens there
  kNoSuchFolder,
  kNotAFolder,
  kUnreadable,  // the folder cannot be searched
};

// What the choice depends on, gathered by the caller.
struct DataFolderInputs {
  std::optional<std::string> option;       // the folder of --data
  std::optional<std::string> environment;  // MISADOSE_DATA, if set (empty counts as unset)
  std::string currentFolder = ".";         // the working folder, as messages name it
  std::string programPath;                 // absolute path of the running program; empty: unknown
  // The installed data folder, relative to the folder the program lies in.
  std::string installedFromProgram = "../share/misadose";
};

// The folder chosen, or why there is none.
struct DataFolderChoice {
  std::string folder;  // empty: none
  std::string error;   // one line, without the program's name
};

using FolderProbe = std::function<FolderState(const std::string& folder)>;

DataFolderChoice ChooseDataFolder(const DataFolderInputs& in, const FolderProbe& probe);

// The installed data folder for a program at `programPath` (absolute):
// `relative` taken from the program's folder and normalised
// ("/usr/bin/misadose", "../share/misadose" -> "/usr/share/misadose").
// Empty when the program's path is unknown.
std::string InstalledDataFolder(std::string_view programPath, std::string_view relative);

// --- The system's side ---

// What `folder` holds: whether any of the nine data files opens there as
// the program would open it.
FolderState ProbeDataFolder(const std::string& folder);

// The absolute path of the running program: /proc/self/exe, or `argv0`
// made absolute when it names the program by a path. Empty if neither
// tells.
std::string RunningProgramPath(const char* argv0);

// The working folder's absolute path, or "." if the system cannot tell.
std::string CurrentFolder();

}  // namespace misadose
