// What loading costs each topic, in the program's own process: for the
// largest block of the data set, the system calls of a visit that loads
// (opens and reads, as DirectoryFiles counts them) beside the 512-byte reads
// that the bytes the topic reads need, and the wall time of a visit that
// loads against one that shows what was kept.
//
// The platform is a small one of its own: the real data files and the real
// clock (the topics redraw the status line while they read), scripted keys
// that leave each topic at once, and no terminal.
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
#include "records/layout.h"
#include "topics/topics.h"

namespace misadose {
namespace {

struct NoKeyLeft : std::exception {
  const char* what() const noexcept override { return "a topic waited for a key the script did not have"; }
};

class BenchPlatform final : public Platform {
 public:
  explicit BenchPlatform(const std::string& dir) : files_(dir) {}

  void Queue(std::initializer_list<KeyStroke> keys) { keys_.insert(keys_.end(), keys); }
  const DirectoryFiles::Counters& Counters() const { return files_.counters(); }
  int sleeps = 0;  // a notice would sleep

  void Bell() override {}
  bool KeyWaiting() override {
    if (keys_.empty()) throw NoKeyLeft{};
    return true;
  }
  KeyStroke TakeKey() override {
    if (keys_.empty()) throw NoKeyLeft{};
    KeyStroke k = keys_.front();
    keys_.pop_front();
    return k;
  }
  ClockTime Now() override { return LocalClockNow(); }
  void Sleep(std::uint32_t) override { ++sleeps; }
  std::unique_ptr<DataFile> OpenDataFile(std::string_view name) override { return files_.Open(name); }
  void SetBreakEnabled(bool) override {}

 private:
  DirectoryFiles files_;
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
  std::uint32_t IndexOffset(const layout::IndexFile& index, std::uint16_t incident) {
    return Number(index.name, index.EntryAt(incident), index.offsetWidth);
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

Span CasesSpan(Files& f, std::uint16_t incident) {
  namespace c = layout::cases;
  const std::uint32_t record = c::RecordAt(incident);
  std::uint32_t lines = 0;
  while (lines < c::kCommentLines) {
    ++lines;  // the first empty line is read too
    if (f.Blank(c::kFile, record + c::kCommentsAt + c::kCommentWidth * (lines - 1), c::kCommentWidth)) break;
  }
  return Span{record, record + c::kCommentsAt + c::kCommentWidth * lines};
}

Span ToxSpan(Files& f, std::uint16_t incident) {
  namespace t = layout::tox;
  const std::uint32_t block = f.IndexOffset(t::kIndex, incident);
  const std::uint32_t entries = f.Number(t::kIndex.dataName, block + t::kCount.offset, t::kCount.width);
  Span s{block + t::kCount.offset, block + t::kCount.offset + t::kCount.width};
  if (entries > 0) {
    s.end = block + t::kEntriesAt + t::kEntryLength * (entries - 1) + t::kLineWidth * t::kLinesPerEntry;
  }
  return s;
}

Span TherapySpan(Files& f, std::uint16_t incident) {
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

Span ManageSpan(Files& f, std::uint16_t incident) {
  namespace m = layout::manage;
  const std::string_view file = m::kIndex.dataName;
  const std::uint32_t block = f.IndexOffset(m::kIndex, incident);
  const std::uint32_t sections = f.Number(file, block + m::kSectionCount.offset, m::kSectionCount.width);
  Span s{block + m::kSectionCount.offset, block + m::CountAt(sections) + m::kCountWidth};
  std::uint32_t at = block + m::LinesAt(sections);
  for (std::uint32_t i = 1; i <= sections; ++i) {
    const std::uint32_t stored = f.Number(file, block + m::CountAt(i), m::kCountWidth);
    const std::uint32_t kept = std::min<std::uint32_t>(stored, i == 1 ? kManagementMenuLinesMax : kManagementSectionLines);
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
    const std::uint32_t kept = std::min<std::uint32_t>(stored, kAbstractLinesMax);
    s.end = kept > 0 ? record + n::kAbstractAt + n::kLineStride * (kept - 1) + n::kLineWidth
                     : record + n::kCitationsAt + n::kLineStride * (n::kCitationLines - 1) + n::kLineWidth;
    record += n::RecordLength(stored);
  }
  return s;
}

// The incident whose block is largest.
std::uint16_t Largest(const std::function<Span(std::uint16_t)>& span) {
  std::uint16_t best = 1;
  for (std::uint16_t k = 2; k <= layout::kIncidents; ++k) {
    if (span(k).Bytes() > span(best).Bytes()) best = k;
  }
  return best;
}

// --- The topics, visited ---

struct Kept {
  ShellBuffers buffers;
  TopicMemory topics;
};

class Bench {
 public:
  explicit Bench(const std::string& dir) : platform_(dir) {
    AllocateLineBlocks(ui_.heap, kept_.buffers);
    DrawBackground(ui_);
    DrawTitleBar(ui_);
  }
  ~Bench() {
    FreeAbstracts();
    FreeLineBlocks(ui_.heap, kept_.buffers);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  void Visit(int topic, std::uint16_t incident, bool load) {
    ShellBuffers& b = kept_.buffers;
    switch (topic) {
      case 1:
        platform_.Queue({kEsc});
        CasesTopic(ui_, incident);
        break;
      case 2:
        platform_.Queue({kEsc});
        ToxicitiesTopic(ui_, incident, load, b.toxLines, kept_.topics.toxLineCount);
        break;
      case 3:
        platform_.Queue({kEsc});
        InterventionsTopic(ui_, incident, load, kept_.topics.indications, b.therapyLines,
                           kept_.topics.indicationCount, kept_.topics.indicationRanges);
        break;
      case 4:
        platform_.Queue({kEsc});
        ManagementTopic(ui_, incident, load, kept_.topics.managementCounts, kept_.topics.managementMenu,
                        b.managementTexts);
        break;
      case 5:
        platform_.Queue({kEsc});
        ReferencesTopic(ui_, b.referenceLines, load);
        break;
      case 6:
        if (load) FreeAbstracts();  // a loading visit allocates them afresh
        platform_.Queue({kSpace, kEsc});
        NonEnglishTopic(ui_, b.nonEnglishCitations, b.abstractLines, kept_.topics.abstractCounts, b.nonEnglishIntro,
                        load);
        abstractsHeld_ = abstractsHeld_ || load;
        break;
      default:
        break;
    }
  }

  DirectoryFiles::Counters Counters() const { return platform_.Counters(); }
  int Sleeps() const { return platform_.sleeps; }

 private:
  void FreeAbstracts() {
    if (!abstractsHeld_) return;
    misadose::FreeAbstracts(ui_.heap, kept_.buffers.abstractLines, kept_.topics.abstractCounts);
    abstractsHeld_ = false;
  }

  BenchPlatform platform_;
  Ui ui_{platform_};
  Kept kept_;
  bool abstractsHeld_ = false;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Timing {
  double median = 0, fastest = 0;  // microseconds
};

Timing TimeVisits(Bench& bench, int topic, std::uint16_t incident, bool load, int visits) {
  std::vector<double> us;
  for (int i = 0; i < visits; ++i) {
    const auto start = std::chrono::steady_clock::now();
    bench.Visit(topic, incident, load);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  return Timing{Median(us), *std::min_element(us.begin(), us.end())};
}

struct TopicCase {
  int topic;
  const char* name;
  std::string_view file;
  bool indexed;     // found through an index file, whose entry takes one read
  bool keepsLines;  // later visits show what the first one read
  std::function<std::uint16_t(Files&)> incident;
  std::function<Span(Files&, std::uint16_t)> span;
};

int Run(const std::string& dir, int visits) {
  std::printf("\nLoading cost per topic, largest block of the data set: %s\n", dir.c_str());
  std::printf("  reproduce: build/bench/loading_bench [--data DIR] [--visits N]\n");
  std::printf("  (median of %d visits; a visit opens the topic and leaves it with ESC at once)\n", visits);
  Files files(dir);
  const std::vector<TopicCase> cases = {
      {1, "case characteristics", layout::cases::kFile, false, false,
       [](Files& f) { return Largest([&](std::uint16_t k) { return CasesSpan(f, k); }); }, CasesSpan},
      {2, "toxicities", layout::tox::kIndex.dataName, true, true,
       [](Files& f) { return Largest([&](std::uint16_t k) { return ToxSpan(f, k); }); }, ToxSpan},
      {3, "interventions", layout::therapy::kIndex.dataName, true, true,
       [](Files& f) { return Largest([&](std::uint16_t k) { return TherapySpan(f, k); }); }, TherapySpan},
      {4, "management", layout::manage::kIndex.dataName, true, true,
       [](Files& f) { return Largest([&](std::uint16_t k) { return ManageSpan(f, k); }); }, ManageSpan},
      {5, "case references", layout::sortref::kFile, false, true, [](Files&) { return std::uint16_t{1}; },
       [](Files&, std::uint16_t) { return SortrefSpan(); }},
      {6, "non-English references", layout::nonrefs::kFile, false, true, [](Files&) { return std::uint16_t{1}; },
       [](Files& f, std::uint16_t) { return NonrefsSpan(f); }},
  };

  std::printf("  %-24s %-8s %-12s %6s %5s %5s %5s %9s %8s %9s %9s\n", "topic", "incident", "data bytes", "bytes",
              "reads", "bound", "opens", "load+show", "show", "loading", "fastest");
  Bench bench(dir);
  for (const TopicCase& c : cases) {
    const std::uint16_t incident = c.incident(files);
    const Span span = c.span(files, incident);
    const std::uint32_t bound = span.Blocks() + (c.indexed ? 1 : 0);
    const std::uint64_t expectedOpens = c.indexed ? 2 : 1;

    const DirectoryFiles::Counters before = bench.Counters();
    bench.Visit(c.topic, incident, true);
    const DirectoryFiles::Counters after = bench.Counters();
    const std::uint64_t reads = after.reads - before.reads;
    const std::uint64_t opens = after.opens - before.opens;

    const Timing loading = TimeVisits(bench, c.topic, incident, true, visits);
    const Timing showing = c.keepsLines ? TimeVisits(bench, c.topic, incident, false, visits) : Timing{};
    const double load = loading.median - showing.median;
    const double fastest = loading.fastest - showing.fastest;
    char range[32];
    std::snprintf(range, sizeof range, "%u-%u", span.first, span.end - 1);
    auto us = [](double v) {
      char b[16];
      std::snprintf(b, sizeof b, "%.0f us", v);
      return std::string(b);
    };
    const bool good = reads <= bound && opens == expectedOpens && load < 1000;
    std::printf("  %d %-22s %-8s %-12s %6u %5llu %5u %5llu %9s %8s %9s %9s  %s\n", c.topic, c.name,
                c.topic >= 5 ? "all" : std::to_string(incident).c_str(), range, span.Bytes(),
                static_cast<unsigned long long>(reads), bound, static_cast<unsigned long long>(opens),
                us(loading.median).c_str(), c.keepsLines ? us(showing.median).c_str() : "-", us(load).c_str(),
                us(fastest).c_str(), good ? "ok" : "MISSED");
  }
  std::printf("  data bytes: from the first byte of the first field the visit reads in the topic's data\n"
              "  file to the last byte of the last; bound: the 512-byte reads that cover them from the first,\n"
              "  plus one for the index entry; reads and opens: pread and openat calls counted by\n"
              "  DirectoryFiles. loading = load+show - show, medians (topic 1 reads on every visit: its whole\n"
              "  visit); fastest: the same from the fastest visits. Goal: reads <= bound, loading well under 1 ms.\n");
  if (bench.Sleeps() > 0) {
    std::printf("  a timed notice showed during the visits: a data file is missing in %s\n", dir.c_str());
  }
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
