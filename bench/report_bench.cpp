// The time `misadose --report all` takes on the largest data set the
// format allows (tools/largest_data_set.h: every field full, every list at
// its limit), in each form, and on a copy of it whose every timeline is
// the busiest bar the scale holds (22 runs, each with its start and stop,
// and fatality marks), which gives the web page the most to draw. Each run
// is the real program in a child process writing to a file; the figures
// are the median and the worst wall time of the runs, the size of the
// document and the child's peak resident memory.
//
//   build/bench/report_bench [--program PATH] [--runs N]
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/layout.h"
#include "records/time_scale.h"
#include "bench/child_run.h"
#include "tools/file_writer.h"
#include "tools/largest_data_set.h"

namespace {

namespace fs = std::filesystem;
using namespace misadose;
using namespace misadose::data;

struct Run {
  bench::ChildRun run;
  long long bytes = 0;  // of the document written
};

Run RunOnce(const std::string& program, const std::vector<std::string>& args, const fs::path& output) {
  Run r{bench::RunChild(program, args, output.string()), 0};
  struct stat st {};
  if (::stat(output.c_str(), &st) == 0) r.bytes = st.st_size;
  return r;
}

void WriteSet(const DataSet& set, const fs::path& folder) {
  fs::create_directories(folder);
  for (const FileImage& f : BuildFiles(set)) {
    std::ofstream out(folder / std::string(f.name), std::ios::binary);
    out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
  }
}

// The busiest bar: a start and a stop in every pair of columns, a fatality
// mark in the last.
std::string BusiestBar() {
  std::string bar;
  while (bar.size() + 2 <= timescale::kScale.size() - 1) {
    bar += timescale::kStart;
    bar += timescale::kStop;
  }
  bar.resize(timescale::kScale.size(), timescale::kFatality);
  return bar;
}

DataSet WithBusiestBars(DataSet set) {
  const std::string bar = BusiestBar();
  for (Incident& incident : set.incidents) {
    for (ToxicityEntry& e : incident.toxicities) e.first.replace(layout::tox::kTimelineAt, bar.size(), bar);
    for (Indication& indication : incident.indications) {
      for (Therapy& t : indication.therapies) t.lines[0].replace(layout::therapy::kTimelineAt, bar.size(), bar);
    }
  }
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = MISADOSE_PROGRAM;
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--program") == 0) program = argv[++i];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
  }
  std::string pattern = (fs::temp_directory_path() / "misadose-report-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const DataSet largest = LargestDataSet();
  WriteSet(largest, dir / "largest");
  WriteSet(WithBusiestBars(largest), dir / "busiest");

  std::printf("misadose --report on the largest data set (`build/bench/report_bench`), %d runs each\n\n", runs);
  std::printf("| %-44s | %6s | %9s | %9s | %10s | %9s |\n", "Report", "Exit", "Median", "Worst", "Size",
              "Peak RSS");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(7, '-').append(":").c_str(),
              std::string(10, '-').append(":").c_str(), std::string(10, '-').append(":").c_str(),
              std::string(11, '-').append(":").c_str(), std::string(10, '-').append(":").c_str());
  struct Case {
    const char* what;
    const char* set;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"--report all, text", "largest", {"--report", "all"}},
      {"--report all --format markdown", "largest", {"--report", "all", "--format", "markdown"}},
      {"--report all --format html", "largest", {"--report", "all", "--format", "html"}},
      {"--report all --format html, busiest bars", "busiest", {"--report", "all", "--format", "html"}},
      {"--report 19 --format html, busiest bars", "busiest", {"--report", "19", "--format", "html"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", (dir / c.set).string()});
    std::vector<double> seconds;
    Run last;
    for (int i = 0; i < runs; ++i) {
      last = RunOnce(program, args, dir / "out");
      seconds.push_back(last.run.seconds);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("| %-44s | %6d | %6.0f ms | %6.0f ms | %7.1f MB | %5.1f MiB |\n", c.what, last.run.status,
                seconds[seconds.size() / 2] * 1000, seconds.back() * 1000, static_cast<double>(last.bytes) / 1e6,
                static_cast<double>(last.run.maxRssKiB) / 1024.0);
  }
  fs::remove_all(dir);
  return 0;
}
