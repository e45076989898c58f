// Reading the data files: open by plain name, position at a computed byte
// offset, read fixed-width text and number fields through a 512-byte block
// buffer. Nothing in a file is delimited; the reader never searches.
//
// A carriage return reads as 0x1E (the end-of-line character), a line feed
// is skipped, and every character at or past the end of the file reads as
// 0x1A.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "console/ui.h"
#include "topics/layout.h"

namespace misadose {

class RecordFile {
 public:
  static constexpr std::size_t kBlockSize = 512;

  bool OpenRecordFile(Platform& platform, std::string_view name);
  void SetFilePos(std::uint32_t offset);
  char ReadFileChar();
  void ReadField(std::span<char> field);
  void ReadNumber(std::uint16_t& value, std::uint32_t width);
  void CloseRecordFile();

  bool IsOpen() const { return file_ != nullptr; }
  bool AtEnd() const { return endOfFile_; }

 private:
  void LoadBlock();

  std::unique_ptr<DataFile> file_;
  std::array<char, kBlockSize> block_{};
  std::uint32_t blockStart_ = 0;  // file offset of block_[0]
  std::size_t blockValid_ = 0;    // bytes of block_ that hold file data
  std::size_t next_ = 0;          // index in block_ of the next byte
  bool blockLoaded_ = false;
  bool endOfFile_ = false;
};

// Decimal text to a number: leading blanks skipped, then digits up to the
// end of the text or a NUL. Empty or blank text gives 0. A malformed field
// has a defined value: conversion stops at the first character that is not
// a digit, and a value too large for the type saturates at its maximum.
void StrToCard(std::span<const char> text, std::uint16_t& value);
void StrToLongCard(std::span<const char> text, std::uint32_t& value);

// The timed notice for a file that cannot be opened: "File not found:  "
// and the quoted name in a box on rows 10 to 12, for four seconds with the
// clock running.
void ShowFileNotFound(Ui& ui, std::string_view name);

// Looks up an incident's block offset in an index file. False, after the
// notice, when the index cannot be opened.
bool ReadIndexOffset(Ui& ui, const layout::IndexFile& index, std::uint16_t incident, std::uint32_t& offset);

}  // namespace misadose
