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
      TextLine& line = text[static_cast<std::size_t>(shown)];
      file.SetFilePos(entry + tox::kLineWidth * j);
      ClearField(line);
      file.ReadField(line);
      if (j > 0) TrimRight(line);
      // The first line is kept whole; an empty text line is dropped.
      if (j == 0 || Length(line) > 0) ++shown;
    }
    if (used + shown + 1 + kClosingLines > lines.size()) break;
    for (int i = 0; i < shown; ++i) *lines[used++] = text[static_cast<std::size_t>(i)];
    ClearField(*lines[used++]);
  }
  ClearField(*lines[used++]);
  Assign(*lines[used++], kToxicityEndLine);
  return used;
}

}  // namespace

MissingFiles ReadToxicities(const DataFiles& files, int incident, ToxicityList& list) {
  files.Refresh();
  MissingFiles missing;
  list.count = 0;
  const std::optional<std::uint32_t> block = ReadIndexOffset(files, tox::kIndex, incident);
  if (!block) missing.push_back(tox::kIndex.name);
  RecordFile file(files, tox::kIndex.dataName);
  if (!file.IsOpen()) {
    missing.push_back(tox::kIndex.dataName);
  } else if (block) {
    list.count = ReadEntries(file, *block, list.lines);
  }
  return missing;
}

}  // namespace misadose
