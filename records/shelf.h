// What the topics read into and keep from one visit to the next: the case
// record, the toxicity, therapy and management lines in blocks the program lends, and
// the tables of the other topics. The program makes one shelf for a run;
// LineBlocks lends it the heap blocks for as long as it lives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/block_heap.h"
#include "records/cases.h"
#include "records/catalogue.h"
#include "records/interventions.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
#include "records/toxicities.h"

namespace misadose {

// A data file found damaged where a topic read it: the bytes cannot be
// the format, so what the topic shows of it is wrong or missing.
struct DamageNote {
  std::string file;       // "tox.cdf"
  std::uint32_t offset;   // of the byte at fault
  std::string what;       // UTF-8: the finding as `misadose-data check` says it after the offset
  std::string brief;      // UTF-8: what was expected and what was found, in a few words
  std::string field;      // where in the incident's part ("entry count"); may be empty
};

struct TopicShelf {
  std::optional<CaseRecord> cases;  // none: the case file could not be read
  ToxicityList toxicities;
  InterventionTable interventions;
  ManagementTable management;
  ReferenceList references;
  NonEnglishList nonEnglish;
  // The damage found in the files each topic read when it was last read,
  // by its row in the topic menu.
  std::array<std::vector<DamageNote>, kTopicCount> damage;
};

// The 2,730 line blocks of the toxicity, therapy and management lines,
// allocated when it is made and freed, with the abstract blocks the
// non-English reader allocated, when it goes.
class LineBlocks {
 public:
  LineBlocks(BlockHeap& heap, TopicShelf& shelf);
  ~LineBlocks();
  LineBlocks(const LineBlocks&) = delete;
  LineBlocks& operator=(const LineBlocks&) = delete;

  // Fills every block lent with `byte` (the soak marks them so, to see a
  // screen show a line no reader filled).
  static void Fill(TopicShelf& shelf, char byte);

  static constexpr int kCount = kToxLineCount + kTherapyLineCount + kManagementSections * kManagementSectionLines;

 private:
  BlockHeap& heap_;
  TopicShelf& shelf_;
};

}  // namespace misadose
