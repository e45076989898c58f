/*
 * Loads the whole reference list in one pass and gives back its heap blocks. Records vary in
 * length with their abstracts, so each one is found only by adding up the lengths of those before
 * it. The abstract counts tie the two halves together: the reader allocates that many lines for a
 * reference, and FreeAbstracts relies on the same number.
 */
#include "records/non_english.h"

#include <algorithm>
#include <string_view>

#include "records/layout.h"
#include "text/fields.h"

namespace misadose {

namespace {

namespace lay = layout::nonrefs;

static_assert(std::tuple_size_v<Line76> == lay::kLineWidth);
static_assert(lay::kReferences == kNonEnglishReferences);
static_assert(lay::kCitationLines == kCitationLines);

constexpr std::size_t kIntroWidth = std::tuple_size_v<NonEnglishIntro::value_type>;
constexpr std::array<std::string_view, std::tuple_size_v<NonEnglishIntro>> kIntroText = {
    "There are a number of references in the nonenglish litera-",
    "ture about mishaps involving antineoplastic agents.  They",
    "include case reports, reports of trials, and reviews of",
    "clinical practice.  This material is presented to provide",
    "additional information, which may be useful for the manage-",
    "ment of a case, or of interest to the professional who",
    "wishes to investigate this issue further.  Some of the",
    "references include English-language abstracts, and those are",
    "also presented in this section.",
    "",
    "                 Press any key to proceed",
};
// Stops the build if an introduction line is edited to be wider than its field.
static_assert(std::ranges::all_of(kIntroText, [](std::string_view s) { return s.size() <= kIntroWidth; }));

}  // namespace

// ReadNonEnglish on the files of one set, as they stand when it starts.
static MissingFiles ReadNonEnglishInOneSet(const DataFiles& files, BlockHeap& heap, NonEnglishList& list) {
  RecordFile f(files, lay::kFile);
  if (!f.IsOpen()) return {lay::kFile};
  // Filled only once the file is known to be open, which keeps the list unchanged when it is
  // missing.
  for (std::size_t i = 0; i < list.intro.size(); ++i) {
    Assign(list.intro[i], kIntroText[i]);
    PadTo(list.intro[i], kIntroWidth);
  }

  std::uint32_t record = 0;
  for (int i = 0; i < kNonEnglishReferences; ++i) {
    f.SetFilePos(record + lay::kAbstractCount.offset);
    const int stored = f.ReadNumber(static_cast<int>(lay::kAbstractCount.width));
    list.abstractLines[i] = std::min(stored, kAbstractLinesMax);
    for (int k = 0; k < kCitationLines; ++k) {
      f.SetFilePos(record + lay::kCitationsAt + lay::kLineStride * static_cast<std::uint32_t>(k));
      ClearField(list.citations[i][k]);
      f.ReadField(list.citations[i][k]);
    }
    for (int k = 0; k < list.abstractLines[i]; ++k) {
      // The old pointer is overwritten, so a list that still holds abstracts must go through
      // FreeAbstracts before it is read again.
      Line76* line = heap.Allocate<Line76>();
      list.abstracts[i][k] = line;
      ClearField(*line);
      f.SetFilePos(record + lay::kAbstractAt + lay::kLineStride * static_cast<std::uint32_t>(k));
      f.ReadField(*line);
    }
    // Uses the count before clipping: a 60-line abstract makes the record 316 + 78 * 60 = 4996
    // bytes long, although 50 lines are kept.
    record += lay::RecordLength(static_cast<std::uint32_t>(stored));
  }
  return {};
}

MissingFiles ReadNonEnglish(const DataFiles& files, BlockHeap& heap, NonEnglishList& list) {
  return ReadFromOneSet(files, [&] { return ReadNonEnglishInOneSet(files, heap, list); });
}

void FreeAbstracts(BlockHeap& heap, NonEnglishList& list) {
  for (int i = 0; i < kNonEnglishReferences; ++i) {
    // The clamp also turns a negative count into 0.
    const int count = std::clamp(list.abstractLines[i], 0, kAbstractLinesMax);
    for (int j = 0; j < count; ++j) heap.Free(list.abstracts[i][j]);
    // With the count at 0, a second call finds nothing to free.
    list.abstractLines[i] = 0;
  }
}

}  // namespace misadose
