/*
 * Turns one incident's block into a menu and section texts held in tables of fixed size. The
 * section count and line counts at the head of the block are read first, because they decide where
 * each line lies. Two counts then run side by side: the clipped one limits what is stored, the
 * file's own moves the reading position.
 */
#include "records/management.h"

#include <algorithm>
#include <array>

#include "records/layout.h"
#include "text/fields.h"

namespace misadose {

namespace {

namespace lay = layout::manage;

static_assert(std::tuple_size_v<Line76> == lay::kLineWidth);

}  // namespace

// ReadManagement on the files of one set, as they stand when it starts.
static MissingFiles ReadManagementInOneSet(const DataFiles& files, int incident, ManagementTable& table) {
  table.counts.fill(0);
  for (Line76& line : table.menu) ClearField(line);

  IndexedBlock b = OpenIndexedBlock(files, lay::kIndex, incident);
  if (!b.block) return b.missing;
  RecordFile& f = b.file;
  const std::uint32_t block = *b.block;

  f.SetFilePos(block + lay::kSectionCount.offset);
  const int sections = f.ReadNumber(static_cast<int>(lay::kSectionCount.width));
  const int keptSections = std::min(sections, kManagementSections);

  std::array<int, kManagementSections> stored{};  // line counts as the file gives them
  for (int s = 0; s < keptSections; ++s) {
    f.SetFilePos(block + lay::CountAt(static_cast<std::uint32_t>(s + 1)));
    stored[static_cast<std::size_t>(s)] = f.ReadNumber(static_cast<int>(lay::kCountWidth));
    table.counts[s] = std::min(stored[static_cast<std::size_t>(s)], s == 0 ? kManagementMenuLinesMax : kManagementSectionLines);
  }

  // The lines start after all the counts in the file, kept or not: with 12 sections that is 4 + 3
  // * 12 + 2 = 42 bytes into the block.
  std::uint32_t sectionAt = block + lay::LinesAt(static_cast<std::uint32_t>(sections));
  for (int s = 0; s < keptSections; ++s) {
    for (int j = 0; j < table.counts[s]; ++j) {
      f.SetFilePos(sectionAt + lay::kLineStride * static_cast<std::uint32_t>(j));
      // For sections 1 and up the table must already point at lent blocks; the reader writes
      // through those pointers and sets none.
      Line76& line = s == 0 ? table.menu[j] : *table.texts[s][j];
      ClearField(line);
      f.ReadField(line);
      if (s == 0) TrimRight(line);
    }
    // A section of 250 lines moves on by 78 * 250 = 19500 bytes even if only 200 are kept.
    sectionAt += lay::kLineStride * static_cast<std::uint32_t>(stored[static_cast<std::size_t>(s)]);
  }
  return b.missing;
}

MissingFiles ReadManagement(const DataFiles& files, int incident, ManagementTable& table) {
  return ReadFromOneSet(files, [&] { return ReadManagementInOneSet(files, incident, table); });
}

}  // namespace misadose
