// What the data tool writes goes to a terminal and to files: control
// characters from its input are never passed to the terminal raw, every
// failure names the system's reason, and a write that fails is known.
#pragma once

#include <string>
#include <string_view>

namespace misadose::data {

// The text with every control character (C0, DEL and the C1 controls) and
// every byte that is not part of a UTF-8 character written as an escape:
// "\x1b", "\x7f", "\u009b", "\xff". Everything else stands as it is.
std::string Printable(std::string_view text);
// The same for lines that each end in a line feed: the line feeds stay.
std::string PrintableLines(std::string_view text);

// The system's words for an error number ("No space left on device").
std::string Reason(int error);

// Writes the whole of `text` to `fd`, through short writes and
// interruptions. Returns 0, or the error number of the write that failed.
int WriteAll(int fd, std::string_view text);

}  // namespace misadose::data
