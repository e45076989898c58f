// Replacing the folder of a data set whole or not at all. The new files are
// written into a new folder beside it (beside the folder a link names, when
// the target is a link), each file and the folder synced to disk, and the
// new folder swapped with the old one in one step (renameat2 with
// RENAME_EXCHANGE), after which the parent is synced and the old set
// removed. Where the file system cannot exchange two folders, the old one
// is renamed aside and the new one renamed into its place: the target is
// then missing for a moment, never a mix of two sets, and a build stopped
// between the two renames is undone by the next one.
//
// A lock (flock on ".NAME.lock" beside the target) keeps two builds into
// one folder apart: the second waits for the first. Under the lock, the
// folders a stopped build left (".NAME.tmp-*", ".NAME.old-*") are removed,
// after an old set that was renamed aside is put back where the target is
// missing.
//
// Files in the target other than the nine are carried over into the new
// folder as hard links; a folder inside it stops the build.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/file_writer.h"

namespace misadose::data {

struct WriteSteps {
  // Called before each step that changes the disk, with its name ("write
  // tox.cdf", "sync tox.cdf", "exchange", ...). Returns 0 to take the step,
  // or an error number to make it fail as if the system had given it. The
  // tests stop the build here, or fail the step.
  std::function<int(std::string_view step)> before;
  // Told, as it happens, what the user should hear of: a wait for another
  // build, what a stopped build left and this one removed.
  std::function<void(const std::string& note)> note;
};

struct WriteResult {
  enum class Target {
    kUnchanged,  // the old set, or no folder, as before
    kReplaced,   // the new set
    kMissing,    // no folder: the old set was renamed aside and could not be put back
  };
  Target target = Target::kUnchanged;
  // What went wrong, with the system's reason; empty when nothing did.
  std::string failure;
};

WriteResult WriteFolder(const std::vector<FileImage>& files, const std::filesystem::path& folder,
                        const WriteSteps& steps = {});

}  // namespace misadose::data
