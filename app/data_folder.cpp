/*
 * Chooses the folder the data files are read from and explains a failure in one line.
 * ChooseDataFolder holds the order of the folders but touches no file itself: it asks the probe it
 * is given, so the rules can be tried without a disk. ProbeDataFolder is the probe for the real
 * file system, and RunningProgramPath and CurrentFolder supply the paths that the caller puts into
 * DataFolderInputs before the choice.
 */
#include "app/data_folder.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "records/data_files.h"
#include "records/layout.h"

namespace misadose {

namespace {

// Joins the names in the order of layout::kFileNames, so the messages follow that table.
std::string FileList() {
  std::string list;
  for (std::string_view name : layout::kFileNames) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// Why a folder the user named cannot be used.
std::string NamedFolderError(const std::string& folder, std::string_view namedBy, FolderState state) {
  std::string head = "data folder \"" + folder + "\" (" + std::string(namedBy) + ") ";
  switch (state) {
    case FolderState::kNoSuchFolder: return head + "does not exist";
    case FolderState::kNotAFolder: return head + "is not a folder";
    case FolderState::kUnreadable: return head + "cannot be read";
    case FolderState::kNoDataFiles: return head + "holds none of the data files (" + FileList() + ")";
    // Not an error: the caller returns the folder before it comes here with this state.
    case FolderState::kDataFiles: break;
  }
  return {};
}

// An absolute path without "." and ".." steps and without doubled or
// trailing slashes; ".." at the root stays there. (std::filesystem would do
// it too, but brings the C++ locales into the program: 860 KB of it.)
std::string Normalised(std::string_view path) {
  // Views into `path`, whose text must live until `out` is built.
  std::vector<std::string_view> steps;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty steps come from a leading, doubled or trailing slash.
    if (step.empty() || step == ".") continue;
    // Works on the text alone, without following links: "/usr/bin/../share" drops "bin" and gives
    // "/usr/share".
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  std::string out;
  for (std::string_view step : steps) {
    out += '/';
    out += step;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

std::string InstalledDataFolder(std::string_view programPath, std::string_view relative) {
  if (programPath.empty() || programPath.front() != '/') return {};
  if (relative.starts_with('/')) return Normalised(relative);
  // For "/misadose" this is empty, and the slash added below makes it the root again.
  std::string folder(programPath.substr(0, programPath.rfind('/')));
  return Normalised(folder + "/" + std::string(relative));
}

DataFolderChoice ChooseDataFolder(const DataFolderInputs& in, const FolderProbe& probe) {
  // Returns in either case, so a folder that was named and fails ends the search.
  auto named = [&](const std::string& folder, std::string_view namedBy) {
    FolderState state = probe(folder);
    if (state == FolderState::kDataFiles) return DataFolderChoice{folder, {}};
    return DataFolderChoice{{}, NamedFolderError(folder, namedBy, state)};
  };
  if (in.option) return named(*in.option, "--data");
  if (in.environment && !in.environment->empty()) return named(*in.environment, "MISADOSE_DATA");

  // Whatever else the probe says here, even unreadable, just moves the search on.
  if (probe(in.currentFolder) == FolderState::kDataFiles) return {in.currentFolder, {}};
  const std::string installed = InstalledDataFolder(in.programPath, in.installedFromProgram);
  if (!installed.empty() && probe(installed) == FolderState::kDataFiles) return {installed, {}};

  std::string error = "no data files (" + FileList() + ") in the current folder \"" + in.currentFolder + "\"";
  error += installed.empty() ? ", and the installed data folder is unknown (where the program lies cannot be told)"
                             : " or in the installed data folder \"" + installed + "\"";
  error += "; name the folder that holds them with --data DIR or MISADOSE_DATA=DIR";
  return {{}, error};
}

FolderState ProbeDataFolder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    // ENOTDIR means that a step on the way is a file, as in "file/below", so the folder cannot
    // exist.
    return errno == ENOENT || errno == ENOTDIR ? FolderState::kNoSuchFolder : FolderState::kUnreadable;
  }
  if (!S_ISDIR(st.st_mode)) return FolderState::kNotAFolder;
  // On a folder, X_OK is the right to reach files by name; listing it is not needed, as the names
  // are known.
  if (::access(folder.c_str(), X_OK) != 0) return FolderState::kUnreadable;
  DirectoryFiles files(folder);
  for (std::string_view name : layout::kFileNames) {
    if (files.Open(name)) return FolderState::kDataFiles;
  }
  return FolderState::kNoDataFiles;
}

std::string RunningProgramPath(const char* argv0) {
  std::vector<char> buf(PATH_MAX);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminating zero and cuts a long path without an error, so a full buffer
  // counts as a failure.
  if (n > 0 && static_cast<std::size_t>(n) < buf.size() && buf[0] == '/') {
    return std::string(buf.data(), static_cast<std::size_t>(n));
  }
  // Without /proc: a program started by a path (not looked up in PATH)
  // can be found from its argv[0].
  if (argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos) {
    // realpath allocates the result, which is copied before it is freed.
    if (char* real = ::realpath(argv0, nullptr)) {
      std::string path(real);
      ::free(real);
      return path;
    }
  }
  return {};
}

std::string CurrentFolder() {
  std::vector<char> buf(PATH_MAX);
  if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
  return buf.data();
}

}  // namespace misadose
