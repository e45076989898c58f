// Management files for the tests of the reader and of the screen: blocks
// built at the offsets the layout gives, their text plainly made up and
// tagged per block, so that the blocks of different incidents (or versions
// of a file) tell themselves apart.
//
// The texts name the file's own numbering: section 1 is the menu, section
// s + 1 the text of the s-th measure (table section s); lines count from 1.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/layout.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"

namespace misadose::testing {

// Line j of a menu: measures on the odd lines, the lines that say when to
// consider them on the even ones.
inline std::string MenuLine(const std::string& tag, std::size_t j) {
  std::size_t pair = (j + 1) / 2;
  return j % 2 == 1 ? tag + "Sample measure " + std::to_string(pair)
                    : tag + "When test case " + std::to_string(pair);
}
inline std::string SectionLine(const std::string& tag, std::size_t section, std::size_t j) {
  return Fit(tag + "Section " + std::to_string(section) + ", line " + std::to_string(j) + ": invented text", 76);
}

// A block as the file stores it: one count per section given.
inline void PutBlock(Bytes& cdf, std::uint32_t at, const std::vector<std::uint16_t>& counts,
                     const std::string& tag = "") {
  namespace lay = layout::manage;
  const auto sections = static_cast<std::uint32_t>(counts.size());
  cdf.Put(at, "##");  // not read
  cdf.Number(at + lay::kSectionCount.offset, lay::kSectionCount.width, sections);
  for (std::uint32_t i = 1; i <= sections; ++i) cdf.Number(at + lay::CountAt(i), lay::kCountWidth, counts[i - 1]);
  cdf.Put(at + lay::LinesAt(sections) - 2, "\r\n");
  std::uint32_t line = at + lay::LinesAt(sections);
  for (std::uint32_t i = 1; i <= sections; ++i) {
    for (std::uint32_t j = 1; j <= counts[i - 1]; ++j, line += lay::kLineStride) {
      cdf.Put(line, i == 1 ? Fit(MenuLine(tag, j), lay::kLineWidth) : SectionLine(tag, i, j));
      cdf.Put(line + lay::kLineWidth, "\r\n");
    }
  }
}

// Index entries: the offset field, then the rest of the entry.
inline void PutEntry(Bytes& cdx, std::uint32_t incident, std::string_view offsetField) {
  namespace lay = layout::manage;
  ASSERT_EQ(offsetField.size(), lay::kIndex.offsetWidth);
  cdx.Put(lay::kIndex.EntryAt(incident), offsetField);
  cdx.Put(lay::kIndex.EntryAt(incident) + lay::kIndex.offsetWidth, "  \r\n");
}
inline void PutEntry(Bytes& cdx, std::uint32_t incident, std::uint32_t offset) {
  std::string field = std::to_string(offset);
  PutEntry(cdx, incident, std::string(layout::manage::kIndex.offsetWidth - field.size(), ' ') + field);
}

// The index and data file in which every incident's entry points at its
// own block; incident k's block has `lineCounts` and the tag "k:".
struct ManagementFiles {
  Bytes cdx, cdf;
};
inline ManagementFiles EveryIncident(const std::vector<std::uint16_t>& lineCounts, std::uint32_t blockAt = 300) {
  ManagementFiles f;
  f.cdx.Put(0, "##");
  std::uint32_t at = blockAt;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    PutEntry(f.cdx, k, at);
    PutBlock(f.cdf, at, lineCounts, std::to_string(k) + ":");
    at = static_cast<std::uint32_t>(f.cdf.size());
  }
  return f;
}

}  // namespace misadose::testing
