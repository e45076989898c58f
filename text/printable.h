// Text from outside the program (a path, an argument, a line of a source)
// made safe to write to a terminal: no control character reaches it raw.
// Both programs pass every message through it.
#pragma once

#include <string>
#include <string_view>

namespace misadose {

// The text with every control character (C0, DEL and the C1 controls) and
// every byte that is not part of a UTF-8 character written as an escape:
// "\x1b", "\x7f", "\u009b", "\xff". Everything else stands as it is.
std::string Printable(std::string_view text);
// The same for lines that each end in a line feed: the line feeds stay.
std::string PrintableLines(std::string_view text);

}  // namespace misadose
