// Therapy files for the tests of the reader and of the screen:
// "therapy.cdx" and "therapy.cdf" built at the offsets the layout gives,
// with made-up indications whose therapy lines name themselves.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "records/data_files.h"
#include "records/layout.h"
#include "records/time_scale.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"

namespace misadose::testing {

using TherapyText = std::array<std::string, layout::therapy::kLinesPerRecord>;

// Therapy t of indication k (both counted from 1 in the text): three
// 80-character lines, the first with a timeline where the scale expects it.
inline TherapyText MakeTherapy(std::size_t k, std::size_t t) {
  namespace therapy = layout::therapy;
  const std::string id = std::to_string(k) + "." + std::to_string(t);
  std::string timeline(45, ' ');
  timeline[2] = timescale::kStart;
  timeline[3] = timescale::kDuration;
  timeline[4] = timescale::kStop;
  return {Fit(Fit("Therapy " + id + " line 1", therapy::kTimelineAt) + timeline, therapy::kLineWidth),
          Fit("Therapy " + id + " line 2", therapy::kLineWidth), Fit("Therapy " + id + " line 3", therapy::kLineWidth)};
}

struct StoredIndication {
  std::string name;
  std::size_t therapies;
  std::optional<unsigned> stated;  // T as stored, when not the number of therapies
};

struct TherapyBlock {
  std::vector<StoredIndication> indications;
  std::optional<unsigned> stated;  // I as stored, when not the number of indications
};

// "Indication 1" to "Indication n", each with `therapies` therapies.
inline std::vector<StoredIndication> NumberedIndications(std::size_t n, std::size_t therapies) {
  std::vector<StoredIndication> out;
  for (std::size_t k = 1; k <= n; ++k) out.push_back({"Indication " + std::to_string(k), therapies, std::nullopt});
  return out;
}

// "Indication 1", ... with the numbers of therapies given.
inline std::vector<StoredIndication> WithTherapies(const std::vector<std::size_t>& therapies) {
  std::vector<StoredIndication> out;
  for (std::size_t k = 0; k < therapies.size(); ++k) {
    out.push_back({"Indication " + std::to_string(k + 1), therapies[k], std::nullopt});
  }
  return out;
}

struct TherapyFiles {
  std::string index, data;
};

// The index with a left-aligned entry for `incident` pointing at `at` and
// every other entry at a decoy block, and the data file.
inline TherapyFiles MakeTherapyFiles(int incident, const TherapyBlock& block, std::uint32_t at = 700) {
  namespace therapy = layout::therapy;
  Bytes index;
  Bytes data;
  data.Number(2 + therapy::kIndicationCount.offset, therapy::kIndicationCount.width, 1);
  data.Number(2 + therapy::kRecordsAt, therapy::kTherapyCount.width, 1);
  data.Put(2 + therapy::kRecordsAt + therapy::kIndicationName.offset, "Decoy indication");
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (static_cast<int>(k) == incident) {
      index.Put(therapy::kIndex.EntryAt(k), Fit(std::to_string(at), therapy::kIndex.offsetWidth));
    } else {
      index.Number(therapy::kIndex.EntryAt(k), therapy::kIndex.offsetWidth, 2);
    }
    index.Put(therapy::kIndex.EntryAt(k) + therapy::kIndex.offsetWidth, "  \r\n");
  }
  data.Put(at, "\r\n   ");
  data.Number(at + therapy::kIndicationCount.offset, therapy::kIndicationCount.width,
              block.stated.value_or(block.indications.size()));
  std::uint32_t record = at + therapy::kRecordsAt;
  for (std::size_t k = 0; k < block.indications.size(); ++k) {
    const StoredIndication& ind = block.indications[k];
    for (std::size_t t = 0; t < std::max<std::size_t>(ind.therapies, 1); ++t) {
      if (t == 0) {
        data.Number(record + therapy::kTherapyCount.offset, therapy::kTherapyCount.width,
                    ind.stated.value_or(ind.therapies));
        data.Put(record + therapy::kIndicationName.offset, Fit(ind.name, therapy::kIndicationName.width));
      } else {
        // Header bytes of later records are not read.
        data.Put(record, Fit("999Not read", therapy::kHeaderLength));
      }
      if (ind.therapies > 0) {
        const TherapyText lines = MakeTherapy(k + 1, t + 1);
        for (std::uint32_t j = 0; j < therapy::kLinesPerRecord; ++j) {
          data.Put(record + therapy::kHeaderLength + therapy::kLineWidth * j, lines[j]);
        }
      }
      data.Put(record + therapy::kRecordLength - 9, "\r\n       ");
      record += therapy::kRecordLength;
    }
  }
  return TherapyFiles{index.str(), data.str()};
}

inline void WriteTherapyFiles(const ScratchDir& dir, int incident, const TherapyBlock& block,
                              std::uint32_t at = 700) {
  const TherapyFiles files = MakeTherapyFiles(incident, block, at);
  dir.Write(layout::therapy::kIndex.name, files.index);
  dir.Write(layout::therapy::kIndex.dataName, files.data);
}

inline void PutTherapyFiles(MemoryFiles& into, int incident, const TherapyBlock& block, std::uint32_t at = 700) {
  TherapyFiles files = MakeTherapyFiles(incident, block, at);
  into.Put(layout::therapy::kIndex.name, std::move(files.index));
  into.Put(layout::therapy::kIndex.dataName, std::move(files.data));
}

// Blocks that do not fit the tables, or stop early, for the reader's limits
// and the screen's charts of what was loaded: the line ranges expected (0
// based, inclusive), one per indication loaded.
struct TherapyOverflow {
  const char* what;
  TherapyBlock block;
  std::vector<std::pair<int, int>> ranges;
  friend void PrintTo(const TherapyOverflow& c, std::ostream* os) { *os << c.what; }
};

// Consecutive ranges of the given numbers of lines from line 0.
inline std::vector<std::pair<int, int>> Consecutive(const std::vector<int>& lines) {
  std::vector<std::pair<int, int>> out;
  int first = 0;
  for (int n : lines) {
    out.emplace_back(first, first + n - 1);
    first += n;
  }
  return out;
}

inline std::vector<TherapyOverflow> TherapyOverflows() {
  TherapyBlock zeroSecond{WithTherapies({2, 1, 1}), std::nullopt};
  zeroSecond.indications[1].therapies = 0;
  TherapyBlock zeroFirst{WithTherapies({1, 1}), std::nullopt};
  zeroFirst.indications[0].therapies = 0;
  return {
      TherapyOverflow{"60 indications: the first 50", {NumberedIndications(60, 1), std::nullopt},
                      Consecutive(std::vector<int>(50, 4))},
      TherapyOverflow{"600 lines: the third indication is cut at line 500",
                      {WithTherapies({50, 50, 50}), std::nullopt},
                      Consecutive({200, 200, 100})},
      TherapyOverflow{"125 therapies fill the buffer; the next indication is left out",
                      {WithTherapies({125, 1}), std::nullopt},
                      Consecutive({500})},
      TherapyOverflow{"560 lines over seven indications",
                      {WithTherapies({20, 20, 20, 20, 20, 20, 20}), std::nullopt},
                      Consecutive({80, 80, 80, 80, 80, 80, 20})},
      TherapyOverflow{"an indication stating no therapies ends the reading", zeroSecond, Consecutive({8})},
      TherapyOverflow{"a first indication without therapies leaves nothing", zeroFirst, {}},
      TherapyOverflow{"99 stated, 2 stored: the next reads past the end", {WithTherapies({1, 2}), 99},
                      Consecutive({4, 8})},
  };
}

}  // namespace misadose::testing
