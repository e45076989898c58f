// Non-English references: "nonrefs.cdf" holds 38 records one after the
// other, each a four-line citation and its English abstract, if any.
#pragma once

#include <array>

#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/record_file.h"
#include "records/tables.h"

namespace misadose {

using NonEnglishIntro = std::array<Chars<60>, 11>;

struct NonEnglishList {
  Table<Table<Line76, kCitationLines>, kNonEnglishReferences> citations{};
  // The blocks of the abstract lines, allocated by the reader.
  Table<Table<Line76*, kAbstractLinesMax>, kNonEnglishReferences> abstracts{};
  Table<int, kNonEnglishReferences> abstractLines{};
  // The page shown before the list, set when the file is read.
  NonEnglishIntro intro{};
};

// Reads the 38 records, allocating one heap block per abstract line. An
// abstract longer than the table is cut to its first 50 lines; the next
// record is still found where the file's own count puts it. Exactly the
// lines kept are allocated and counted, so FreeAbstracts frees exactly
// those. A missing file leaves the list as it was (the introduction too).
MissingFiles ReadNonEnglish(const DataFiles& files, BlockHeap& heap, NonEnglishList& list);

// Frees the abstract blocks and sets every count to 0. A count is never
// taken beyond the table, whatever the list holds.
void FreeAbstracts(BlockHeap& heap, NonEnglishList& list);

}  // namespace misadose
