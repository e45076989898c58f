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
//
// With --pty, the real program instead, at a human pace, in a
// pseudo-terminal (80x25, TERM=xterm-256color) on the largest data set in
// words written as a folder: '/' and each key of the queries with a pause
// between keys (--pace MS, 100 by default), each timed from the key to the
// last byte of the screen's answer; and where fzf is installed, fzf in the
// same terminal on the same lines (one a line, as Find sees them) with
// the same keys, and the ratios.
//
//   find_bench --pty [--sample] [--runs N] [--pace MS] [--program PATH] [--before PATH] [--verbose]
//
// (--sample: on the bundled sample data set instead, which is small enough
// for the program to index at the first key into Find;
// --runs: the program N times, each run's figures and how many runs kept
// every key under 2.5 ms; --before: another build of the program run the
// same way first, for figures before and after in one run; --verbose: the
// slowest keys). Each run first types a letter in the main menu as soon as
// it has settled, which opens Find with that letter: the first key after
// opening.
//   find_bench --write-data DIR   (the largest data set in words, for anyone to run the program on)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/headless_platform.h"
#include "find/find_index.h"
#include "find/find_window.h"
#include "frontmatter/status_line.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "tests/support/files_in_memory.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "text/codepage437.h"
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
    // As clinicians write: a misspelt drug with a route, a word too many,
    // a drug under its class's route with a topic word.
    "vinkristine it", "melphalan overdose iv child", "vinblastine it management",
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

// --- At a human pace, in a terminal ---

using testing::PtyOptions;
using testing::PtyTerminal;
using std::chrono::milliseconds;

int MsIntoSecond() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int>(ts.tv_nsec / 1'000'000);
}

// The status line changes just after each second: a key is sent where its
// answer cannot meet the clock's.
void AvoidClockTick(PtyTerminal& t) {
  const int ms = MsIntoSecond();
  if (ms > 900) t.PumpFor(milliseconds(1000 - ms + 30));
  if (MsIntoSecond() < 30) t.PumpFor(milliseconds(30 - MsIntoSecond()));
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sends `bytes` and waits for the answer to settle: from the key to the
// last byte of the answer; nothing when no answer came.
std::optional<double> Answer(PtyTerminal& t, std::string_view bytes) {
  AvoidClockTick(t);
  const std::uint64_t before = t.BytesWritten();
  t.SpaceAfterEsc();
  const Clock::time_point sent = Clock::now();
  t.Send(bytes);
  if (!t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() > before; }, milliseconds(3000))) return {};
  t.WaitQuiet(milliseconds(15), milliseconds(3000));
  return Ms(t.LastOutputAt() - sent);
}

struct PaceFigures {
  std::vector<double> keys;
  std::vector<std::string> typed;  // the query after each key
  double open = 0;        // '/' to Find shown (the program) or start to the list shown (fzf)
  double letter = 0;      // a letter typed in the main menu: Find opened with it and its matches shown
  long long residentKb = 0;  // the program's resident memory after the queries
  int lost = 0;
};

// Each query a key at a time with `pace` between keys, then taken back.
void TypeQueries(PtyTerminal& t, milliseconds pace, PaceFigures& f) {
  for (std::string_view q : kQueries) {
    std::vector<std::string> keys;
    for (char c : q) keys.emplace_back(1, c);
    for (std::size_t i = 0; i < q.size(); ++i) keys.emplace_back("\x7f");
    std::string query;
    for (const std::string& k : keys) {
      t.PumpFor(pace);
      if (k == "\x7f") {
        query.pop_back();
      } else {
        query += k;
      }
      if (const std::optional<double> ms = Answer(t, k)) {
        f.keys.push_back(*ms);
        f.typed.push_back(query);
      } else {
        ++f.lost;
      }
    }
  }
}

long long ResidentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("VmRSS:")) return std::atoll(line.c_str() + 6);
  }
  return 0;
}

bool verbose = false;

void PaceRow(const char* what, const PaceFigures& f) {
  std::vector<double> v = f.keys;
  std::sort(v.begin(), v.end());
  const double median = v.empty() ? 0 : v[v.size() / 2];
  std::printf("    %-30s median %6.2f ms   worst %6.2f ms   opening %6.1f ms", what, median, v.empty() ? 0 : v.back(),
              f.open);
  if (f.letter > 0) std::printf("   first key %5.2f ms", f.letter);
  std::printf("   (%zu keys", v.size());
  if (f.lost > 0) std::printf(", %d without an answer", f.lost);
  std::printf(")\n");
  if (verbose) {
    std::vector<std::size_t> order(f.keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return f.keys[a] > f.keys[b]; });
    std::printf("      slowest:");
    for (std::size_t i = 0; i < std::min<std::size_t>(5, order.size()); ++i) {
      std::printf(" \"%s\" %.2f ms;", f.typed[order[i]].c_str(), f.keys[order[i]]);
    }
    std::printf("\n");
  }
}

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One run of the program: a letter typed in the main menu as soon as the
// menu has settled (Find opens with it, the first key after opening), taken
// back, then the queries; nothing when the program did not get that far.
std::optional<PaceFigures> RunProgram(const std::string& program, const std::string& data, const std::string& work,
                                      milliseconds pace) {
  PaceFigures f;
  PtyOptions o;
  o.program = program;
  o.env["MISADOSE_DATA"] = data;
  o.workDir = work;
  PtyTerminal t(o);
  if (!testing::PassFrontMatter(t)) {
    std::fprintf(stderr, "find_bench: the program did not reach its main menu\n%s\n", t.Dump().c_str());
    return std::nullopt;
  }
  t.WaitQuiet(milliseconds(200), milliseconds(3000));
  const std::optional<double> letter = Answer(t, "m");
  if (!letter || !t.WaitForText(5, 2, "Find: m_", milliseconds(5000))) {
    std::fprintf(stderr, "find_bench: a letter did not open Find\n%s\n", t.Dump().c_str());
    return std::nullopt;
  }
  f.letter = *letter;
  t.PumpFor(pace);
  Answer(t, "\x1b");
  t.PumpFor(pace);
  const std::optional<double> open = Answer(t, "/");
  if (!open || !t.WaitForText(5, 2, "Find: _", milliseconds(5000))) {
    std::fprintf(stderr, "find_bench: Find did not open\n%s\n", t.Dump().c_str());
    return std::nullopt;
  }
  f.open = *open;
  TypeQueries(t, pace, f);
  f.residentKb = ResidentKb(t.pid());
  t.Send("\x1b");
  t.PumpFor(milliseconds(100));
  t.Send("\x1b");
  t.WaitExit(milliseconds(3000));
  return f;
}

int HumanPace(const std::string& program, const std::string& earlier, int runs, milliseconds pace, bool sample) {
  std::printf("Find at a human pace: the program in a pty (80x25, TERM=xterm-256color), %lld ms between keys,\n"
              "a letter typed in the main menu (Find opens with it), then the queries of the warm run typed\n"
              "and taken back, each key until the screen settled\n"
              "  reproduce: build/bench/find_bench --pty [--sample] [--runs N] [--pace MS] [--program PATH] [--before PATH]\n",
              static_cast<long long>(pace.count()));
  // The largest set in words, or the bundled sample set: the one a set
  // small enough to be indexed at the first key, the other indexed ahead.
  const data::DataSet worded = Worded(data::LargestDataSet());
  testing::ScratchDir scratch;
  if (!sample) {
    for (const data::FileImage& f : data::BuildFiles(worded)) scratch.Write(f.name, f.bytes);
  }
  const std::string folder = sample ? std::string(MISADOSE_SAMPLE_DATA) : scratch.str();
  const char* setName = sample ? "the sample data set" : "largest data set in words";
  const DirectoryFiles onDisk(folder);
  testing::ScratchDir work;

  const auto runAll = [&](const std::string& path, const char* label) -> std::optional<PaceFigures> {
    std::printf("  %s, %s (%s):\n", setName, label, path.c_str());
    PaceFigures all;
    int under = 0;
    double worst = 0;
    for (int r = 0; r < runs; ++r) {
      std::optional<PaceFigures> f = RunProgram(path, folder, work.str(), pace);
      if (!f) return std::nullopt;
      const double w = std::max(f->letter, f->keys.empty() ? 0 : *std::max_element(f->keys.begin(), f->keys.end()));
      under += w < 2.5 ? 1 : 0;
      worst = std::max(worst, w);
      PaceRow(("run " + std::to_string(r + 1)).c_str(), *f);
      all.keys.insert(all.keys.end(), f->keys.begin(), f->keys.end());
      all.typed.insert(all.typed.end(), f->typed.begin(), f->typed.end());
      all.open = std::max(all.open, f->open);
      all.letter = std::max(all.letter, f->letter);
      all.residentKb = std::max(all.residentKb, f->residentKb);
      all.lost += f->lost;
    }
    std::printf("    %d of %d runs with every key (the first too) under 2.5 ms; worst key of all %.2f ms\n", under, runs,
                worst);
    std::printf("    the program's resident memory after the queries: %.1f MiB at most\n",
                static_cast<double>(all.residentKb) / 1024.0);
    return all;
  };
  {
    const FindIndex index(onDisk);
    std::printf("  Find's index on this set (FindIndex::Bytes, this build): %.1f MiB\n",
                static_cast<double>(index.Bytes()) / 1048576.0);
  }
  if (!earlier.empty() && !runAll(earlier, "before")) return 1;
  const std::optional<PaceFigures> found = runAll(program, earlier.empty() ? "this build" : "after");
  if (!found) return 1;
  const PaceFigures& mine = *found;

  const std::string fzf = testing::InstalledProgram("fzf");
  if (fzf.empty()) {
    std::printf("    fzf: not installed (Debian package fzf), no comparison\n");
    return 0;
  }
  // The same lines, one a line, as Find sees them.
  const FindIndex index(onDisk);
  const std::string list = work.str() + "/lines.txt";
  {
    std::ofstream out(list);
    for (int i = 0; i < index.Size(); ++i) out << cp437::ToUtf8(index.Text(i)) << '\n';
  }
  PaceFigures theirs;
  {
    PtyOptions o;
    o.program = "/bin/sh";
    o.args = {"-c", "exec " + fzf + " --no-mouse < " + list};
    o.workDir = work.str();
    const Clock::time_point start = Clock::now();
    PtyTerminal t(o);
    const std::string total = std::to_string(index.Size()) + "/" + std::to_string(index.Size());
    if (!t.WaitForTextAnywhere(total, milliseconds(10000))) {
      std::fprintf(stderr, "find_bench: fzf did not show its list\n%s\n", t.Dump().c_str());
      return 1;
    }
    t.WaitQuiet(milliseconds(15), milliseconds(3000));
    theirs.open = Ms(t.LastOutputAt() - start);
    TypeQueries(t, pace, theirs);
    t.Send("\x1b");
    t.WaitExit(milliseconds(3000));
  }
  PaceRow("fzf, the same lines", theirs);
  const double a = MedianOf(mine.keys), b = MedianOf(theirs.keys);
  std::printf("    misadose / fzf: median %.2fx, worst %.2fx\n", b > 0 ? a / b : 0,
              theirs.keys.empty() || mine.keys.empty()
                  ? 0
                  : *std::max_element(mine.keys.begin(), mine.keys.end()) /
                        *std::max_element(theirs.keys.begin(), theirs.keys.end()));
  return 0;
}

int WriteData(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const data::FileImage& f : data::BuildFiles(Worded(data::LargestDataSet()))) {
    std::ofstream out(std::filesystem::path(dir) / f.name, std::ios::binary);
    out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "find_bench: cannot write %s\n", (std::filesystem::path(dir) / f.name).c_str());
      return 1;
    }
  }
  std::printf("the largest data set in words is in %s: misadose --data %s\n", dir.c_str(), dir.c_str());
  return 0;
}

}  // namespace
}  // namespace misadose

int main(int argc, char** argv) {
  int rounds = 5;
  bool pty = false;
  bool sample = false;
  int pace = 100;
  std::string program = misadose::testing::MisadoseBinary();
  std::string before;
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    const bool value = i + 1 < argc;
    if (opt == "--rounds" && value) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (opt == "--pty") {
      pty = true;
    } else if (opt == "--sample") {
      sample = true;
    } else if (opt == "--verbose") {
      misadose::verbose = true;
    } else if (opt == "--pace" && value) {
      pace = std::max(0, std::atoi(argv[++i]));
    } else if (opt == "--program" && value) {
      program = argv[++i];
    } else if (opt == "--before" && value) {
      before = argv[++i];
    } else if (opt == "--runs" && value) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (opt == "--write-data" && value) {
      return misadose::WriteData(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: find_bench [--rounds N]\n"
                   "       find_bench --pty [--sample] [--runs N] [--pace MS] [--program PATH] [--before PATH] [--verbose]\n"
                   "       find_bench --write-data DIR\n");
      return 2;
    }
  }
  if (pty) return misadose::HumanPace(program, before, runs, std::chrono::milliseconds(pace), sample);
  return misadose::Run(rounds);
}
