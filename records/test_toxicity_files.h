// Toxicity files for the tests of the reader and of the screen: "tox.cdx"
// and "tox.cdf" built at the offsets the layout gives, with made-up entries
// whose first lines carry a timeline where the time scale expects it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "records/layout.h"
#include "records/time_scale.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"

namespace misadose::testing {

// A first line: the entry's name, then a timeline from scale column
// `start` to `stop`.
inline std::string ToxFirstLine(std::string_view name, std::size_t start = 4, std::size_t stop = 18) {
  std::string timeline(45, ' ');
  timeline[start] = timescale::kStart;
  for (std::size_t c = start + 1; c < stop; ++c) timeline[c] = timescale::kDuration;
  timeline[stop] = timescale::kStop;
  return Fit(Fit(name, layout::tox::kTimelineAt) + timeline, layout::tox::kLineWidth);
}

// The three stored lines of an entry.
using ToxEntry = std::array<std::string, layout::tox::kLinesPerEntry>;

struct ToxBlock {
  std::vector<ToxEntry> entries;
  std::optional<unsigned> stated;  // N as stored, when it is not the number of entries
};

struct ToxFiles {
  std::string index, data;
};

// The files with the block for `incident` at `at`; every other incident's
// entry points at a decoy block at the start of the data file.
inline ToxFiles MakeToxFiles(int incident, const ToxBlock& block, std::uint32_t at = 1000) {
  namespace tox = layout::tox;
  Bytes index;
  Bytes data;
  data.Number(tox::kCount.offset + 2, tox::kCount.width, 1);
  data.Put(2 + tox::kEntriesAt, ToxFirstLine("Decoy entry"));
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    index.Number(tox::kIndex.EntryAt(k), tox::kIndex.offsetWidth, static_cast<int>(k) == incident ? at : 2);
    index.Put(tox::kIndex.EntryAt(k) + tox::kIndex.offsetWidth, "  \r\n");
  }
  data.Put(at, "\r\n");
  data.Number(at + tox::kCount.offset, tox::kCount.width, block.stated.value_or(block.entries.size()));
  for (std::size_t t = 0; t < block.entries.size(); ++t) {
    const std::uint32_t entry = at + tox::kEntriesAt + tox::kEntryLength * static_cast<std::uint32_t>(t);
    for (std::uint32_t j = 0; j < tox::kLinesPerEntry; ++j) {
      data.Put(entry + tox::kLineWidth * j, Fit(block.entries[t][j], tox::kLineWidth));
    }
    data.Put(entry + tox::kLineWidth * tox::kLinesPerEntry, "  7    ");
  }
  return ToxFiles{index.str(), data.str()};
}

inline void WriteToxFiles(const ScratchDir& dir, int incident, const ToxBlock& block, std::uint32_t at = 1000) {
  const ToxFiles files = MakeToxFiles(incident, block, at);
  dir.Write(layout::tox::kIndex.name, files.index);
  dir.Write(layout::tox::kIndex.dataName, files.data);
}

inline void PutToxFiles(MemoryFiles& into, int incident, const ToxBlock& block, std::uint32_t at = 1000) {
  ToxFiles files = MakeToxFiles(incident, block, at);
  into.Put(layout::tox::kIndex.name, std::move(files.index));
  into.Put(layout::tox::kIndex.dataName, std::move(files.data));
}

// Blocks with more entries than the list holds (or stating more than the
// file has), for the reader's limits and the screen's end of the list.
struct ToxOverflow {
  const char* what;
  ToxEntry entry;
  std::size_t stored;
  std::optional<unsigned> stated;
  std::size_t linesPerEntry;  // as listed
  ToxBlock Block() const { return ToxBlock{std::vector<ToxEntry>(stored, entry), stated}; }
  friend void PrintTo(const ToxOverflow& c, std::ostream* os) { *os << c.what; }
};

inline std::vector<ToxOverflow> ToxOverflows() {
  const ToxEntry full = {ToxFirstLine("Finding"), "Second line", "Third line"};
  return {ToxOverflow{"60 entries of four lines", full, 60, std::nullopt, 4},
          ToxOverflow{"120 entries of two lines", {ToxFirstLine("Finding"), "", ""}, 120, std::nullopt, 2},
          ToxOverflow{"80 entries of three lines", {ToxFirstLine("Finding"), "", "Third"}, 80, std::nullopt, 3},
          ToxOverflow{"999 stated, 2 stored: the rest reads past the end", full, 2, 999, 4}};
}

}  // namespace misadose::testing
