/*
 * Gives character, field and number reads at any byte offset, on top of a file that is fetched in
 * blocks. SetFilePos only notes where to read; the fetch waits until a character is needed, so
 * moves within the loaded block cost no file access. The index functions build on this to find an
 * incident's block and open its data file.
 */
#include "records/record_file.h"

#include <algorithm>
#include <limits>

#include "text/fields.h"

namespace misadose {

RecordFile::RecordFile(const DataFiles& files, std::string_view name) : file_(files.Open(name)) {}

void RecordFile::SetFilePos(std::uint32_t offset) {
  // The test against blockStart_ must come first, because the unsigned subtraction would wrap for
  // an earlier offset.
  if (blockLoaded_ && offset >= blockStart_ && offset - blockStart_ < blockValid_) {
    next_ = offset - blockStart_;
    return;
  }
  // Outside the block in hand: the next read loads a block from here.
  blockStart_ = offset;
  blockLoaded_ = false;
  blockValid_ = 0;
  next_ = 0;
}

void RecordFile::LoadBlock() {
  // After a loaded block this moves on to the bytes that follow it, from 0 to 512 for a full first
  // block. After SetFilePos nothing is loaded, so the chosen offset stands.
  blockStart_ += static_cast<std::uint32_t>(blockLoaded_ ? blockValid_ : 0);
  blockValid_ = file_ ? file_->ReadAt(blockStart_, block_) : 0;
  blockLoaded_ = true;
  next_ = 0;
}

char RecordFile::ReadFileChar() {
  for (;;) {
    if (!blockLoaded_ || next_ >= blockValid_) {
      // An empty loaded block marks the end; further reads return at once without asking the file
      // again.
      if (blockLoaded_ && blockValid_ == 0) {
        endOfFile_ = true;
        return '\x1A';
      }
      LoadBlock();
      if (blockValid_ == 0) {
        endOfFile_ = true;
        return '\x1A';
      }
    }
    char c = block_[next_++];
    if (c == '\r') return '\x1E';
    if (c != '\n') return c;
  }
}

void RecordFile::ReadField(std::span<char> field) {
  std::size_t i = 0;
  while (i < field.size()) {
    // The loaded block's bytes up to the next line break, at once; the
    // rest (a break, the end of the block or of the file) one at a time.
    if (blockLoaded_) {
      const std::size_t n = std::min(field.size() - i, blockValid_ - std::min(next_, blockValid_));
      std::size_t k = 0;
      while (k < n && block_[next_ + k] != '\r' && block_[next_ + k] != '\n') {
        field[i + k] = block_[next_ + k];
        ++k;
      }
      next_ += k;
      i += k;
      if (i == field.size()) break;
    }
    // A carriage return takes one place in the field, a line feed none, so a field that spans a
    // line break draws on more bytes than its width.
    field[i++] = ReadFileChar();
  }
}

int RecordFile::ReadNumber(int width) {
  // Unused places stay NUL, where ParseUnsigned stops.
  Chars<5> buffer{};
  const std::size_t n = static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(buffer.size())));
  ReadField(std::span<char>(buffer.data(), n));
  return static_cast<int>(ParseUnsigned(buffer));  // at most 5 digits
}

std::uint32_t ParseUnsigned(std::span<const char> text) {
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] != '\0'; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    const auto digit = static_cast<std::uint32_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap: 429496729 followed by 5 still fits as
    // 4294967295, followed by 6 it saturates.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint32_t> ReadIndexOffset(const DataFiles& files, const layout::IndexFile& index, int incident) {
  RecordFile f(files, index.name);
  if (!f.IsOpen()) return std::nullopt;
  // Incidents count from 1; in an index with 10-byte entries, incident 3 is at 2 + 10 * 2 = 22.
  f.SetFilePos(index.EntryAt(static_cast<std::uint32_t>(incident)));
  Chars<8> field{};
  std::span<char> digits(field.data(), std::min<std::size_t>(index.offsetWidth, field.size()));
  f.ReadField(digits);
  if (index.trimTrailing) TrimRight(digits);
  return ParseUnsigned(digits);
}

IndexedBlock OpenIndexedBlock(const DataFiles& files, const layout::IndexFile& index, int incident) {
  std::optional<std::uint32_t> offset = ReadIndexOffset(files, index, incident);
  IndexedBlock b{RecordFile(files, index.dataName), std::nullopt, {}};
  if (!offset) b.missing.push_back(index.name);
  if (!b.file.IsOpen()) b.missing.push_back(index.dataName);
  if (offset && b.file.IsOpen()) b.block = offset;
  return b;
}

}  // namespace misadose
