#include "records/topic_table.h"

#include <array>

#include "records/cases.h"
#include "records/file_judgement.h"
#include "records/interventions.h"
#include "records/layout.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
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

MissingFiles ReadReferenceTopic(const DataFiles& files, int, TopicShelf& shelf, BlockHeap&) {
  return ReadReferences(files, shelf.references);
}

MissingFiles ReadNonEnglishTopic(const DataFiles& files, int, TopicShelf& shelf, BlockHeap& heap) {
  FreeAbstracts(heap, shelf.nonEnglish);  // those of an earlier reading
  return ReadNonEnglish(files, heap, shelf.nonEnglish);
}

using enum TopicScope;
using enum TopicReload;

constexpr std::array<TopicDescriptor, kTopicCount> kTable = {{
    {Topic::kCases, "Case characteristics", kCaseFiles, kPerIncident, kEveryVisit, ReadCaseTopic},
    {Topic::kToxicities, "Reported toxicities and complications", kToxicityFiles, kPerIncident, kEveryChoice,
     ReadToxicityTopic},
    {Topic::kInterventions, "Reported interventions", kTherapyFiles, kPerIncident, kEveryChoice,
     ReadInterventionTopic},
    {Topic::kManagement, "Suggested management", kManagementFiles, kPerIncident, kEveryChoice,
     ReadManagementTopic},
    {Topic::kReferences, "Case references", kReferenceFiles, kShared, kOncePerRun, ReadReferenceTopic},
    {Topic::kNonEnglish, "Nonenglish references", kNonEnglishFiles, kShared, kOncePerRun, ReadNonEnglishTopic,
     true},
}};

// Every topic is described once, and every data file is read by a topic.
consteval bool EachTopicOnce() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (kTable[i].id == kTable[j].id) return false;
    }
  }
  return true;
}
static_assert(EachTopicOnce());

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

int TopicDescriptor::MenuRow() const {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (kTable[i].id == id) return static_cast<int>(i);
  }
  return 0;
}

std::span<const TopicDescriptor> TopicTable() { return kTable; }

const TopicDescriptor& Describe(Topic topic) {
  for (const TopicDescriptor& d : kTable) {
    if (d.id == topic) return d;
  }
  return kTable[0];  // every value of Topic is in the table (EachTopicOnce, kTopicCount)
}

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
  const data::ReadingFiles reading(files);
  MissingFiles missing = topic.read(reading, incident, shelf, heap);
  std::vector<DamageNote>& notes = shelf.damage[static_cast<std::size_t>(topic.MenuRow())];
  notes.clear();
  for (const data::Problem& p : data::DamageIn(reading, {topic.Shared() ? 0 : incident, topic.files})) {
    notes.push_back({p.file, p.offset, p.what, p.brief.empty() ? p.what : p.brief, p.field});
  }
  return missing;
}

}  // namespace misadose
