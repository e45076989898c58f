/*
 * Ties each topic to its menu name, data files, reader and line source in one constant table, and
 * reads topics through it. ReadTopic lets the row's reader fill the topic's own member of the
 * shelf, then has the same files judged and keeps the notes under the row's number. The lookups
 * search the table by topic id, and checks at compile time hold it against the Topic values and
 * the layout's list of files.
 */
#include "records/topic_table.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "records/cases.h"
#include "records/file_judgement.h"
#include "records/interventions.h"
#include "records/layout.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
#include "records/shown_lines.h"
#include "records/toxicities.h"

namespace misadose {

namespace {

constexpr std::array<std::string_view, 1> kCaseFiles = {layout::cases::kFile};
constexpr std::array<std::string_view, 2> kToxicityFiles = {layout::tox::kIndex.name, layout::tox::kIndex.dataName};
constexpr std::array<std::string_view, 2> kTherapyFiles = {layout::therapy::kIndex.name,
                                                           layout::therapy::kIndex.dataName};
constexpr std::array<std::string_view, 2> kManagementFiles = {layout::manage::kIndex.name,
                                                              layout::manage::kIndex.dataName};
constexpr std::array<std::string_view, 1> kReferenceFiles = {layout::sortref::kFile};
constexpr std::array<std::string_view, 1> kNonEnglishFiles = {layout::nonrefs::kFile};

// The readers share one signature so that the table can hold them, and leave unnamed what they do
// not use. Here an empty result is reported as the case file missing; the shelf is assigned either
// way, so the cases of an earlier incident do not stay behind.
MissingFiles ReadCaseTopic(const DataFiles& files, int incident, TopicShelf& shelf, BlockHeap&) {
  shelf.cases = ReadCases(files, incident);
  if (shelf.cases) return {};
  return {layout::cases::kFile};
}

MissingFiles ReadToxicityTopic(const DataFiles& files, int incident, TopicShelf& shelf, BlockHeap&) {
  return ReadToxicities(files, incident, shelf.toxicities);
}

MissingFiles ReadInterventionTopic(const DataFiles& files, int incident, TopicShelf& shelf, BlockHeap&) {
  return ReadInterventions(files, incident, shelf.interventions);
}

MissingFiles ReadManagementTopic(const DataFiles& files, int incident, TopicShelf& shelf, BlockHeap&) {
  return ReadManagement(files, incident, shelf.management);
}

// The incident is ignored: the list is the same for all of them, which is why the row is kShared.
MissingFiles ReadReferenceTopic(const DataFiles& files, int, TopicShelf& shelf, BlockHeap&) {
  return ReadReferences(files, shelf.references);
}

MissingFiles ReadNonEnglishTopic(const DataFiles& files, int, TopicShelf& shelf, BlockHeap& heap) {
  // Must come before the read, which fills the same shelf member again. The caller has to pass the
  // heap that the earlier reading used.
  FreeAbstracts(heap, shelf.nonEnglish);  // those of an earlier reading
  return ReadNonEnglish(files, heap, shelf.nonEnglish);
}

// Plain functions, one per topic, give the overloads of ShownLinesOf a single signature for the
// table's `lines` column.
TopicLines CaseLines(const TopicShelf& shelf) { return ShownLinesOf(shelf.cases); }
TopicLines ToxicityLines(const TopicShelf& shelf) { return ShownLinesOf(shelf.toxicities); }
TopicLines InterventionLines(const TopicShelf& shelf) { return ShownLinesOf(shelf.interventions); }
TopicLines ManagementLines(const TopicShelf& shelf) { return ShownLinesOf(shelf.management); }
TopicLines ReferenceLines(const TopicShelf& shelf) { return ShownLinesOf(shelf.references); }
TopicLines NonEnglishLines(const TopicShelf& shelf) { return ShownLinesOf(shelf.nonEnglish); }

using enum TopicScope;
using enum TopicReload;
using enum TopicForm;

// The order of the rows matters: a row's position is its MenuRow and also its slot in the shelf's
// `damage`.
constexpr auto kTable = std::to_array<TopicDescriptor>({
    {Topic::kCases, "Case characteristics", kCaseFiles, kPerIncident, kEveryVisit, ReadCaseTopic, CaseLines,
     kWindow, "cases"},
    {Topic::kToxicities, "Reported toxicities and complications", kToxicityFiles, kPerIncident, kEveryChoice,
     ReadToxicityTopic, ToxicityLines, kTimedList, "toxicities"},
    {Topic::kInterventions, "Reported interventions", kTherapyFiles, kPerIncident, kEveryChoice,
     ReadInterventionTopic, InterventionLines, kCharts, "interventions"},
    {Topic::kManagement, "Suggested management", kManagementFiles, kPerIncident, kEveryChoice, ReadManagementTopic,
     ManagementLines, kMenu, "management"},
    {Topic::kReferences, "Case references", kReferenceFiles, kShared, kOncePerRun, ReadReferenceTopic,
     ReferenceLines, kList, "references"},
    {Topic::kNonEnglish, "Nonenglish references", kNonEnglishFiles, kShared, kOncePerRun, ReadNonEnglishTopic,
     NonEnglishLines, kCitations, "non-english", true},
});

// Every topic is described once, with a name, its files and a reader, and
// every data file is read by a topic.
static_assert(EachTopicOnce(kTable, [](const TopicDescriptor& d) {
  return !d.menuName.empty() && !d.files.empty() && d.read != nullptr && d.lines != nullptr && !d.anchor.empty();
}));

// Checks one direction only: a name in layout::kFileNames that no row lists stops the build, while
// a row's name absent from that list goes unnoticed.
consteval bool EveryFileRead() {
  for (std::string_view name : layout::kFileNames) {
    bool read = false;
    for (const TopicDescriptor& d : kTable) {
      for (std::string_view f : d.files) read = read || f == name;
    }
    if (!read) return false;
  }
  return true;
}
static_assert(EveryFileRead());

}  // namespace

namespace {

// Being noreturn, it lets MenuRow and Describe end without a return value after a failed search.
[[noreturn]] void NoSuchTopic(Topic topic) {
  std::fprintf(stderr, "misadose: no topic %d in the topic table\n", static_cast<int>(topic));
  std::abort();
}

}  // namespace

// Searches by id and not by address, because TopicsOf hands out copies that lie outside the table.
// Topic::kManagement, the fourth row, gives 3.
int TopicDescriptor::MenuRow() const {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].id == id) return static_cast<int>(i);
  }
  NoSuchTopic(id);
}

std::span<const TopicDescriptor> TopicTable() { return kTable; }

const TopicDescriptor& Describe(Topic topic) {
  for (const TopicDescriptor& d : kTable) {
    if (d.id == topic) return d;
  }
  NoSuchTopic(topic);  // every value of Topic is in the table (EachTopicOnce); a cast one is not
}

// The copies keep the table's order: kShared gives the references, then the non-English
// references.
std::vector<TopicDescriptor> TopicsOf(TopicScope scope) {
  std::vector<TopicDescriptor> out;
  for (const TopicDescriptor& d : kTable) {
    if (d.scope == scope) out.push_back(d);
  }
  return out;
}

std::string_view TopicName(Topic topic) { return Describe(topic).menuName; }

MissingFiles ReadTopic(const TopicDescriptor& topic, const DataFiles& files, int incident, TopicShelf& shelf,
                       BlockHeap& heap) {
  // The reader and DamageIn must be given this same object, and the reader has to run first.
  const data::ReadingFiles reading(files);
  MissingFiles missing = topic.read(reading, incident, shelf, heap);
  std::vector<DamageNote>& notes = shelf.damage[static_cast<std::size_t>(topic.MenuRow())];
  // Notes of an earlier reading of this topic would otherwise pile up with the new ones.
  notes.clear();
  // A shared topic is judged as incident 0, whatever incident was passed in. This runs even when
  // the reader reported missing files.
  for (const data::Problem& p : data::DamageIn(reading, {topic.Shared() ? 0 : incident, topic.files})) {
    notes.push_back({p.file, p.offset, p.what, p.brief.empty() ? p.what : p.brief, p.field});
  }
  return missing;
}

}  // namespace misadose
