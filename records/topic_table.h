// Every topic held about an incident, described once: its menu name, the
// data files it reads, whether those hold a part for each incident or one
// for all, which visits read them again, and its reader. The order of the
// table is the order of the topic menu, so a topic's menu row and the
// number of its heading in a report come from its place here. The main
// loop's caching, Find's index, the reports, the soak, the benchmarks and
// the data tool's screen walk go through the table; the screens' side
// (topics/) holds each topic's screen and key help.
#pragma once

#include <array>
#include <cstddef>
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

// How a document lays a topic's lines out (report/): a window of lines
// with labelled values and comments; a list of entries, each with a
// timeline; charts of timed entries, one for each indication; a menu of
// labelled values, each with its text; a list of lines; citations, each
// with its abstract.
enum class TopicForm { kWindow, kTimedList, kCharts, kMenu, kList, kCitations };

struct TopicLines;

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
  // The lines it shows, from what its reader put on the shelf
  // (records/shown_lines.h).
  TopicLines (*lines)(const TopicShelf& shelf);
  TopicForm form;
  std::string_view anchor;  // its name in a web page's links: "non-english"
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
// The description of `topic`. A value outside the enumeration stops the
// program: there is no row to give for it.
const TopicDescriptor& Describe(Topic topic);
// The topics of one scope, in the order of the table.
std::vector<TopicDescriptor> TopicsOf(TopicScope scope);
// Those the same for every incident.
inline std::vector<TopicDescriptor> SharedTopics() { return TopicsOf(TopicScope::kShared); }

// Whether a table keyed by topic (rows with an `id`, made with
// std::to_array so that its size is the number of rows written) has one
// row for each topic, none twice, and every row filled (`filled`). Each
// keyed table asserts it, so a topic added to the enumeration without its
// rows fails the build.
template <typename Row, std::size_t N, typename Filled>
consteval bool EachTopicOnce(const std::array<Row, N>& rows, Filled filled) {
  if (N != static_cast<std::size_t>(kTopicCount)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<int>(rows[i].id) < 0 || static_cast<int>(rows[i].id) >= kTopicCount) return false;
    if (!filled(rows[i])) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (rows[i].id == rows[j].id) return false;
    }
  }
  return true;
}

}  // namespace misadose
