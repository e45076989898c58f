// misadose-data as a process: its messages, its exit status when its output
// cannot be written, hostile sources and data files under a memory limit,
// builds running at once, and the dump of a set `check` flags.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
#include <sstream>
#include <thread>

#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"
#include "records/record_file.h"
#include "tools/data_set.h"
#include "tools/test_screen_walk.h"

#if defined(__SANITIZE_ADDRESS__)
#define MISADOSE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MISADOSE_ASAN 1
#endif
#endif

namespace misadose::data {
namespace {

namespace fs = std::filesystem;
using misadose::testing::ScratchDir;

// An address-space limit the sanitizers cannot run under (they reserve
// terabytes of shadow memory): there the tool runs without one.
#ifdef MISADOSE_ASAN
constexpr bool kCanLimitMemory = false;
#else
constexpr bool kCanLimitMemory = true;
#endif
constexpr rlim_t kMemoryLimit = 256u << 20;

struct Ran {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the tool; its standard output goes to `out` when given (/dev/full),
// else to a file read back. Killed after a minute, which no run here needs.
Ran Tool(std::vector<std::string> args, const std::string& out = {}, rlim_t memory = kMemoryLimit) {
  ScratchDir logs;
  const fs::path outPath = out.empty() ? logs.path() / "out" : fs::path(out);
  const fs::path errPath = logs.path() / "err";
  // Everything the child needs is made before the fork: the tests run
  // builds from two threads at once.
  std::string tool = MISADOSE_DATA_TOOL;
  std::vector<char*> argv{tool.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const rlimit limit{memory, memory};
  const bool limited = kCanLimitMemory && memory != RLIM_INFINITY;
  pid_t child = ::fork();
  if (child == 0) {
    int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(120);
    if (limited) ::setrlimit(RLIMIT_AS, &limit);
    ::execv(argv[0], argv.data());
    ::_exit(121);
  }
  Ran ran;
  int status = 0;
  for (int waited = 0; ::waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) ::kill(child, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (out.empty()) ran.out = Slurp(outPath);
  ran.err = Slurp(errPath);
  return ran;
}

bool HasRawControl(std::string_view text) {
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\n') || b == 0x7F) return true;
  }
  return false;
}

// Every line of standard error is the tool's own message or a line in the
// form of a source error or a data file's problem.
void ExpectOwnForms(const Ran& ran) {
  std::istringstream lines(ran.err);
  for (std::string line; std::getline(lines, line);) {
    bool own = line.starts_with("misadose-data: ");
    bool located = line.find(".toml:") != std::string::npos || line.find(".cdf: ") != std::string::npos ||
                   line.find(".cdx: ") != std::string::npos;
    EXPECT_TRUE(own || located) << line;
  }
}

std::string Sample() { return MISADOSE_SAMPLE_SOURCE; }

TEST(Tool, SaysItsVersionAndNamesItselfInEveryMessage) {
  Ran version = Tool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "misadose-data " MISADOSE_VERSION "\n");
  // One line of the tool's own, then the pointer to the help of the
  // command named, or of the tool when none is.
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{}, "--help"},
      {{"frobnicate"}, "--help"},
      {{"build", Sample()}, "build --help"},
      {{"check"}, "check --help"},
      {{"check", "--format", "yaml", "a"}, "check --help"},
      {{"diff", "a"}, "diff --help"},
      {{"dump", "--bogus", "x"}, "dump --help"},
      {{"preview", "a", "b"}, "preview --help"},
  };
  for (const auto& [args, help] : rows) {
    Ran ran = Tool(args);
    EXPECT_EQ(ran.status, 2) << ran.err;
    EXPECT_TRUE(ran.err.starts_with("misadose-data: ")) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 2) << ran.err;
    EXPECT_TRUE(ran.err.ends_with("\nTry 'misadose-data " + help + "' for more information.\n")) << ran.err;
  }
}

// Output that cannot be written is trouble (exit 2), said on standard error.
TEST(Tool, AFailedWriteToStandardOutputIsAnError) {
  ScratchDir dir;
  const std::string set = (dir.path() / "set").string();
  ASSERT_EQ(Tool({"build", Sample(), set}).status, 0);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"build", Sample(), set}, {"check", set}, {"dump", set}, {"--help"}, {"--version"}, {"check", "--help"}}) {
    Ran ran = Tool(args, "/dev/full");
    EXPECT_EQ(ran.status, 2) << args[0];
    EXPECT_TRUE(ran.err.starts_with("misadose-data: ")) << ran.err;
    EXPECT_NE(ran.err.find("No space left on device"), std::string::npos) << ran.err;
  }
  // The build itself went through, and says so.
  EXPECT_NE(Tool({"build", Sample(), set}, "/dev/full").err.find("misadose-data: built " + set + ", but "),
            std::string::npos);
}

struct Hostile {
  const char* name;
  std::function<std::string()> source;
  std::string error;  // how the first message goes on after "FILE:LINE: "
  int line;
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

std::string Dotted(std::size_t parts) {
  std::string key = "a";
  for (std::size_t i = 1; i < parts; ++i) key += ".a";
  return key;
}

std::vector<Hostile> HostileSources() {
  const std::string tooDeep = "keys and tables nested ";
  return {
      {"DeepDottedHeader", [] { return "# a header\n[" + Dotted(50000) + "]\n"; }, tooDeep + "50000 deep", 2},
      {"DeepDottedKey", [] { return "[incident.1]\n" + Dotted(50000) + " = 1\n"; }, tooDeep + "50002 deep", 2},
      {"DeepInlineKey", [] { return "x = { " + Dotted(50000) + " = 1 }\n"; }, tooDeep + "50001 deep", 1},
      {"DeepArrays", [] { return "x = " + std::string(100000, '[') + std::string(100000, ']') + "\n"; },
       tooDeep + "13 deep", 1},
      {"DeepInlineTables", [] { return "x = " + misadose::testing::Repeat("{ a = ", 100000) + "1" + std::string(100000, '}'); },
       tooDeep + "13 deep", 1},
      {"HugeArray",
       [] { return "[incident.1]\nx = [\n" + misadose::testing::Repeat("1,", 3'000'000) + "]\n"; },
       "more than " + std::to_string(limits::kSourceValues) + " keys, tables and list items",
       3},
      {"ManyTables", [] { return misadose::testing::Repeat("[[t]]\n", 1'000'000); },
       "more than " + std::to_string(limits::kSourceValues) + " keys, tables and list items",
       static_cast<int>(limits::kSourceValues) + 1},
      {"LargerThanAnySource",
       [] { return "a = 1\n" + std::string(static_cast<std::size_t>(limits::kSourceBytes), '#') + "\n"; },
       "larger than the source of any data set (" + std::to_string(limits::kSourceBytes + 7) + " bytes; at most " +
           std::to_string(limits::kSourceBytes) + ")",
       2},
      {"EscapedEscape", [] { return "[incident.1]\ncases = \"\\u001b[31mred\"\n"; },
       "incident.1.cases: character 1 ('\\x1b') has no code page 437 form", 2},
      {"EscapedC1Control", [] { return "[incident.1]\ncases = \"\\u009b31m\"\n"; },
       "incident.1.cases: character 1 ('\\u009b') has no code page 437 form", 2},
      {"RawEscape", [] { return "[incident.1]\ncases = \"\x1b[31mred\"\n"; }, "", 2},
      {"RawEscapeInAKey", [] { return "[incident.1]\nca\x1b[2Jses = 1\n"; }, "", 2},
  };
}

class HostileSource : public ::testing::TestWithParam<Hostile> {};

// Refused with the file and line, within the memory limit, and nothing of
// the source reaches the terminal raw.
TEST_P(HostileSource, IsRefusedWithItsLine) {
  ScratchDir dir;
  const fs::path source = dir.path() / "hostile.toml";
  std::ofstream(source, std::ios::binary) << GetParam().source();
  Ran ran = Tool({"build", source.string(), (dir.path() / "out").string()});
  EXPECT_EQ(ran.status, 1) << ran.err.substr(0, 300);
  const std::string where = source.string() + ":" + std::to_string(GetParam().line) + ": ";
  EXPECT_TRUE(ran.err.starts_with(where + GetParam().error) ||
              ran.err.find("\n" + where + GetParam().error) != std::string::npos)
      << ran.err.substr(0, 300);
  EXPECT_FALSE(HasRawControl(ran.err)) << ran.err.substr(0, 300);
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
  ExpectOwnForms(ran);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSource, ::testing::ValuesIn(HostileSources()),
                         [](const auto& p) { return std::string(p.param.name); });

// Sources as large as a source may be, with keys no data set has: each is
// refused within 64 MiB of address space, and a suggestion is made only
// for keys near a known one in length, for the first hundred of them.
struct HostileKey {
  const char* name;
  std::function<std::string()> source;
  std::string error;  // what the first message says after "FILE:LINE: "
  int suggestions;    // how many lines say "did you mean"
};

void PrintTo(const HostileKey& h, std::ostream* os) { *os << h.name; }

std::vector<HostileKey> HostileKeys() {
  const std::size_t longest = static_cast<std::size_t>(limits::kSourceBytes) - 40;
  const std::string top = "unknown key; the keys here are incident, references and nonenglish";
  const auto shown = [](const std::string& start, std::size_t bytes) {
    return start + "... (" + std::to_string(bytes) + " bytes): ";
  };
  return {
      {"LongestKey", [=] { return "\n" + std::string(longest, 'a') + " = 1\n"; }, shown(std::string(64, 'a'), longest) + top,
       0},
      {"LongestKeyInAnIncident", [=] { return "[incident.1]\n" + std::string(longest, 'c') + " = 1\n"; },
       "incident.1." + shown(std::string(64, 'c'), longest) + "unknown key", 0},
      {"LongKeyThatStartsWithAKnownOne", [=] { return "[incident.1]\ncases" + std::string(longest - 20, 's') + " = 1\n"; },
       "incident.1.cases" + shown(std::string(59, 's'), longest - 15) + "unknown key", 0},
      {"LongQuotedKeyOfTwoByteCharacters",
       [=] { return "[incident.1]\n\"" + misadose::testing::Repeat("\u00e9", longest / 8) + "\" = 1\n"; },
       "incident.1." + shown(misadose::testing::Repeat("\xc3\xa9", 32), longest / 8 * 2) + "unknown key", 0},
      {"ManyMisspeltKeys",
       [] {
         // 676 keys two edits from "cases", then many further off.
         std::string s = "[incident.1]\n";
         for (char a = 'a'; a <= 'z'; ++a) {
           for (char b = 'a'; b <= 'z'; ++b) s += std::string{'c', a, b, 'e', 's'} + " = 1\n";
         }
         for (int i = 0; i < 20000; ++i) s += "key" + std::to_string(i) + " = 1\n";
         return s;
       },
       "incident.1.caaes: unknown key; did you mean cases?", 100},
      {"LongestValue", [=] { return "[incident.1]\ncases = \"" + std::string(longest, '9') + "\"\n"; }, "incident.1.cases: ",
       0},
  };
}

class HostileKeySource : public ::testing::TestWithParam<HostileKey> {};

TEST_P(HostileKeySource, IsRefusedWithin64MiB) {
  ScratchDir dir;
  const fs::path source = dir.path() / "keys.toml";
  const std::string text = GetParam().source();
  ASSERT_LE(text.size(), limits::kSourceBytes);
  std::ofstream(source, std::ios::binary) << text;
  Ran ran = Tool({"build", source.string(), (dir.path() / "out").string()}, {}, 64u << 20);
  EXPECT_EQ(ran.status, 1) << ran.err.substr(0, 300);
  EXPECT_EQ(ran.err.find("out of memory"), std::string::npos);
  EXPECT_NE(ran.err.find(source.string() + ":2: " + GetParam().error), std::string::npos) << ran.err.substr(0, 300);
  std::size_t suggestions = 0;
  for (std::size_t at = 0; (at = ran.err.find("did you mean", at)) != std::string::npos; ++at) ++suggestions;
  EXPECT_EQ(suggestions, static_cast<std::size_t>(GetParam().suggestions));
  EXPECT_LT(ran.err.size(), 8u << 20) << "no key is written whole";
  EXPECT_FALSE(HasRawControl(ran.err));
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

INSTANTIATE_TEST_SUITE_P(Table, HostileKeySource, ::testing::ValuesIn(HostileKeys()),
                         [](const auto& p) { return std::string(p.param.name); });

// A FIFO, a folder or a device as the source is refused at once, named:
// nothing waits for a writer.
TEST(Tool, ASourceThatIsNotARegularFileIsRefusedAtOnce) {
  ScratchDir dir;
  const fs::path fifo = dir.path() / "fifo.toml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string out = (dir.path() / "out").string();
  for (const auto& [source, why] : std::vector<std::pair<std::string, std::string>>{
           {fifo.string(), "a FIFO, not a regular file"}, {"/dev/null", "not a regular file"}, {dir.str(), "Is a directory"}}) {
    const auto start = std::chrono::steady_clock::now();
    Ran ran = Tool({"build", source, out});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << source << " blocked";
    EXPECT_EQ(ran.status, 2);  // trouble: nothing to build from
    EXPECT_EQ(ran.err, "misadose-data: cannot read " + source + ": " + why + "\n");
    EXPECT_FALSE(fs::exists(out));
  }
}

// A reader that goes away ends the tool by SIGPIPE, as it ends a filter,
// even when it was started with SIGPIPE ignored.
TEST(Tool, AReaderThatGoesAwayEndsItBySigpipe) {
  ScratchDir dir;
  const std::string set = (dir.path() / "set").string();
  ASSERT_EQ(Tool({"build", Sample(), set}).status, 0);
  for (bool ignoredAtStart : {false, true}) {
    std::string tool = MISADOSE_DATA_TOOL, dump = "dump", folder = set;
    char* argv[] = {tool.data(), dump.data(), folder.data(), nullptr};
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGPIPE, ignoredAtStart ? SIG_IGN : SIG_DFL);
      if (::dup2(pipeFds[1], 1) < 0) ::_exit(120);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      ::execv(argv[0], argv);
      ::_exit(121);
    }
    ::close(pipeFds[1]);
    char c;
    ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);  // as `head -c1` reads
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "ignored at start: " << ignoredAtStart;
  }
}

// What OUTDIR holds that is not a data file the tool wrote is carried over
// into the new set or stops the build with nothing changed; nothing is
// ever deleted.
struct Foreign {
  const char* name;
  std::function<void(const fs::path& set, const fs::path& elsewhere)> make;
  std::string refusal;  // what the build says; empty when it carries it over
};

void PrintTo(const Foreign& f, std::ostream* os) { *os << f.name; }

// Every entry under `folder`, with what it is: a file's bytes, a link's target.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = it->path().lexically_relative(folder);
    if (it->is_symlink()) {
      tree[rel.string()] = "link to " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      tree[rel.string()] = "folder";
    } else if (it->is_regular_file()) {
      tree[rel.string()] = Slurp(it->path());
    } else {
      tree[rel.string()] = "other";
    }
  }
  return tree;
}

class ForeignInOutdir : public ::testing::TestWithParam<Foreign> {};

TEST_P(ForeignInOutdir, IsCarriedOverOrStopsTheBuild) {
  ScratchDir dir;
  const fs::path set = dir.path() / "o1", elsewhere = dir.path() / "elsewhere";
  ASSERT_EQ(Tool({"build", Sample(), set.string()}).status, 0);
  fs::create_directory(elsewhere);
  std::ofstream(elsewhere / "kept.txt") << "kept\n";
  GetParam().make(set, elsewhere);
  const auto before = Tree(set);
  const auto beforeElsewhere = Tree(elsewhere);
  // The other source, so that a build that went through is seen.
  const fs::path other = dir.path() / "other.toml";
  std::string sample = Slurp(Sample());
  std::ofstream(other) << sample.replace(sample.find("\"Demonstration") + 1, 13, "Illustration!");
  Ran ran = Tool({"build", other.string(), set.string()});
  EXPECT_EQ(Tree(elsewhere), beforeElsewhere);
  if (GetParam().refusal.empty()) {
    EXPECT_EQ(ran.status, 0) << ran.err;
    auto after = Tree(set);
    for (const auto& [name, what] : before) {
      if (std::ranges::find(layout::kFileNames, name) != layout::kFileNames.end()) continue;
      EXPECT_EQ(after[name], what) << name << " carried over";
    }
    EXPECT_NE(after["cases.cdf"], before.at("cases.cdf")) << "the new set";
  } else {
    EXPECT_EQ(ran.status, 2);  // trouble: the folder cannot take the set
    EXPECT_TRUE(ran.err.starts_with("misadose-data: " + set.string() + " holds " + GetParam().refusal)) << ran.err;
    EXPECT_TRUE(ran.err.ends_with("; nothing changed in " + set.string() + "\n")) << ran.err;
    EXPECT_EQ(std::ranges::count(ran.err, '\n'), 1) << ran.err;
    EXPECT_EQ(Tree(set), before) << "nothing changed";
  }
  std::vector<std::string> beside;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) beside.push_back(e.path().filename().string());
  std::ranges::sort(beside);
  EXPECT_EQ(beside, (std::vector<std::string>{".o1.lock", "elsewhere", "o1", "other.toml"})) << "nothing left aside";
}

std::vector<Foreign> Foreigners() {
  using P = const fs::path&;
  const std::string where = " where the build writes a data file";
  return {
      {"FolderNamedLikeADataFile",
       [](P set, P) {
         fs::remove(set / "tox.cdf");
         fs::create_directory(set / "tox.cdf");
         std::ofstream(set / "tox.cdf" / "notes.txt") << "precious\n";
       },
       "tox.cdf, a folder" + where},
      {"LinkNamedLikeADataFile",
       [](P set, P elsewhere) {
         fs::remove(set / "manage.cdx");
         fs::create_symlink(elsewhere / "kept.txt", set / "manage.cdx");
       },
       "manage.cdx, a symbolic link" + where},
      {"LinkToAFolderNamedLikeADataFile",
       [](P set, P elsewhere) {
         fs::remove(set / "nonrefs.cdf");
         fs::create_directory_symlink(elsewhere, set / "nonrefs.cdf");
       },
       "nonrefs.cdf, a symbolic link" + where},
      {"FifoNamedLikeADataFile",
       [](P set, P) {
         fs::remove(set / "cases.cdf");
         ASSERT_EQ(::mkfifo((set / "cases.cdf").c_str(), 0644), 0);
       },
       "cases.cdf, a FIFO" + where},
      {"SubfolderOfAnotherName",
       [](P set, P) {
         fs::create_directory(set / "sub");
         std::ofstream(set / "sub" / "notes.txt") << "precious\n";
       },
       "the folder sub: a build replaces the whole folder, and carries over only files"},
      {"FileOfAnotherName", [](P set, P) { std::ofstream(set / "notes.txt") << "mine\n"; }, ""},
      {"LinksOfAnotherName",
       [](P set, P elsewhere) {
         std::ofstream(set / "notes.txt") << "mine\n";
         fs::create_symlink("notes.txt", set / "to-notes");
         fs::create_symlink(elsewhere / "kept.txt", set / "to-elsewhere");
         fs::create_symlink("nowhere", set / "dangling");
       },
       ""},
  };
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignInOutdir, ::testing::ValuesIn(Foreigners()),
                         [](const auto& p) { return std::string(p.param.name); });

// Under a memory limit the tool cannot start a parse in, it says so.
TEST(Tool, RunningOutOfMemoryIsAMessage) {
  if (!kCanLimitMemory) GTEST_SKIP() << "the sanitizers cannot run under an address-space limit";
  ScratchDir dir;
  const fs::path source = dir.path() / "big.toml";
  // Within the size limit, but more than the limit lets the parser hold.
  std::ofstream(source) << "[incident.1]\ncases = \"" << std::string(static_cast<std::size_t>(limits::kSourceBytes) - 40, 'x')
                        << "\"\n";
  Ran ran = Tool({"build", source.string(), (dir.path() / "out").string()}, {}, 24u << 20);
  EXPECT_EQ(ran.status, 2) << ran.err;  // trouble, as any failure of the tool itself
  EXPECT_EQ(ran.err, "misadose-data: out of memory\n");
}

// Every finding of `check` after its severity; damage exits 1, notes alone
// exit 0 (1 with --strict).
TEST(Tool, CheckNamesEachFindingsSeverityAndFailsOnlyOnDamage) {
  struct Case {
    const char* name;
    const char* file;
    std::uint32_t at;
    std::string bytes;
    std::string firstLine;  // how the output starts
    int status;
    int strict;
  };
  const Case cases[] = {
      {"untouched", nullptr, 0, "", "misadose-data: ", 0, 0},
      {"a carriage return", "sortref.cdf", 78 * 4 + 3, "\r", "note: sortref.cdf: 315: reference line 5 holds a carriage return",
       0, 1},
      {"an offset of letters", "tox.cdx", 20, "12x45", "damage: tox.cdx: 20: incident 3: offset is not a number", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const fs::path set = dir.path() / "set";
    ASSERT_EQ(Tool({"build", Sample(), set.string()}).status, 0);
    if (c.file != nullptr) {
      std::fstream f(set / c.file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(c.at);
      f.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    Ran check = Tool({"check", set.string()});
    EXPECT_EQ(check.status, c.status) << check.out;
    EXPECT_TRUE(check.out.starts_with(c.firstLine)) << check.out;
    EXPECT_EQ(Tool({"check", "--strict", set.string()}).status, c.strict);
  }
}

// A data file far larger than any data set, with nothing on disk past the
// data set's bytes: check reads no more of it than a data set can use.
TEST(Tool, ASparseFileLargerThanAnyDataSet) {
  ScratchDir dir;
  const fs::path set = dir.path() / "set";
  ASSERT_EQ(Tool({"build", Sample(), set.string()}).status, 0);
  Ran clean = Tool({"dump", set.string()});
  ASSERT_EQ(clean.status, 0);
  constexpr off_t kSize = off_t{10} << 30;
  ASSERT_EQ(::truncate((set / "tox.cdf").c_str(), kSize), 0);
  const std::string problem = "tox.cdf: 0: larger than any data set (" + std::to_string(kSize) + " bytes; at most " +
                              std::to_string(limits::LargestFileSize("tox.cdf")) + ")";

  // The program reads no byte past the largest set's: a note, not damage.
  Ran check = Tool({"check", set.string()});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "note: " + problem + "\nmisadose-data: 1 finding in " + set.string() + ": 0 damage, 1 note\n");
  EXPECT_EQ(Tool({"check", "--strict", set.string()}).status, 1);

  Ran dump = Tool({"dump", set.string()});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(dump.err.starts_with(problem + " (the source leaves out the bytes past ")) << dump.err;
  EXPECT_EQ(dump.out, clean.out);
  ExpectOwnForms(dump);
}

TEST(Tool, NamesTheReasonAFileCannotBeRead) {
  ScratchDir dir;
  const fs::path set = dir.path() / "set";
  ASSERT_EQ(Tool({"build", Sample(), set.string()}).status, 0);
  fs::remove(set / "tox.cdf");
  fs::create_directory(set / "tox.cdf");
  fs::remove(set / "manage.cdx");
  fs::remove(set / "nonrefs.cdf");
  ASSERT_EQ(::mkfifo((set / "nonrefs.cdf").c_str(), 0644), 0);
  Ran check = Tool({"check", set.string()});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("tox.cdf: 0: cannot be opened: it is a folder\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("manage.cdx: 0: cannot be opened: No such file or directory\n"), std::string::npos);
  EXPECT_NE(check.out.find("nonrefs.cdf: 0: cannot be opened: not a regular file"), std::string::npos);
  Ran dump = Tool({"dump", set.string()});
  EXPECT_EQ(dump.status, 1);
  EXPECT_EQ(dump.out, "");
  EXPECT_NE(dump.err.find("nothing dumped"), std::string::npos);
}

testing::Files ReadSet(const fs::path& folder) {
  testing::Files files;
  for (std::string_view name : layout::kFileNames) files[std::string(name)] = Slurp(folder / std::string(name));
  return files;
}

// `diff` of the sample set against a copy with one field of one file
// changed, the smallest change there is, for each of the nine files: what
// the screens show differently, and exit 1.
struct FieldEdit {
  std::string_view file;
  // Where the edit goes, found in the file's bytes.
  std::function<std::size_t(const std::string&)> at;
  std::string bytes;
  std::string shown;  // what diff writes after its two lines naming the sides
};

std::size_t Found(const std::string& bytes, std::string_view text, std::size_t from = 0) {
  const std::size_t at = bytes.find(text, from);
  if (at == std::string::npos) throw std::runtime_error("the sample has no '" + std::string(text) + "'");
  return at;
}

std::vector<FieldEdit> FieldEdits() {
  using namespace layout;
  return {
      {"cases.cdf", [](const std::string&) { return std::size_t{cases::RecordAt(3)}; }, "   42",
       "=== Incident 3: dactinomycin IV overdose ─ Case characteristics\n"
       "@@ -1,4 +1,4 @@\n"
       "-Number of cases: 4\n"
       "+Number of cases: 42\n"
       " \n"
       " Age (mean/yr): 4.3 (demo)         Weight (mean/kg): 13.9 (demo)\n"
       " range 1-12 (demo)                 range 11-43 (demo)\n"},
      // Incident 16 lists no toxicities; its entry now leads to incident 4's.
      {"tox.cdx", [](const std::string&) { return std::size_t{tox::kIndex.EntryAt(16)}; }, " 3720",
       "=== Incident 16: allopurinol oral poisoning ─ Reported toxicities and complications\n"
       "@@ -1,2 +1,8 @@ toxicity 1\n"
       "+  5 (1)  Placeholder effect A  [onset 2h, stop 4.7h]\n"
       "+         Generic placeholder finding A; demonstration text only.\n"
       "+\n"
       "+  6 (1)  Placeholder effect B  [onset 12h, stop 6d]\n"
       "+         Generic placeholder finding B; demonstration text only.\n"
       "+\n"
       " \n"
       " End of reported toxicities and complications\n"},
      // The stop mark of incident 1's first toxicity one column later.
      {"tox.cdf",
       [](const std::string& b) { return Found(b, "\xc4\xb4", tox::kEntriesAt + tox::kTimelineAt); }, "\xc4\xc4\xb4",
       "=== Incident 1: methotrexate intrathecal overdose ─ Reported toxicities and complications\n"
       "@@ -1,4 +1,4 @@ toxicity 1\n"
       "~toxicity 1: stop 2.7h → 3.3h\n"
       "          Generic placeholder finding A; demonstration text only.\n"
       "          A second placeholder line about effect A.\n"
       " \n"},
      // Incident 16's interventions from incident 4's block: the same
      // indication and therapy, drawn with other times.
      {"therapy.cdx", [](const std::string&) { return std::size_t{therapy::kIndex.EntryAt(16)}; }, " 4077",
       "=== Incident 16: allopurinol oral poisoning ─ Reported interventions\n"
       "@@ -1,5 +1,5 @@ indication 1: Placeholder indication A\n"
       " Placeholder indication A\n"
       "~indication 1 therapy 1: onset 18h → 2h, stop 19.5d → 7.5h\n"
       "   given in the demonstration cases only\n"
       " \n"
       " \n"},
      {"therapy.cdf", [](const std::string& b) { return Found(b, "indication A", 19449) + 11; }, "B",
       "=== Incident 16: allopurinol oral poisoning ─ Reported interventions\n"
       "@@ -1,4 +1,4 @@ indication 1: Placeholder indication A\n"
       "-Placeholder indication A\n"
       "+Placeholder indication B\n"
       " Placeholder measure A1  5 (0)  [onset 18h, stop 19.5d]\n"
       "   given in the demonstration cases only\n"
       " \n"},
      // Incident 16's management from incident 2's block.
      {"manage.cdx", [](const std::string&) { return std::size_t{manage::kIndex.EntryAt(16)}; }, "  3375",
       "=== Incident 16: allopurinol oral poisoning ─ Suggested management\n"
       "@@ -1,5 +1,12 @@ menu\n"
       " Placeholder measure 1  ─  Placeholder condition 1\n"
       "+Placeholder measure 2  ─  Placeholder condition 2\n"
       " Placeholder measure 1: demonstration text, not clinical guidance.\n"
       "+  Line 2 of 6: generic placeholder wording for the layout of the view.\n"
       "+  Line 3 of 6: generic placeholder wording for the layout of the view.\n"
       "+  Line 4 of 6: generic placeholder wording for the layout of the view.\n"
       "+\n"
       "+End of the demonstration text.\n"
       "+Placeholder measure 2: demonstration text, not clinical guidance.\n"
       "   Line 2 of 4: generic placeholder wording for the layout of the view.\n"
       "   Line 3 of 4: generic placeholder wording for the layout of the view.\n"
       " End of the demonstration text.\n"},
      {"manage.cdf", [](const std::string& b) { return Found(b, "Placeholder condition 1", 4482) + 22; }, "7",
       "=== Incident 3: dactinomycin IV overdose ─ Suggested management\n"
       "@@ -1,4 +1,4 @@ menu\n"
       "-Placeholder measure 1  ─  Placeholder condition 1\n"
       "+Placeholder measure 1  ─  Placeholder condition 7\n"
       " Placeholder measure 2  ─  Placeholder condition 2\n"
       " Placeholder measure 3  ─  Placeholder condition 3\n"
       " Placeholder measure 1: demonstration text, not clinical guidance.\n"},
      {"sortref.cdf", [](const std::string& b) { return Found(b, "Example D") + 8; }, "E",
       "=== Case references (the same for every incident)\n"
       "@@ -1,4 +1,4 @@\n"
       "-  1. Specimen C, Example D. Demonstration reference 1.\n"
       "+  1. Specimen C, Example E. Demonstration reference 1.\n"
       "      Journal of Placeholder Studies 1981;1:1-2.\n"
       " \n"
       "   2. Placeholder E, Sample F. Demonstration reference 2.\n"},
      // The first citation line of reference 2, after reference 1's nine
      // abstract lines.
      {"nonrefs.cdf", [](const std::string&) { return std::size_t{nonrefs::RecordLength(9) + nonrefs::kCitationsAt + 10}; },
       "F",
       "=== Nonenglish references (the same for every incident)\n"
       "@@ -11,7 +11,7 @@ reference 2\n"
       "   Line 7 of 9 of a placeholder abstract, for the layout of the window.\n"
       "   Line 8 of 9 of a placeholder abstract, for the layout of the window.\n"
       " End of the demonstration abstract.\n"
       "-Placeholder E, Sample F. Demonstration reference 2 (not in English).\n"
       "+PlaceholdeF E, Sample F. Demonstration reference 2 (not in English).\n"
       " Revue Fictive de Démonstration 1987;2:12-14.\n"
       " [Placeholder language; fictitious citation]\n"
       " \n"},
  };
}

void WriteSet(const fs::path& folder, const testing::Files& files) {
  fs::create_directories(folder);
  for (const auto& [name, bytes] : files) std::ofstream(folder / name, std::ios::binary) << bytes;
}

TEST(Diff, OneFieldOfEachFileIsWhatTheScreensShowDifferently) {
  ScratchDir dir;
  const fs::path base = dir.path() / "base";
  ASSERT_EQ(Tool({"build", Sample(), base.string()}).status, 0);
  const testing::Files files = ReadSet(base);
  for (const FieldEdit& edit : FieldEdits()) {
    SCOPED_TRACE(std::string(edit.file));
    testing::Files edited = files;
    std::string& bytes = edited.at(std::string(edit.file));
    const std::size_t at = edit.at(bytes);
    ASSERT_LE(at + edit.bytes.size(), bytes.size());
    bytes.replace(at, edit.bytes.size(), edit.bytes);
    const fs::path changed = dir.path() / std::string(edit.file);
    WriteSet(changed, edited);
    const Ran diff = Tool({"diff", base.string(), changed.string()});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(diff.err, "");
    EXPECT_EQ(diff.out, "--- " + base.string() + "\n+++ " + changed.string() + "\n" + edit.shown);
  }
}

// The same changes as one web page: the old line beside the new, the
// word that changed marked on each side, well-formed XML; and a page that
// says so when nothing differs.
TEST(Diff, AsAWebPageSideBySideWithTheChangedWordsMarked) {
  ScratchDir dir;
  const fs::path base = dir.path() / "base";
  ASSERT_EQ(Tool({"build", Sample(), base.string()}).status, 0);
  testing::Files edited = ReadSet(base);
  std::string& refs = edited.at("sortref.cdf");
  refs.replace(Found(refs, "Example D") + 8, 1, "E");
  const fs::path changed = dir.path() / "changed";
  WriteSet(changed, edited);
  const Ran diff = Tool({"diff", "--format", "html", base.string(), changed.string()});
  EXPECT_EQ(diff.status, 1) << diff.err;
  const fs::path page = dir.path() / "diff.html";
  std::ofstream(page) << diff.out;
  EXPECT_EQ(std::system((std::string(MISADOSE_XMLLINT) + " --noout '" + page.string() + "'").c_str()), 0);
  EXPECT_NE(diff.out.find("<h2>Case references (the same for every incident)</h2>"), std::string::npos);
  EXPECT_NE(diff.out.find("<tr class=\"changed\"><td class=\"number\">1</td><td class=\"text\">  1. Specimen C, "
                          "Example <del>D</del>. Demonstration reference 1.</td><td class=\"number\">1</td>"
                          "<td class=\"text\">  1. Specimen C, Example <ins>E</ins>. Demonstration reference 1.</td></tr>"),
            std::string::npos)
      << diff.out;
  EXPECT_NE(diff.out.find("@media print"), std::string::npos);
  EXPECT_EQ(diff.out.find("<script"), std::string::npos);

  const Ran same = Tool({"diff", "--format", "html", base.string(), Sample()});
  EXPECT_EQ(same.status, 0);
  EXPECT_NE(same.out.find("Nothing shown differs."), std::string::npos);
  EXPECT_EQ(same.out.find("<table"), std::string::npos);
}

// Bytes the program never reads: the index files' and cases.cdf's first
// two bytes, the end of a case record, what follows an index entry's
// offset, the end of a toxicity entry past its three lines, the line ends,
// a comment after an empty one, the reference lines past 190, the padding
// past a block's counts and the bytes past a file's last block.
TEST(Diff, BytesTheProgramNeverReadsAreNoDifference) {
  using namespace layout;
  ScratchDir dir;
  const fs::path base = dir.path() / "base";
  ASSERT_EQ(Tool({"build", Sample(), base.string()}).status, 0);
  testing::Files files = ReadSet(base);
  for (const char* name : {"cases.cdf", "tox.cdx", "therapy.cdx", "manage.cdx"}) files[name].replace(0, 2, "##");
  files["cases.cdf"].replace(cases::RecordAt(1) + 814, 4, "####");
  files["tox.cdx"].replace(tox::kIndex.EntryAt(5) + 5, 4, "####");
  // Left-aligned, as the interventions read it the same.
  const std::size_t entry = therapy::kIndex.EntryAt(7);
  const std::string offset = files["therapy.cdx"].substr(entry, 5);
  std::string leftAligned = offset.substr(offset.find_first_not_of(' '));
  leftAligned.resize(5, ' ');
  files["therapy.cdx"].replace(entry, 5, leftAligned);
  files["tox.cdf"].replace(tox::kEntriesAt + 3 * tox::kLineWidth, 7, "#######");
  files["sortref.cdf"].replace(sortref::LineAt(2) - 2, 2, "##");
  files["sortref.cdf"].replace(sortref::LineAt(192), 10, "Never seen");
  // An incident whose comments end before the last line: the line after
  // the first empty one is never read.
  std::string& cases = files["cases.cdf"];
  bool hidden = false;
  for (std::uint32_t k = 1; k <= kIncidents && !hidden; ++k) {
    for (std::uint32_t j = 0; j + 1 < cases::kCommentLines && !hidden; ++j) {
      const std::size_t line = cases::RecordAt(k) + cases::kCommentsAt + cases::kCommentWidth * j;
      if (cases.substr(line, cases::kCommentWidth).find_first_not_of(' ') != std::string::npos) continue;
      cases.replace(line + cases::kCommentWidth, 10, "Never read");
      hidden = true;
    }
  }
  ASSERT_TRUE(hidden);
  // Incident 16 lists no toxicities: its block's count says 0, and what
  // follows it up to incident 17's block is never read.
  files["tox.cdf"].insert(16629, std::string(tox::kEntryLength, '#'));
  std::string& index = files["tox.cdx"];
  for (std::uint32_t k = 17; k <= 19; ++k) {
    const std::size_t at = tox::kIndex.EntryAt(k);
    const std::uint32_t moved = ParseUnsigned(std::string_view(index).substr(at, 5)) + tox::kEntryLength;
    std::string digits = std::to_string(moved);
    index.replace(at, 5, std::string(5 - digits.size(), ' ') + digits);
  }
  for (const char* name : {"tox.cdf", "therapy.cdf", "manage.cdf", "nonrefs.cdf"}) files[name] += "past the end";
  const fs::path padded = dir.path() / "padded";
  WriteSet(padded, files);
  ASSERT_NE(ReadSet(padded), ReadSet(base));
  const Ran diff = Tool({"diff", base.string(), padded.string()});
  EXPECT_EQ(diff.status, 0) << diff.out;
  EXPECT_EQ(diff.out, "");
}

TEST(Diff, AFolderAndItsOwnDumpAreTheSame) {
  ScratchDir dir;
  const fs::path base = dir.path() / "base";
  ASSERT_EQ(Tool({"build", Sample(), base.string()}).status, 0);
  const Ran dump = Tool({"dump", base.string()});
  ASSERT_EQ(dump.status, 0);
  const fs::path source = dir.path() / "dump.toml";
  std::ofstream(source) << dump.out;
  for (const auto& [a, b] : {std::pair{base, source}, std::pair{source, base}, std::pair{fs::path(Sample()), base}}) {
    const Ran diff = Tool({"diff", a.string(), b.string()});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
    EXPECT_EQ(diff.out, "");
  }
}

// Trouble, as diff has it: exit 2 and why, whichever side it is.
TEST(Diff, ASideThatCannotBeReadIsTrouble) {
  ScratchDir dir;
  const fs::path bad = dir.path() / "bad.toml";
  std::ofstream(bad) << "[incident.1]\ncases = 123456\n";
  const fs::path missing = dir.path() / "no-such";
  for (const auto& [a, b, says] :
       {std::tuple{fs::path(Sample()), missing, missing.string() + ": No such file or directory"},
        std::tuple{bad, fs::path(Sample()), bad.string() + ":2: incident.1.cases: 123456 does not fit"},
        std::tuple{fs::path(Sample()), bad, std::string("; nothing compared")}}) {
    const Ran diff = Tool({"diff", a.string(), b.string()});
    EXPECT_EQ(diff.status, 2);
    EXPECT_EQ(diff.out, "");
    EXPECT_NE(diff.err.find(says), std::string::npos) << diff.err;
  }
}

// A set made by hand or by an older tool: comment lines the program never
// shows, a carriage return inside a toxicity's text.
TEST(Tool, DumpsALegacySetWithWarnings) {
  ScratchDir dir;
  const fs::path set = dir.path() / "legacy";
  ASSERT_EQ(Tool({"build", Sample(), set.string()}).status, 0);
  testing::Files files = ReadSet(set);
  std::string& cases = files["cases.cdf"];
  // Incident 19's last comment line: after the empty one before it, never shown.
  const std::uint32_t record = layout::cases::RecordAt(19);
  const std::uint32_t last = record + layout::cases::kCommentsAt + layout::cases::kCommentWidth * 5;
  cases.replace(last - layout::cases::kCommentWidth, layout::cases::kCommentWidth, layout::cases::kCommentWidth, ' ');
  cases.replace(last, 11, "Never shown");
  std::string& tox = files["tox.cdf"];
  const std::size_t text = tox.find("Generic placeholder");
  ASSERT_NE(text, std::string::npos);
  tox[text + 3] = '\r';
  for (const auto& [name, bytes] : files) std::ofstream(set / name, std::ios::binary) << bytes;

  Ran dump = Tool({"dump", set.string()});
  EXPECT_EQ(dump.status, 0) << dump.err;
  std::istringstream warnings(dump.err);
  std::vector<std::string> lines;
  for (std::string line; std::getline(warnings, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << dump.err;
  EXPECT_TRUE(lines[0].starts_with("cases.cdf: " + std::to_string(last) + ": incident 19: comment line 6 follows"))
      << lines[0];
  EXPECT_TRUE(lines[1].starts_with("tox.cdf: " + std::to_string(text + 3) + ": ")) << lines[1];
  EXPECT_EQ(lines[2], "misadose-data: dumped " + set.string() +
                          " with 2 warnings: the source gives what the program shows, and leaves out what it never "
                          "reads or shows");

  const fs::path source = dir.path() / "legacy.toml";
  std::ofstream(source) << dump.out;
  const fs::path rebuilt = dir.path() / "rebuilt";
  ASSERT_EQ(Tool({"build", source.string(), rebuilt.string()}).status, 0);
  Ran check = Tool({"check", rebuilt.string()});
  EXPECT_EQ(check.status, 0) << check.out;
  const std::string different = testing::DifferentScreens(files, ReadSet(rebuilt), 7, 30000);
  EXPECT_TRUE(different.empty()) << different;
}

// Builds started together: each waits its turn, both succeed, and the
// folder holds one set whole.
TEST(Tool, BuildsStartedTogetherEndWithOneWholeSet) {
  ScratchDir dir;
  const fs::path other = dir.path() / "other.toml";
  std::string sample = Slurp(Sample());
  std::ofstream(other) << sample.replace(sample.find("\"Demonstration") + 1, 13, "Illustration!");
  const fs::path a = dir.path() / "a", b = dir.path() / "b", out = dir.path() / "out";
  ASSERT_EQ(Tool({"build", Sample(), a.string()}).status, 0);
  ASSERT_EQ(Tool({"build", other.string(), b.string()}).status, 0);
  for (int round = 0; round < 12; ++round) {
    std::vector<std::thread> builds;
    std::vector<Ran> ran(2);
    builds.emplace_back([&] { ran[0] = Tool({"build", Sample(), out.string()}); });
    builds.emplace_back([&] { ran[1] = Tool({"build", other.string(), out.string()}); });
    for (std::thread& t : builds) t.join();
    for (const Ran& r : ran) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "misadose-data: built " + out.string() + "\n");
    }
    testing::Files now = ReadSet(out);
    EXPECT_TRUE(now == ReadSet(a) || now == ReadSet(b)) << "round " << round;
  }
}

}  // namespace
}  // namespace misadose::data
