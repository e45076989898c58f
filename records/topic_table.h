// Every topic held about an incident, described once: its menu name, the
// data files it reads, whether those hold a part for each incident or one
// for all, which visits read them again, and its reader. The order of the
// table is the order of the topic menu, so a topic's menu row and the
// number of its heading in a report come from its place here. The main
// loop's caching, Find's index, the reports, the soak, the benchmarks and
// the data tool's screen walk go through the table; the screens' side
// (topics/) holds each topic's screen and key help.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "records/block_heap.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/record_file.h"
#include "records/shelf.h"

namespace misadose {

// Whether a topic's files hold a part for each incident or one for all.
enum class TopicScope { kPerIncident, kShared };

// Which visits of a topic read its files again: every visit; the first
// after each choice from the main menu (and any visit for another incident
// than the one read); or only the first of the run.
enum class TopicReload { kEveryVisit, kEveryChoice, kOncePerRun };

struct TopicDescriptor {
  Topic id;
  std::string_view menuName;                // as the topic menu lists it
  std::span<const std::string_view> files;  // the data files it reads, in the order tried
  TopicScope scope;
  TopicReload reload;
  // Reads the topic of `incident` (a shared topic reads its one part) onto
  // the shelf, with heap blocks from `heap` where the reader allocates
  // them; returns the files it could not open, in the order tried.
  MissingFiles (*read)(const DataFiles& files, int incident, TopicShelf& shelf, BlockHeap& heap);
  // Whether the reader allocates heap blocks of its own (beside the ones
  // LineBlocks lends for the run): it frees those of the reading before.
  bool allocates = false;

  bool Shared() const { return scope == TopicScope::kShared; }
  // The topic's row in the topic menu, from 0.
  int MenuRow() const;
  // The number of its heading in a report: its row from 1.
  int Number() const { return MenuRow() + 1; }
};

// Reads the topic as its reader does, then judges the bytes the reader
// read (records/file_judgement.h) for that incident, through the same open
// files and without reading them again: the damage found is on the shelf
// (TopicShelf::damage) for as long as what was read is. Returns the files
// the reader could not open.
MissingFiles ReadTopic(const TopicDescriptor& topic, const DataFiles& files, int incident, TopicShelf& shelf,
                       BlockHeap& heap);

// Every topic, in the order of the topic menu.
std::span<const TopicDescriptor> TopicTable();
const TopicDescriptor& Describe(Topic topic);
// The topics of one scope, in the order of the table.
std::vector<TopicDescriptor> TopicsOf(TopicScope scope);
// Those the same for every incident.
inline std::vector<TopicDescriptor> SharedTopics() { return TopicsOf(TopicScope::kShared); }

}  // namespace misadose
