/*
 * Reads fixed-width fields from a data file through one block buffer and converts their digits to
 * numbers. A reader is opened, positioned with SetFilePos and then read forward; the field readers
 * all go through ReadFileChar, which calls LoadBlock when the buffer is used up. ReadIndexOffset
 * runs that whole sequence for one index entry.
 */
#include "topics/record_file.h"

#include <algorithm>
#include <limits>
#include <string>

#include "text/fields.h"

namespace misadose {

// Assigning a fresh reader first drops an earlier file along with its buffer, position and end
// flag, so reading starts at offset 0.
bool RecordFile::OpenRecordFile(Platform& platform, std::string_view name) {
  *this = RecordFile{};
  file_ = platform.OpenDataFile(name);
  return file_ != nullptr;
}

void RecordFile::CloseRecordFile() { *this = RecordFile{}; }

void RecordFile::SetFilePos(std::uint32_t offset) {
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
  // Only a loaded block is stepped over. After a seek to 700 outside the block, blockLoaded_ is
  // false and the load starts at 700 itself; a full block then puts the next one at 1212.
  blockStart_ += static_cast<std::uint32_t>(blockLoaded_ ? blockValid_ : 0);
  blockValid_ = file_ ? file_->ReadAt(blockStart_, block_) : 0;
  blockLoaded_ = true;
  next_ = 0;
}

char RecordFile::ReadFileChar() {
  for (;;) {
    if (!blockLoaded_ || next_ >= blockValid_) {
      // An empty loaded block marks the end, so further reads do not ask the file again.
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
    // A skipped line feed goes round the loop, since the next character may lie in another block.
    if (c != '\n') return c;
  }
}

void RecordFile::ReadField(std::span<char> field) {
  for (char& c : field) c = ReadFileChar();
}

// At most five characters are read, whatever the width. The zeroed buffer ends a shorter field
// with a NUL.
void RecordFile::ReadNumber(std::uint16_t& value, std::uint32_t width) {
  Chars<5> buffer{};
  width = std::min<std::uint32_t>(width, buffer.size());
  ReadField(std::span<char>(buffer.data(), width));
  StrToCard(buffer, value);
}

namespace {
template <typename T>
T ToNumber(std::span<const char> text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  T value = 0;
  for (; i < text.size() && text[i] != '\0'; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    T digit = static_cast<T>(c - '0');
    // Tests before multiplying, so nothing wraps: for 16 bits, 6553 followed by 5 gives 65535,
    // while 6553 followed by 6 exceeds (65535 - 6) / 10 = 6552 and saturates.
    if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::numeric_limits<T>::max();
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}
}  // namespace

void StrToCard(std::span<const char> text, std::uint16_t& value) { value = ToNumber<std::uint16_t>(text); }

void StrToLongCard(std::span<const char> text, std::uint32_t& value) { value = ToNumber<std::uint32_t>(text); }

void ShowFileNotFound(Ui& ui, std::string_view name) {
  std::string message = "File not found:  \"" + std::string(name) + "\"";
  // The box holds the message with a blank column each side; a name too
  // long for the screen is cut at the box's edge.
  std::size_t width = std::min<std::size_t>(message.size() + 4, kCols);
  // The cap on width must come first, because an unsigned width of 82 or more would make this
  // subtraction wrap.
  auto left = static_cast<u16>(40 - width / 2);
  Window box = ui.windows.OpenWindow(10, left, 12, static_cast<u16>(left + width - 1), true, "");
  ui.screen.PutString(message, 0, 1, kAttrBright);
  ui.status.WaitSecondsShowingTime(4);
  ui.windows.RemoveWindow(box);
}

// On false the offset is left untouched. An entry past the end of the index reads as 0x1A
// characters, which convert to 0 with a true result.
bool ReadIndexOffset(Ui& ui, const layout::IndexFile& index, std::uint16_t incident, std::uint32_t& offset) {
  RecordFile f;
  if (!f.OpenRecordFile(ui.platform, index.name)) {
    ShowFileNotFound(ui, index.name);
    return false;
  }
  f.SetFilePos(index.EntryAt(incident));
  Chars<8> field{};
  std::span<char> digits(field.data(), std::min<std::size_t>(index.offsetWidth, field.size()));
  f.ReadField(digits);
  if (index.trimTrailing) TrimRight(digits);
  StrToLongCard(digits, offset);
  f.CloseRecordFile();
  return true;
}

}  // namespace misadose
