/*
 * Reads the case reference lines from their file into the list by position, under ReadFromOneSet.
 */
#include "records/references.h"

#include "records/layout.h"
#include "text/fields.h"

namespace misadose {

namespace lay = layout::sortref;

static_assert(std::tuple_size_v<Line76> == lay::kLineWidth);
static_assert(lay::kLines <= kReferenceLineCount);

// ReadReferences on the files of one set, as they stand when it starts.
static MissingFiles ReadReferencesInOneSet(const DataFiles& files, ReferenceList& list) {
  RecordFile f(files, lay::kFile);
  // Returns before any line is cleared, which is what leaves the list untouched when the file is
  // missing.
  if (!f.IsOpen()) return {lay::kFile};
  for (int i = 0; i < static_cast<int>(lay::kLines); ++i) {
    f.SetFilePos(lay::LineAt(static_cast<std::uint32_t>(i + 1)));
    ClearField(list.lines[i]);
    f.ReadField(list.lines[i]);
  }
  return {};
}

MissingFiles ReadReferences(const DataFiles& files, ReferenceList& list) {
  return ReadFromOneSet(files, [&] { return ReadReferencesInOneSet(files, list); });
}

}  // namespace misadose
