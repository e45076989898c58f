// A file written whole or not at all: for the report's -o FILE, so that a
// report that is interrupted or cannot be written leaves no file, or the
// file as it was, and never part of a document.
#pragma once

#include <string>
#include <string_view>

namespace misadose {

// Writes `bytes` where the shell's `>` would write them, and nowhere else,
// whole or not at all: to a new file beside the target (".misadose-XXXXXX"
// in its folder), synced to disk, renamed onto the target, and the folder
// synced. An existing file keeps its permissions, its owner and its group;
// a new one gets 0666 less the umask.
//
// It refuses (with the errno the shell's open would give) what `>` refuses
// where links and files in shared folders are protected (as Debian sets
// fs.protected_symlinks, fs.protected_regular and fs.protected_fifos),
// whatever the system's settings are:
// - a symbolic link, the last name's or a folder's on the way, is followed
//   only when it is the caller's, or the folder's owner's, or stands in a
//   folder that is not sticky and world-writable (/tmp): another user's
//   link there is EACCES; links are followed to where they lead even when
//   nothing is there yet (a link a -> b -> missing c creates c), 40 on one
//   path are a loop (ELOOP);
// - an existing file the caller may not write (EACCES, EROFS), or another
//   user's file or pipe in a sticky world-writable folder (EACCES);
// - a directory (EISDIR).
// A path that names something else than a regular file (a device such as
// /dev/null, a pipe), a file of several names (hard links) and a file whose
// owner the caller cannot give a new file are written in place, truncated
// as `>` truncates them: those keep what they are, but a write that fails
// midway leaves part of the document there. On a failure the new file is
// removed and `error` says what went wrong ("PATH: reason").
//
// While the file is being written, a signal that would end the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1,
// SIGUSR2) first removes the new file, then ends it as it would have.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace misadose
