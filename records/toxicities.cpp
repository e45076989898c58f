/*
 * Turns an incident's block of fixed-width entries into the lines of the toxicity list, written
 * through the pointers in ToxLines. ReadToxicities does all its reading inside ReadFromOneSet: the
 * index gives the block, and ReadEntries then seeks to each field by its offset. Without a block
 * the count is 0 and not even the closing lines are written.
 */
#include "records/toxicities.h"

#include <array>

#include "records/layout.h"
#include "text/fields.h"

namespace misadose {

namespace {

namespace tox = layout::tox;

constexpr int kClosingLines = 2;

int ReadEntries(RecordFile& file, std::uint32_t block, ToxLines& lines) {
  file.SetFilePos(block + tox::kCount.offset);
  const int entries = file.ReadNumber(static_cast<int>(tox::kCount.width));

  int used = 0;  // lines in use
  for (int t = 0; t < entries; ++t) {
    const std::uint32_t entry = block + tox::kEntriesAt + tox::kEntryLength * static_cast<std::uint32_t>(t);
    std::array<TextLine, tox::kLinesPerEntry> text{};
    int shown = 0;
    for (std::uint32_t j = 0; j < tox::kLinesPerEntry; ++j) {
      // `shown` moves on only when a line is kept, so the next read overwrites a blank one: with
      // an empty second line, the third lands in text[1].
      TextLine& line = text[static_cast<std::size_t>(shown)];
      file.SetFilePos(entry + tox::kLineWidth * j);
      ClearField(line);
      file.ReadField(line);
      if (j > 0) TrimRight(line);
      // The first line is kept whole; an empty text line is dropped.
      if (j == 0 || Length(line) > 0) ++shown;
    }
    // Whole entries only, with room kept for the closing lines. Of 230 lines, a three-line entry
    // at used = 224 takes 224 + 3 + 1 + 2 = 230 and fits; at 228 it would take 234, and the list
    // ends.
    if (used + shown + 1 + kClosingLines > lines.size()) break;
    for (int i = 0; i < shown; ++i) *lines[used++] = text[static_cast<std::size_t>(i)];
    ClearField(*lines[used++]);
  }
  ClearField(*lines[used++]);
  Assign(*lines[used++], kToxicityEndLine);
  return used;
}

}  // namespace

// ReadToxicities on the files of one set, as they stand when it starts.
static MissingFiles ReadToxicitiesInOneSet(const DataFiles& files, int incident, ToxicityList& list) {
  IndexedBlock b = OpenIndexedBlock(files, tox::kIndex, incident);
  list.count = b.block ? ReadEntries(b.file, *b.block, list.lines) : 0;
  return b.missing;
}

MissingFiles ReadToxicities(const DataFiles& files, int incident, ToxicityList& list) {
  return ReadFromOneSet(files, [&] { return ReadToxicitiesInOneSet(files, incident, list); });
}

}  // namespace misadose
