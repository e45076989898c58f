// The browser edition's folder for another data set: the page's data slot
// (misadose-data.js) written for the set, its service worker given a
// version of its own, and the short checksum the page shows for the set.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace misadose::data {

// The data files by name (those of the nine that the set has).
using NamedFiles = std::map<std::string, std::string, std::less<>>;

// CRC-32 (the polynomial of zlib and PNG) of `bytes`, continuing `crc`.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

// The set's checksum as the page computes it: CRC-32 over each file's
// name, a 0 byte and its bytes, in the order of the nine names; 8 hex
// digits.
std::string DataSetChecksum(const NamedFiles& files);

// The slot: a script that sets self.misadoseData to the set's name, date
// (YYYY-MM-DD) and files (each name with its bytes in base64), in the
// order of the nine names.
std::string DataSlot(std::string_view name, std::string_view date, const NamedFiles& files);

// The service worker `worker` (the installed page's) with its version
// line, `const VERSION = '...';` first, made its own for the set of
// `checksum`; empty when `worker` has no such line.
std::string WorkerFor(std::string_view worker, std::string_view checksum);

}  // namespace misadose::data
