// A file written whole or not at all: for the report's -o FILE, so that a
// report that is interrupted or cannot be written leaves no file, or the
// file as it was, and never part of a document.
#pragma once

#include <string>
#include <string_view>

namespace misadose {

// Writes `bytes` to a new file beside `path` (".NAME.XXXXXX" in its
// folder), syncs it to disk, renames it onto `path` and syncs the folder.
// An existing file keeps its permissions; a new one gets 0666 less the
// umask. A symbolic link is followed: the file it names is replaced. A path
// that names something else than a regular file (a device such as
// /dev/null, a pipe) is written directly. On a failure the new file is
// removed and `error` says what went wrong ("PATH: reason").
//
// While the file is being written, a signal that would end the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1,
// SIGUSR2) first removes the new file, then ends it as it would have.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace misadose
