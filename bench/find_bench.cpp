// What Find costs: building its index (every line of every topic of every
// incident, read through the readers) and answering each key typed, on
// the largest data set the format allows.
//
// The largest data set (tools/largest_data_set.h) fills every field with
// one character; a second copy fills every field with words drawn from a
// small vocabulary of made-up and neutral words instead, so that a query
// finds matches through all of it, as it would in a full data set. Each
// query is typed one key at a time and then taken back with Backspace,
// each key measured:
//
// - search: FindSearch::Set, the matches in their order;
// - key to answer: the Find window taking the key on a headless console
//   with the status line running, searching and drawing its answer, until
//   it waits for the next key.
//
//   find_bench [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "find/find_index.h"
#include "find/find_window.h"
#include "frontmatter/status_line.h"
#include "records/layout.h"
#include "tests/support/files_in_memory.h"
#include "tools/file_writer.h"
#include "tools/largest_data_set.h"

namespace misadose {
namespace {

MemoryFiles SampleFiles() { return testing::FilesInMemory(MISADOSE_SAMPLE_DATA); }

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Words to fill a field with: made up or neutral, none clinical.
constexpr std::string_view kVocabulary[] = {
    "placeholder", "demonstration", "sample", "measure", "line",   "text",     "value",   "series",
    "figure",      "example",       "note",   "entry",   "record", "item",     "layout",  "view",
    "generic",     "wording",       "field",  "table",   "page",   "section",  "column",  "mark",
    "lorem",       "ipsum",         "dolor",  "amet",    "quux",   "fnord",    "zorblat", "wibble",
    "mixture",     "context",       "order",  "level",   "range",  "interval", "period",  "phase",
};

std::string Words(std::mt19937& rng, std::size_t width) {
  std::string out;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kVocabulary) - 1), number(0, 99);
  while (out.size() < width) {
    if (!out.empty()) out += ' ';
    out += rng() % 5 == 0 ? std::to_string(number(rng)) : std::string(kVocabulary[pick(rng)]);
  }
  out.resize(width);
  return out;
}

// Every text of the set, as long as it is, in words.
data::DataSet Worded(data::DataSet d) {
  std::mt19937 rng(1);
  const auto fill = [&](std::string& s) {
    if (!s.empty()) s = Words(rng, s.size());
  };
  for (data::Incident& incident : d.incidents) {
    for (auto& pair : incident.cases.pairs) {
      for (std::string& line : pair) fill(line);
    }
    for (std::string& c : incident.cases.comments) fill(c);
    for (data::ToxicityEntry& t : incident.toxicities) {
      fill(t.first);
      fill(t.second);
      fill(t.third);
    }
    for (data::Indication& i : incident.indications) {
      fill(i.name);
      for (data::Therapy& t : i.therapies) {
        for (std::string& line : t.lines) fill(line);
      }
    }
    for (data::Measure& m : incident.measures) {
      fill(m.name);
      fill(m.when);
      for (std::string& line : m.text) fill(line);
    }
  }
  for (std::string& r : d.references) fill(r);
  for (data::NonEnglishReference& r : d.nonEnglish) {
    for (std::string& line : r.citation) fill(line);
    for (std::string& line : r.abstract) fill(line);
  }
  return d;
}

MemoryFiles Files(const data::DataSet& d) {
  MemoryFiles files;
  for (const data::FileImage& f : data::BuildFiles(d)) files.Put(f.name, f.bytes);
  return files;
}

// What is typed: each query a key at a time, then taken back.
constexpr std::string_view kQueries[] = {
    "placeholder", "demonstration line", "sample 12", "melphalan", "amet dolor", "e", "zq",
};

struct Figures {
  std::vector<double> keys;   // every key
  std::vector<double> first;  // the first key of each query (through everything)
  std::size_t matchesOfOneLetter = 0;
};

void Summarise(const char* what, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const double median = v.empty() ? 0 : v[v.size() / 2];
  const double p99 = v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
  std::printf("    %-34s median %8.1f us   99%% %8.1f us   worst %8.1f us   (%zu keys)\n", what, median, p99,
              v.empty() ? 0 : v.back(), v.size());
}

Figures SearchAlone(const FindIndex& index, int rounds) {
  Figures f;
  for (int r = 0; r < rounds; ++r) {
    for (std::string_view q : kQueries) {
      FindSearch search(index);
      std::string typed;
      const auto key = [&](bool first) {
        const Clock::time_point t0 = Clock::now();
        search.Set(typed);
        const double us = Us(Clock::now() - t0);
        f.keys.push_back(us);
        if (first) f.first.push_back(us);
      };
      for (char c : q) {
        typed.push_back(c);
        key(typed.size() == 1);
        if (typed == "e") f.matchesOfOneLetter = search.Results().size();
      }
      while (!typed.empty()) {
        typed.pop_back();
        key(false);
      }
    }
  }
  return f;
}

Figures KeyToAnswer(const DataFiles& files, int rounds) {
  HeadlessPlatform p;
  Ui ui(p);
  StatusLine status(ui);
  FindWindow find(ui, &files);
  find.Index();
  Figures f;
  Clock::time_point last{};
  bool firstKey = false;
  p.onWait = [&](std::uint32_t ms) {
    if (ms != 0) return;
    const Clock::time_point now = Clock::now();
    if (last != Clock::time_point{}) {
      f.keys.push_back(Us(now - last));
      if (firstKey) f.first.push_back(f.keys.back());
    }
    last = now;
  };
  for (int r = 0; r < rounds; ++r) {
    for (std::string_view q : kQueries) {
      for (std::size_t i = 0; i < q.size(); ++i) {
        p.Then([&, i] { firstKey = i == 0; });
        p.Key(keys::Char(q[i]));
      }
      p.Then([&] { firstKey = false; });
      p.Key(keys::kBackspace, static_cast<int>(q.size()));
    }
  }
  p.Key(keys::kEsc);
  find.Run();
  return f;
}

void Measure(const char* name, const MemoryFiles& files, int rounds) {
  const Clock::time_point t0 = Clock::now();
  const FindIndex index(files);
  const double buildMs = Us(Clock::now() - t0) / 1000;
  std::printf("  %s: %d entries, %.1f MiB, index built in %.1f ms\n", name, index.Size(),
              static_cast<double>(index.Bytes()) / (1024.0 * 1024.0), buildMs);
  const Figures search = SearchAlone(index, rounds);
  Summarise("search, every key", search.keys);
  Summarise("search, first key of a query", search.first);
  const Figures answer = KeyToAnswer(files, rounds);
  Summarise("key to answer, every key", answer.keys);
  Summarise("key to answer, first key of a query", answer.first);
  std::printf("    (\"e\" alone matches %zu entries)\n", search.matchesOfOneLetter);
}

int Run(int rounds) {
  std::printf("Find: per-key search latency (%d rounds of the queries", rounds);
  for (std::string_view q : kQueries) std::printf(" \"%.*s\"", static_cast<int>(q.size()), q.data());
  std::printf(", typed and taken back)\n  reproduce: build/bench/find_bench [--rounds N]\n");
  const data::DataSet largest = data::LargestDataSet();
  Measure("largest data set, in words", Files(Worded(largest)), rounds);
  Measure("largest data set as generated", Files(largest), rounds);
  Measure("sample data set", SampleFiles(), rounds);
  return 0;
}

}  // namespace
}  // namespace misadose

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::fprintf(stderr, "usage: find_bench [--rounds N]\n");
      return 2;
    }
  }
  return misadose::Run(rounds);
}
