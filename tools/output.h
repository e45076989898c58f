// What the data tool writes goes to a terminal and to files: control
// characters from its input are never passed to the terminal raw, every
// failure names the system's reason, and a write that fails is known.
#pragma once

#include <string>
#include <string_view>

#include "text/printable.h"

namespace misadose::data {

// Printable and PrintableLines (text/printable.h): control characters
// written as escapes.
using misadose::Printable;
using misadose::PrintableLines;

// The system's words for an error number ("No space left on device").
std::string Reason(int error);

// Writes the whole of `text` to `fd`, through short writes and
// interruptions. Returns 0, or the error number of the write that failed.
int WriteAll(int fd, std::string_view text);

}  // namespace misadose::data
