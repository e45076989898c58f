// What loading costs each topic, in the program's own process: for the
// largest block of the data set, the system calls of a visit that loads
// (opens and reads, as DirectoryFiles counts them) beside the 512-byte reads
// that the bytes the topic reads need, the wall time of a visit that loads
// against one that shows what was kept, and that of the topic's reader
// (records/) called on its own.
//
// Around the topics stands what the program sets up: the data files
// through DirectoryFiles, the line heap, the shelf with its line blocks, and
// a console whose waits redraw the status line. The platform is a small one
// of its own: the real clock, scripted keys that leave each topic at once,
// and no terminal.
//
//   loading_bench [--data DIR] [--visits N]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "records/cases.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/interventions.h"
#include "records/layout.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
#include "records/shelf.h"
#include "records/tables.h"
#include "records/topic_table.h"
#include "records/toxicities.h"
#include "topics/topics.h"

namespace misadose {
namespace {

struct NoKeyLeft : std::exception {
  const char* what() const noexcept override { return "a topic waited for a key the script did not have"; }
};

class BenchPlatform final : public Display, public InputSource {
 public:
  void Queue(std::initializer_list<KeyStroke> keys) { keys_.insert(keys_.end(), keys); }
  int sleeps = 0;  // a notice would sleep

  void Present() override {}
  void Bell() override {}
  bool KeyWaiting() override {
    if (keys_.empty()) throw NoKeyLeft{};
    return true;
  }
  Input TakeInput() override {
    if (keys_.empty()) throw NoKeyLeft{};
    KeyStroke k = keys_.front();
    keys_.pop_front();
    return k;
  }
  ClockTime Now() override { return LocalClockNow(); }
  void Sleep(std::uint32_t) override { ++sleeps; }
  void SetBreakEnabled(bool) override {}

 private:
  std::deque<KeyStroke> keys_;
};

constexpr KeyStroke kEsc{27, 0x01};
constexpr KeyStroke kSpace{' ', 0x39};

// --- The data set, read directly, to find the largest blocks and the bytes
// the topics read of them. ---

class Files {
 public:
  explicit Files(const std::string& dir) : dir_(dir) {}
  const std::string& Of(std::string_view name) {
    auto it = cache_.find(std::string(name));
    if (it != cache_.end()) return it->second;
    std::ifstream in(std::filesystem::path(dir_) / std::string(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + std::string(name) + " in " + dir_);
    std::stringstream s;
    s << in.rdbuf();
    return cache_[std::string(name)] = s.str();
  }
  // A right-aligned decimal field, the way the program converts it.
  std::uint32_t Number(std::string_view name, std::uint32_t offset, std::uint32_t width) {
    const std::string& f = Of(name);
    std::uint32_t v = 0;
    std::uint32_t i = offset;
    while (i < offset + width && i < f.size() && f[i] == ' ') ++i;
    for (; i < offset + width && i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
      v = v * 10 + static_cast<std::uint32_t>(f[i] - '0');
    }
    return v;
  }
  bool Blank(std::string_view name, std::uint32_t offset, std::uint32_t width) {
    const std::string& f = Of(name);
    for (std::uint32_t i = offset; i < offset + width && i < f.size(); ++i) {
      if (f[i] != ' ' && f[i] != '\0') return false;
    }
    return true;
  }
  std::uint32_t IndexOffset(const layout::IndexFile& index, int incident) {
    return Number(index.name, index.EntryAt(static_cast<std::uint32_t>(incident)), index.offsetWidth);
  }

 private:
  std::string dir_;
  std::map<std::string, std::string> cache_;
};

// The bytes of the data file a visit reads: from the first byte of the
// first field to the last byte of the last.
struct Span {
  std::uint32_t first = 0, end = 0;
  std::uint32_t Bytes() const { return end - first; }
  // 512-byte reads that cover the span from its first byte.
  std::uint32_t Blocks() const { return (Bytes() + 511) / 512; }
};

Span CasesSpan(Files& f, int incident) {
  namespace c = layout::cases;
  const std::uint32_t record = c::RecordAt(static_cast<std::uint32_t>(incident));
  std::uint32_t lines = 0;
  while (lines < c::kCommentLines) {
    ++lines;  // the first empty line is read too
    if (f.Blank(c::kFile, record + c::kCommentsAt + c::kCommentWidth * (lines - 1), c::kCommentWidth)) break;
  }
  return Span{record, record + c::kCommentsAt + c::kCommentWidth * lines};
}

Span ToxSpan(Files& f, int incident) {
  namespace t = layout::tox;
  const std::uint32_t block = f.IndexOffset(t::kIndex, incident);
  const std::uint32_t entries = f.Number(t::kIndex.dataName, block + t::kCount.offset, t::kCount.width);
  Span s{block + t::kCount.offset, block + t::kCount.offset + t::kCount.width};
  if (entries > 0) {
    s.end = block + t::kEntriesAt + t::kEntryLength * (entries - 1) + t::kLineWidth * t::kLinesPerEntry;
  }
  return s;
}

Span TherapySpan(Files& f, int incident) {
  namespace t = layout::therapy;
  const std::string_view file = t::kIndex.dataName;
  const std::uint32_t block = f.IndexOffset(t::kIndex, incident);
  const std::uint32_t indications = f.Number(file, block + t::kIndicationCount.offset, t::kIndicationCount.width);
  Span s{block + t::kIndicationCount.offset, block + t::kIndicationCount.offset + t::kIndicationCount.width};
  std::uint32_t record = block + t::kRecordsAt;
  for (std::uint32_t k = 1; k <= indications; ++k) {
    const std::uint32_t therapies = f.Number(file, record + t::kTherapyCount.offset, t::kTherapyCount.width);
    s.end = record + t::kTherapyCount.offset + t::kTherapyCount.width;
    if (therapies == 0) break;
    for (std::uint32_t n = 1; n <= therapies; ++n) {
      s.end = record + t::kHeaderLength + t::kLineWidth * t::kLinesPerRecord;
      record += t::kRecordLength;
    }
  }
  return s;
}

Span ManageSpan(Files& f, int incident) {
  namespace m = layout::manage;
  const std::string_view file = m::kIndex.dataName;
  const std::uint32_t block = f.IndexOffset(m::kIndex, incident);
  const std::uint32_t sections = f.Number(file, block + m::kSectionCount.offset, m::kSectionCount.width);
  Span s{block + m::kSectionCount.offset, block + m::CountAt(sections) + m::kCountWidth};
  std::uint32_t at = block + m::LinesAt(sections);
  for (std::uint32_t i = 1; i <= sections; ++i) {
    const std::uint32_t stored = f.Number(file, block + m::CountAt(i), m::kCountWidth);
    const auto limit = static_cast<std::uint32_t>(i == 1 ? kManagementMenuLinesMax : kManagementSectionLines);
    const std::uint32_t kept = std::min(stored, limit);
    if (kept > 0) s.end = at + m::kLineStride * (kept - 1) + m::kLineWidth;
    at += m::kLineStride * stored;
  }
  return s;
}

Span SortrefSpan() {
  namespace r = layout::sortref;
  return Span{r::LineAt(1), r::LineAt(r::kLines) + r::kLineWidth};
}

Span NonrefsSpan(Files& f) {
  namespace n = layout::nonrefs;
  Span s{0, 0};
  std::uint32_t record = 0;
  for (std::uint32_t i = 1; i <= n::kReferences; ++i) {
    const std::uint32_t stored = f.Number(n::kFile, record + n::kAbstractCount.offset, n::kAbstractCount.width);
    const std::uint32_t kept = std::min(stored, static_cast<std::uint32_t>(kAbstractLinesMax));
    s.end = kept > 0 ? record + n::kAbstractAt + n::kLineStride * (kept - 1) + n::kLineWidth
                     : record + n::kCitationsAt + n::kLineStride * (n::kCitationLines - 1) + n::kLineWidth;
    record += n::RecordLength(stored);
  }
  return s;
}

// The incident whose block is largest.
int Largest(const std::function<Span(int)>& span) {
  int best = 1;
  for (int k = 2; k <= kIncidentCount; ++k) {
    if (span(k).Bytes() > span(best).Bytes()) best = k;
  }
  return best;
}

// --- The topics, visited ---

class Bench {
 public:
  explicit Bench(const std::string& dir) : files_(dir) {
    DrawBackground(ui_);
    DrawTitleBar(ui_);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  void Visit(Topic topic, int incident, bool load) {
    // The citations open on their introduction page.
    if (Describe(topic).form == TopicForm::kCitations) {
      platform_.Queue({kSpace, kEsc});
    } else {
      platform_.Queue({kEsc});
    }
    VisitTopic(ui_, files_, heap_, topic, incident, load, shelf_);
  }

  // What the loading visit does before it shows anything: the topic's
  // reader into the same shelf (a reader frees the blocks it allocated
  // the time before). Returns how many files it could not open.
  std::size_t Load(Topic topic, int incident) { return Describe(topic).read(files_, incident, shelf_, heap_).size(); }

  DataFiles::Counters Counters() const { return files_.counters(); }
  int Sleeps() const { return platform_.sleeps; }

 private:
  DirectoryFiles files_;
  BenchPlatform platform_;
  Ui ui_{platform_};
  StatusLine status_{ui_};
  BlockHeap heap_;
  TopicShelf shelf_;
  LineBlocks blocks_{heap_, shelf_};
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Timing {
  double median = 0, fastest = 0;  // microseconds
};

// Times `run` `times` times, each after `prepare` (not timed).
Timing Time(int times, const std::function<void()>& prepare, const std::function<void()>& run) {
  std::vector<double> us;
  for (int i = 0; i < times; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    run();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  return Timing{Median(us), *std::min_element(us.begin(), us.end())};
}

Timing TimeVisits(Bench& bench, Topic topic, int incident, bool load, int visits) {
  return Time(visits, [] {}, [&] { bench.Visit(topic, incident, load); });
}

// How to find a topic's largest block, by the data file it reads its lines
// from (the last of its files).
struct TopicCase {
  const char* name;
  std::string_view file;
  bool indexed;     // found through an index file, whose entry takes one read
  std::function<int(Files&)> incident;
  std::function<Span(Files&, int)> span;
};

int Run(const std::string& dir, int visits) {
  std::printf("\nLoading cost per topic, largest block of the data set: %s\n", dir.c_str());
  std::printf("  reproduce: build/bench/loading_bench [--data DIR] [--visits N]\n");
  std::printf("  (median of %d visits; a visit opens the topic and leaves it with ESC at once)\n", visits);
  Files files(dir);
  const std::vector<TopicCase> cases = {
      {"case characteristics", layout::cases::kFile, false,
       [](Files& f) { return Largest([&](int k) { return CasesSpan(f, k); }); }, CasesSpan},
      {"toxicities", layout::tox::kIndex.dataName, true,
       [](Files& f) { return Largest([&](int k) { return ToxSpan(f, k); }); }, ToxSpan},
      {"interventions", layout::therapy::kIndex.dataName, true,
       [](Files& f) { return Largest([&](int k) { return TherapySpan(f, k); }); }, TherapySpan},
      {"management", layout::manage::kIndex.dataName, true,
       [](Files& f) { return Largest([&](int k) { return ManageSpan(f, k); }); }, ManageSpan},
      {"case references", layout::sortref::kFile, false, [](Files&) { return 1; },
       [](Files&, int) { return SortrefSpan(); }},
      {"non-English references", layout::nonrefs::kFile, false, [](Files&) { return 1; },
       [](Files& f, int) { return NonrefsSpan(f); }},
  };

  std::printf("  %-24s %-8s %-12s %6s %5s %5s %5s %9s %8s %9s %9s %9s\n", "topic", "incident", "data bytes", "bytes",
              "reads", "bound", "opens", "load+show", "show", "loading", "fastest", "reader");
  Bench bench(dir);
  std::size_t missing = 0;
  for (const TopicDescriptor& d : TopicTable()) {
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const TopicCase& c) { return c.file == d.files.back(); });
    if (found == cases.end()) {
      std::printf("  %d %-22s no block known for %s\n", d.Number(), std::string(d.menuName).c_str(),
                  std::string(d.files.back()).c_str());
      continue;
    }
    const TopicCase& c = *found;
    const Topic topic = d.id;
    const int incident = c.incident(files);
    const Span span = c.span(files, incident);
    const std::uint32_t bound = span.Blocks() + (c.indexed ? 1 : 0);
    const std::uint64_t expectedOpens = c.indexed ? 2 : 1;

    const DataFiles::Counters before = bench.Counters();
    bench.Visit(topic, incident, true);
    const DataFiles::Counters after = bench.Counters();
    const std::uint64_t reads = after.reads - before.reads;
    const std::uint64_t opens = after.opens - before.opens;

    const Timing loading = TimeVisits(bench, topic, incident, true, visits);
    // Later visits show what the first one read, but for a topic read on every visit.
    const bool keepsLines = d.reload != TopicReload::kEveryVisit;
    const Timing showing = keepsLines ? TimeVisits(bench, topic, incident, false, visits) : Timing{};
    const Timing reader = Time(
        visits, [] {}, [&] { missing += bench.Load(topic, incident); });
    const double load = loading.median - showing.median;
    const double fastest = loading.fastest - showing.fastest;
    char range[32];
    std::snprintf(range, sizeof range, "%u-%u", span.first, span.end - 1);
    auto us = [](double v) {
      char b[16];
      std::snprintf(b, sizeof b, "%.0f us", v);
      return std::string(b);
    };
    const bool perIncident = !d.Shared();
    const bool good = reads <= bound && opens == expectedOpens && load < 1000;
    std::printf("  %d %-22s %-8s %-12s %6u %5llu %5u %5llu %9s %8s %9s %9s %9s  %s\n", d.Number(),
                c.name, perIncident ? std::to_string(incident).c_str() : "all", range, span.Bytes(),
                static_cast<unsigned long long>(reads), bound, static_cast<unsigned long long>(opens),
                us(loading.median).c_str(), keepsLines ? us(showing.median).c_str() : "-", us(load).c_str(),
                us(fastest).c_str(), us(reader.median).c_str(), good ? "ok" : "MISSED");
  }
  std::printf("  data bytes: from the first byte of the first field the visit reads in the topic's data\n"
              "  file to the last byte of the last; bound: the 512-byte reads that cover them from the first,\n"
              "  plus one for the index entry; reads and opens: pread and openat calls counted by\n"
              "  DirectoryFiles. loading = load+show - show, medians (topic 1 reads on every visit: its whole\n"
              "  visit); fastest: the same from the fastest visits; reader: the topic's reader (records/)\n"
              "  alone, median. Goal: reads <= bound, loading well under 1 ms.\n");
  if (bench.Sleeps() > 0 || missing > 0) {
    std::printf("  a data file is missing in %s: the figures include its notice\n", dir.c_str());
  }
  // What the start costs before the main menu shows: the folder judged
  // whole, for the note on its row 24.
  const DirectoryFiles folder(dir);
  std::string note;
  const Timing start = Time(std::max(1, visits / 10), [] {}, [&] { note = DamagedDataNote(folder); });
  std::printf("  the start's judgement of the whole folder: %.0f us (median of %d)%s\n", start.median,
              std::max(1, visits / 10), note.empty() ? "" : "; the files are damaged");
  return 0;
}

}  // namespace
}  // namespace misadose

int main(int argc, char** argv) {
  std::string dir = MISADOSE_SAMPLE_DATA;
  int visits = 300;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--data") {
      dir = argv[i + 1];
    } else if (opt == "--visits") {
      visits = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::fprintf(stderr, "usage: loading_bench [--data DIR] [--visits N]\n");
      return 2;
    }
  }
  try {
    return misadose::Run(dir, visits);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loading_bench: %s\n", e.what());
    return 1;
  }
}
