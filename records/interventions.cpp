/*
 * Loads the therapies of one incident into a table that its caller keeps and reuses. The index
 * file leads to the incident's block, whose records are then walked in order, filling one shared
 * line buffer and, for each indication, a name and a range in that buffer. The whole reading is
 * repeated if the set of files was replaced under it.
 */
#include "records/interventions.h"

#include "records/layout.h"
#include "text/fields.h"

namespace misadose {

namespace {

namespace therapy = layout::therapy;

// Each therapy takes its three lines and an empty line.
constexpr int kLinesPerTherapy = therapy::kLinesPerRecord + 1;

int ReadTherapies(RecordFile& file, std::uint32_t block, InterventionTable& out) {
  file.SetFilePos(block + therapy::kIndicationCount.offset);
  const int stated = file.ReadNumber(static_cast<int>(therapy::kIndicationCount.width));
  if (stated == 0) {
    Assign(out.indications[0], kNoneReported);
    return 0;
  }

  const int lineLimit = out.lines.size();
  std::uint32_t record = block + therapy::kRecordsAt;
  int used = 0;  // lines in use
  int loaded = 0;
  for (int k = 0; k < stated && k < out.indications.size(); ++k) {
    file.SetFilePos(record + therapy::kTherapyCount.offset);
    const int therapies = file.ReadNumber(static_cast<int>(therapy::kTherapyCount.width));
    // Tested before the name is read, so an indication that brings no lines leaves its name and
    // range unwritten.
    if (therapies == 0 || used + kLinesPerTherapy > lineLimit) break;
    IndicationName& name = out.indications[k];
    file.SetFilePos(record + therapy::kIndicationName.offset);
    ClearField(name);
    file.ReadField(name);
    TrimRight(name);

    TherapyRange& range = out.ranges[k];
    range.first = used;
    for (int t = 0; t < therapies && used + kLinesPerTherapy <= lineLimit; ++t) {
      for (std::uint32_t j = 0; j < therapy::kLinesPerRecord; ++j) {
        TextLine& line = *out.lines[used++];
        file.SetFilePos(record + therapy::kHeaderLength + therapy::kLineWidth * j);
        ClearField(line);
        file.ReadField(line);
      }
      ClearField(*out.lines[used++]);
      // Each therapy has a record of its own, so after the last one this is the start of the next
      // indication; the count and name are taken from an indication's first record only.
      record += therapy::kRecordLength;
    }
    range.last = used - 1;
    loaded = k + 1;
    // A cut indication leaves the file position inside its own records.
    if (used + kLinesPerTherapy > lineLimit) break;
  }
  return loaded;
}

}  // namespace

// ReadInterventions on the files of one set, as they stand when it starts.
static MissingFiles ReadInterventionsInOneSet(const DataFiles& files, int incident, InterventionTable& table) {
  // Cleared before any file is opened, so that a name from an earlier incident cannot remain when
  // a file is missing.
  ClearField(table.indications[0]);
  IndexedBlock b = OpenIndexedBlock(files, therapy::kIndex, incident);
  table.count = b.block ? ReadTherapies(b.file, *b.block, table) : 0;
  return b.missing;
}

// The reading may run several times on the same table; each run sets the count afresh.
MissingFiles ReadInterventions(const DataFiles& files, int incident, InterventionTable& table) {
  return ReadFromOneSet(files, [&] { return ReadInterventionsInOneSet(files, incident, table); });
}

}  // namespace misadose
