// The preview's delay from a save of the source to the rebuilt set: the
// real `misadose-data preview` in a pseudo-terminal, the source saved as an
// editor saves it (a new file renamed over the old), the time until the
// build's line stands in the log. Of the sample source and of the largest
// data set's; median and worst of the saves. The delay includes the 50 ms
// the preview waits for the source to be quiet.
//
//   build/bench/preview_bench [--saves N]
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tools/largest_data_set.h"
#include "tools/source_writer.h"

namespace {

namespace fs = std::filesystem;
using misadose::testing::PtyOptions;
using misadose::testing::PtyTerminal;
using Clock = std::chrono::steady_clock;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The builds of `source` the log tells of, those that failed too.
std::size_t Builds(const fs::path& log, const fs::path& source) {
  const std::string text = Slurp(log);
  std::size_t n = 0;
  for (const std::string& end : {" built " + source.string() + "\n", " " + source.string() + " does not build"}) {
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, at + 1)) ++n;
  }
  return n;
}

bool Failed(const fs::path& log) { return Slurp(log).find(" does not build") != std::string::npos; }

void Save(const fs::path& source, const std::string& text) {
  const fs::path next = source.parent_path() / ".next.toml";
  std::ofstream(next, std::ios::binary) << text;
  fs::rename(next, source);
}

// The delays of `saves` saves, each with another of four characters of
// three bytes of UTF-8 at `at` of the source.
std::vector<double> Delays(const fs::path& dir, const std::string& name, std::string source, std::size_t at,
                           int saves) {
  const fs::path path = dir / (name + ".toml"), log = dir / (name + ".log");
  Save(path, source);
  PtyOptions o;
  o.program = MISADOSE_DATA_TOOL;
  o.args = {"preview", path.string(), "--log", log.string()};
  o.env["TMPDIR"] = dir.string();
  PtyTerminal t(o);
  std::vector<double> out;
  if (!t.WaitFor([&](const PtyTerminal&) { return Builds(log, path) >= 1; }, std::chrono::milliseconds(20000))) {
    return out;
  }
  constexpr const char* kChars[] = {"║", "╬", "▒", "░"};
  for (int i = 0; i < saves; ++i) {
    t.Pump(std::chrono::milliseconds(200));
    source.replace(at, 3, kChars[i % 4]);
    const std::size_t before = Builds(log, path);
    const auto start = Clock::now();
    Save(path, source);
    while (Builds(log, path) == before && Clock::now() - start < std::chrono::seconds(20)) {
      t.Pump(std::chrono::milliseconds(1));
    }
    out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  t.Signal(SIGTERM);
  t.WaitExit(std::chrono::milliseconds(5000));
  if (Failed(log)) {
    std::fprintf(stderr, "%s: a save did not build:\n%s", name.c_str(), Slurp(log).c_str());
    out.clear();
  }
  return out;
}

void Print(const char* what, std::vector<double> ms) {
  if (ms.empty()) {
    std::printf("| %-28s | no build seen |\n", what);
    return;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("| %-28s | %5zu | %7.0f ms | %7.0f ms | %7.0f ms |\n", what, ms.size(), ms.front(), ms[ms.size() / 2],
              ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  int saves = 15;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--saves") == 0) saves = std::max(1, std::atoi(argv[++i]));
  }
  std::string pattern = (fs::temp_directory_path() / "misadose-preview-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;

  const std::string sample = Slurp(MISADOSE_SAMPLE_SOURCE);
  // The first three letters of a toxicity's text, where the saves put one
  // character of three bytes.
  const std::size_t sampleAt = sample.find("Generic placeholder finding A");
  const std::string largest = misadose::data::WriteSource(misadose::data::LargestDataSet());
  // The first character of the last incident's first comment line.
  const std::size_t largestAt = largest.find("comments = [", largest.find("[incident.19]")) + 16;

  std::printf("Delay from a save to the rebuilt set (`build/bench/preview_bench`)\n\n");
  std::printf("| %-28s | %5s | %10s | %10s | %10s |\n", "Source", "Saves", "Best", "Median", "Worst");
  std::printf("|%s|------:|-----------:|-----------:|-----------:|\n", std::string(30, '-').c_str());
  Print("sample (data/sample.toml)", Delays(dir, "sample", sample, sampleAt, saves));
  Print("largest data set's source", Delays(dir, "largest", largest, largestAt, saves));
  fs::remove_all(dir);
  return 0;
}
