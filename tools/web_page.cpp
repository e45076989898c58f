/*
 * Builds the texts that fit the browser page to another data set: the data script, the set's
 * checksum and the worker's version. DataSetChecksum and DataSlot walk layout::kFileNames instead
 * of the map, so their output keeps that order, skips files the set lacks and ignores names
 * outside the list. Crc32 takes and returns finished sums, which lets DataSetChecksum carry one
 * sum through all its pieces.
 */
#include "tools/web_page.h"

#include <array>
#include <cstdio>

#include "records/layout.h"
#include "tools/json.h"

namespace misadose::data {

namespace {

// Entry n is what eight shifts, low bit first, make of n: 128 reaches 1 after seven, and the
// eighth gives entry 128 the polynomial itself.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63u];
  }
  // One or two bytes are left; '=' stands for each missing one, so "M" ends as "TQ==".
  if (i < bytes.size()) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kDigits[(v >> 18) & 63u];
    out += kDigits[(v >> 12) & 63u];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63u] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  // Undoes the inversion a previous call ended with; a fresh start from 0 becomes all ones.
  crc = ~crc;
  for (char b : bytes) crc = kCrcTable[(crc ^ static_cast<unsigned char>(b)) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::string DataSetChecksum(const NamedFiles& files) {
  std::uint32_t crc = 0;
  for (std::string_view name : layout::kFileNames) {
    const auto file = files.find(name);
    if (file == files.end()) continue;
    crc = Crc32(name, crc);
    // The length is given because the view would otherwise stop at the NUL and be empty.
    crc = Crc32(std::string_view("\0", 1), crc);
    crc = Crc32(file->second, crc);
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc));
  return text;
}

std::string DataSlot(std::string_view name, std::string_view date, const NamedFiles& files) {
  std::string out = "// The data set this page holds.\nself.misadoseData = {\"name\":" + JsonString(name) +
                    ",\"date\":" + JsonString(date) + ",\"files\":[";
  bool first = true;
  for (std::string_view file : layout::kFileNames) {
    const auto found = files.find(file);
    if (found == files.end()) continue;
    if (!first) out += ',';
    first = false;
    out += "[" + JsonString(file) + ",\"" + Base64(found->second) + "\"]";
  }
  out += "]};\n";
  return out;
}

std::string WorkerFor(std::string_view worker, std::string_view checksum) {
  constexpr std::string_view kStart = "const VERSION = '";
  if (!worker.starts_with(kStart)) return {};
  const std::size_t end = worker.find("';", kStart.size());
  // A quote closed on a later line does not count: the version must end on the first line.
  if (end == std::string_view::npos ||
      worker.substr(kStart.size(), end - kStart.size()).find('\n') != std::string_view::npos) {
    return {};
  }
  return std::string(worker.substr(0, end)) + "-data-" + std::string(checksum) + std::string(worker.substr(end));
}

}  // namespace misadose::data
