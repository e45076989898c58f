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
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "records/layout.h"

namespace misadose {

class RecordFile {
 public:
  static constexpr std::size_t kBlockSize = 512;

  // Opens `name`. A file that cannot be opened reads as an empty one.
  RecordFile(const DataFiles& files, std::string_view name);

  bool IsOpen() const { return file_ != nullptr; }
  void SetFilePos(std::uint32_t offset);
  char ReadFileChar();
  void ReadField(std::span<char> field);
  // Reads `width` characters (at most 5) as a number (ParseUnsigned).
  int ReadNumber(int width);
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
// a digit, and a value too large saturates at the largest 32-bit value.
std::uint32_t ParseUnsigned(std::span<const char> text);

// The incident's block offset from an index file; nothing when the index
// cannot be opened.
std::optional<std::uint32_t> ReadIndexOffset(const DataFiles& files, const layout::IndexFile& index, int incident);

// The data files a reader could not open, in the order it tried them: the
// screens announce each one.
using MissingFiles = std::vector<std::string_view>;

// An incident's block in an indexed data file: its offset from the index
// and the data file opened (both tried, whatever the other gives). `block`
// is set only when both are there; what could not be opened is in
// `missing`, the index first.
struct IndexedBlock {
  RecordFile file;
  std::optional<std::uint32_t> block;
  MissingFiles missing;
};
IndexedBlock OpenIndexedBlock(const DataFiles& files, const layout::IndexFile& index, int incident);

}  // namespace misadose
