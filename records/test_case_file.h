// Case files for the tests of the reader and of the screen: records of
// "cases.cdf" built at the offsets the layout gives, each field of made-up
// text naming itself and its incident.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "records/layout.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"

namespace misadose::testing {

// One record's fields as stored (each blank-padded to its width when
// written).
struct StoredCase {
  std::string numberOfCases;
  std::array<std::array<std::string, 2>, layout::cases::kPairCount> pairs;  // in file order
  std::string numberOfDeaths;
  std::array<std::string, layout::cases::kCommentLines> comments;
};

// A record whose every field names itself and the incident: "age4.1" is the
// first line of incident 4's age. Comment lines 1 and 2, then an empty one.
inline StoredCase SampleCase(int incident) {
  const std::string k = std::to_string(incident);
  StoredCase r;
  r.numberOfCases = "  1" + k;
  const char* names[] = {"age", "wt", "disc", "dose", "ndose", "prior", "death"};
  for (int item = 0; item < layout::cases::kPairCount; ++item) {
    for (int line = 0; line < 2; ++line) {
      r.pairs[static_cast<std::size_t>(item)][static_cast<std::size_t>(line)] =
          " " + std::string(names[item]) + k + "." + std::to_string(line + 1) + "  ";
    }
  }
  r.numberOfDeaths = " " + k;
  r.comments = {"Sample comment one of " + k, "  Sample comment two", "", "Never read", "", ""};
  return r;
}

// Writes the incident's record where the file holds it.
inline void PutCase(Bytes& file, int incident, const StoredCase& r) {
  namespace cases = layout::cases;
  const std::uint32_t at = cases::RecordAt(static_cast<std::uint32_t>(incident));
  file.Put(at + cases::kNumberOfCases.offset, Pad(r.numberOfCases, cases::kNumberOfCases.width));
  for (int item = 0; item < cases::kPairCount; ++item) {
    for (int line = 1; line <= 2; ++line) {
      const layout::Field f = cases::PairField(static_cast<cases::Pair>(item), line);
      file.Put(at + f.offset, Pad(r.pairs[static_cast<std::size_t>(item)][static_cast<std::size_t>(line - 1)], f.width));
    }
  }
  file.Put(at + cases::kNumberOfDeaths.offset, Pad(r.numberOfDeaths, cases::kNumberOfDeaths.width));
  for (std::uint32_t j = 0; j < cases::kCommentLines; ++j) {
    file.Put(at + cases::kCommentsAt + cases::kCommentWidth * j, Pad(r.comments[j], cases::kCommentWidth));
  }
  file.Put(at + cases::kRecordLength - 4, "\r\n\r\n");
}

}  // namespace misadose::testing
