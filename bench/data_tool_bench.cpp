// The data tool's peak memory and time on the largest data set the format
// allows and on inputs past the limits: `check` and `dump` of the largest
// set and of one whose tox.cdf is a 10 GiB sparse file, `build` of the
// largest set's source and of hostile sources, and `diff` of the largest
// set and a copy of it with one field changed. Each is the real
// misadose-data in a child process; its peak resident memory is the
// child's ru_maxrss.
//
//   build/bench/data_tool_bench [--tool PATH]
//   build/bench/data_tool_bench --write-largest DIR   (the largest set's files into DIR, and ends)
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "tools/file_writer.h"
#include "tools/largest_data_set.h"
#include "tools/source_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace misadose::data;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tool = MISADOSE_DATA_TOOL;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--tool") == 0) tool = argv[++i];
    // Writes the largest set's files into a folder of the caller's and
    // ends, for the benchmarks that read a folder (loading_bench --data).
    if (std::strcmp(argv[i], "--write-largest") == 0) {
      const fs::path out = argv[++i];
      fs::create_directories(out);
      for (const FileImage& f : BuildFiles(LargestDataSet())) Write(out / std::string(f.name), f.bytes);
      return 0;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "misadose-data-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;

  // The inputs are made in a scope of their own and their memory given
  // back before any child starts: a child's peak resident memory counts
  // from what the bench held when it forked.
  const fs::path set = dir / "largest";
  const fs::path changed = dir / "changed";
  std::uint64_t setBytes = 0;
  std::size_t sourceBytes = 0;
  {
  const DataSet largest = LargestDataSet();
  fs::create_directory(set);
  for (const FileImage& f : BuildFiles(largest)) {
    Write(set / std::string(f.name), f.bytes);
    setBytes += f.bytes.size();
  }
  const std::string source = WriteSource(largest);
  Write(dir / "largest.toml", source);
  sourceBytes = source.size();

  // The same set with one field changed, as files and as a source.
  DataSet edited = largest;
  std::string& field = edited.incidents[0].toxicities.at(3).second;
  field.replace(0, 7, "Changed");
  fs::create_directory(changed);
  for (const FileImage& f : BuildFiles(edited)) Write(changed / std::string(f.name), f.bytes);
  Write(dir / "changed.toml", WriteSource(edited));
  }
  ::malloc_trim(0);

  const fs::path oversized = dir / "oversized";
  fs::copy(set, oversized);
  ::truncate((oversized / "tox.cdf").c_str(), off_t{10} << 30);

  // A source just under the size limit that is one long list, and one that
  // nests a key 50,000 parts deep.
  Write(dir / "list.toml", "x = [\n" + Repeat("1,", static_cast<std::size_t>(limits::kSourceBytes / 2 - 10)) + "]\n");
  std::string deep = "[a";
  for (int i = 1; i < 50000; ++i) deep += ".a";
  Write(dir / "deep.toml", deep + "]\n");

  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"check, the largest valid set", {"check", set.string()}},
      {"check, tox.cdf a 10 GiB sparse file", {"check", oversized.string()}},
      {"dump, the largest valid set", {"dump", set.string()}},
      {"dump, tox.cdf a 10 GiB sparse file", {"dump", oversized.string()}},
      {"build, the largest set's source", {"build", (dir / "largest.toml").string(), (dir / "built").string()}},
      {"build, a list of 3 million items", {"build", (dir / "list.toml").string(), (dir / "refused").string()}},
      {"build, a key 50,000 parts deep", {"build", (dir / "deep.toml").string(), (dir / "refused").string()}},
      {"diff, largest and a copy, one field changed", {"diff", set.string(), changed.string()}},
      {"diff --format html, the same", {"diff", "--format", "html", set.string(), changed.string()}},
      {"diff, largest and its source, one changed", {"diff", set.string(), (dir / "changed.toml").string()}},
      {"diff, largest and the sample (all changed)", {"diff", set.string(), MISADOSE_SAMPLE_DATA}},
  };
  std::printf("Peak memory of misadose-data (`build/bench/data_tool_bench`)\n");
  std::printf("largest valid set: %llu bytes in its nine files, a source of %zu bytes (limit %llu)\n\n",
              static_cast<unsigned long long>(setBytes), sourceBytes,
              static_cast<unsigned long long>(limits::kSourceBytes));
  std::printf("| %-44s | %4s | %12s | %9s |\n", "Run", "Exit", "Peak RSS", "Time");
  std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(5, '-').append(":").c_str(),
              std::string(13, '-').append(":").c_str(), std::string(10, '-').append(":").c_str());
  for (const Case& c : cases) {
    const misadose::bench::ChildRun m = misadose::bench::RunChild(tool, c.args);
    std::printf("| %-44s | %4d | %8.1f MiB | %6.0f ms |\n", c.what, m.status, static_cast<double>(m.maxRssKiB) / 1024.0,
                m.seconds * 1000);
  }
  fs::remove_all(dir);
  return 0;
}
