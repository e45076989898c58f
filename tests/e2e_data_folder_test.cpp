// Which folder the real program reads its data from: --data, then
// MISADOSE_DATA, then the current folder, then the installed data folder;
// and how it refuses to start when none will do. The program is copied into
// a prefix of the test's own, so that its installed data folder is one the
// test lays out.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/reference_probe.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNine =
    "cases.cdf, tox.cdx, tox.cdf, therapy.cdx, therapy.cdf, manage.cdx, manage.cdf, sortref.cdf, nonrefs.cdf";

// What a folder of a case holds.
enum class Holds {
  kNoFolder,           // it does not exist
  kNothing,            // an empty folder
  kSample,             // the nine files of the sample data set
  kAllButReferences,   // the sample without sortref.cdf
};

struct Case {
  const char* name;
  std::optional<Holds> option;       // --data; nullopt: not given
  std::optional<Holds> environment;  // MISADOSE_DATA; nullopt: not set
  Holds current;
  Holds installed;
  // The folder whose files show (its references tell which), or, when the
  // program must refuse, the message it gives.
  std::optional<References> shows;
  enum class Error { kNone, kOptionMissing, kOptionEmpty, kEnvironmentEmpty, kNowhere } error = Error::kNone;
};

using E = Case::Error;
constexpr Holds kSample = Holds::kSample;
constexpr Holds kPartial = Holds::kAllButReferences;

// In each case where the program starts, the folder that must win lacks
// sortref.cdf and every folder after it holds the whole sample.
const Case kCases[] = {
    {"OptionBeforeEnvironment", kPartial, kSample, kSample, kSample, References::kFileNotFound},
    {"EnvironmentBeforeCurrentFolder", std::nullopt, kPartial, kSample, kSample, References::kFileNotFound},
    {"CurrentFolderBeforeInstalled", std::nullopt, std::nullopt, kPartial, kSample, References::kFileNotFound},
    {"InstalledWhenTheCurrentFolderHoldsNone", std::nullopt, std::nullopt, Holds::kNothing, kSample,
     References::kSample},
    {"OptionThatDoesNotExist", Holds::kNoFolder, kSample, kSample, kSample, std::nullopt, E::kOptionMissing},
    {"OptionWithoutDataFiles", Holds::kNothing, kSample, kSample, kSample, std::nullopt, E::kOptionEmpty},
    {"EnvironmentWithoutDataFiles", std::nullopt, Holds::kNothing, kSample, kSample, std::nullopt,
     E::kEnvironmentEmpty},
    {"NoFolderAtAll", std::nullopt, std::nullopt, Holds::kNothing, Holds::kNoFolder, std::nullopt, E::kNowhere},
    {"NoFolderWithDataFiles", std::nullopt, std::nullopt, Holds::kNothing, Holds::kNothing, std::nullopt,
     E::kNowhere},
};

void Fill(const fs::path& folder, Holds holds) {
  if (holds == Holds::kNoFolder) return;
  fs::create_directories(folder);
  if (holds == Holds::kNothing) return;
  for (const auto& entry : fs::directory_iterator(SampleDataDir())) {
    if (holds == Holds::kAllButReferences && entry.path().filename() == "sortref.cdf") continue;
    fs::copy_file(entry.path(), folder / entry.path().filename());
  }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The folders of a case laid out under a scratch folder, with a copy of
// the program in a prefix of its own, and the terminal's options that run
// it there.
struct Laid {
  fs::path program, installed, option, environment, current;
  PtyOptions o;
};

Laid LayOut(const Case& c, const ScratchDir& scratch, const std::vector<std::string>& args = {}) {
  Laid l;
  const fs::path root = fs::canonical(scratch.path());
  l.program = root / "prefix" / MISADOSE_INSTALL_BINDIR / "misadose";
  l.installed = root / "prefix" / MISADOSE_INSTALL_DATADIR / "misadose";
  l.option = root / "option";
  l.environment = root / "environment";
  l.current = root / "current";
  fs::create_directories(l.program.parent_path());
  fs::copy_file(MisadoseBinary(), l.program);
  fs::permissions(l.program, fs::perms::owner_all);
  Fill(l.installed, c.installed);
  Fill(l.current, c.current);

  l.o.program = l.program.string();
  l.o.workDir = l.current.string();
  l.o.env["MISADOSE_DATA"] = std::nullopt;
  l.o.stderrToPipe = true;
  l.o.args = args;
  if (c.option) {
    Fill(l.option, *c.option);
    l.o.args.insert(l.o.args.end(), {"--data", l.option.string()});
  }
  if (c.environment) {
    Fill(l.environment, *c.environment);
    l.o.env["MISADOSE_DATA"] = l.environment.string();
  }
  return l;
}

// Why the program refuses to start in a case that has no folder.
std::string Refusal(const Case& c, const Laid& l) {
  switch (c.error) {
    case E::kOptionMissing: return "data folder \"" + l.option.string() + "\" (--data) does not exist";
    case E::kOptionEmpty:
      return "data folder \"" + l.option.string() + "\" (--data) holds none of the data files (" + kNine + ")";
    case E::kEnvironmentEmpty:
      return "data folder \"" + l.environment.string() + "\" (MISADOSE_DATA) holds none of the data files (" + kNine +
             ")";
    case E::kNowhere:
      return std::string("no data files (") + kNine + ") in the current folder \"" + l.current.string() +
             "\" or in the installed data folder \"" + l.installed.string() +
             "\"; name the folder that holds them with --data DIR or MISADOSE_DATA=DIR";
    case E::kNone: break;
  }
  ADD_FAILURE() << "a case without an outcome";
  return {};
}

class DataFolderOrder : public ::testing::TestWithParam<Case> {};

TEST_P(DataFolderOrder, ReadsTheFirstFolderThatWillDo) {
  const Case& c = GetParam();
  ScratchDir scratch;
  const Laid l = LayOut(c, scratch);
  PtyTerminal t(l.o);

  if (c.shows) {
    EXPECT_TRUE(ShowsReferences(t, *c.shows));
    EXPECT_EQ(t.Stderr(), "");
    return;
  }
  auto end = t.WaitExit(milliseconds(10'000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(1)) << Describe(*end);
  EXPECT_EQ(t.Stderr(), "misadose: " + Refusal(c, l) + "\n");
  // Refused before the terminal was touched.
  EXPECT_EQ(t.RawOutput(), "");
  EXPECT_EQ(t.Modes().c_lflag, t.InitialModes().c_lflag);
}

// A report reads the folder the screens would read, or is refused as they
// would be.
TEST_P(DataFolderOrder, TheReportReadsTheSameFolder) {
  const Case& c = GetParam();
  ScratchDir scratch;
  const Laid l = LayOut(c, scratch, {"--report", "19"});
  PtyTerminal t(l.o);
  auto end = t.WaitExit(milliseconds(10'000));
  ASSERT_TRUE(end);
  if (!c.shows) {
    EXPECT_EQ(*end, Exited(1)) << Describe(*end);
    EXPECT_EQ(t.Stderr(), "misadose: " + Refusal(c, l) + "\n");
    EXPECT_EQ(t.RawOutput(), "");
    return;
  }
  // Complete, or written with a file missing (3).
  EXPECT_EQ(*end, Exited(*c.shows == References::kFileNotFound ? 3 : 0)) << Describe(*end);
  const std::string out = t.RawOutput();
  EXPECT_NE(out.find("podophyllin injection"), std::string::npos);
  const std::string notice = "File not found:  \"sortref.cdf\"";
  const std::string firstReference = Cells(SampleData().references.at(0), SampleData().references.at(0).size());
  if (*c.shows == References::kFileNotFound) {
    EXPECT_NE(out.find(notice), std::string::npos);
    EXPECT_EQ(out.find(firstReference), std::string::npos);
    EXPECT_EQ(t.Stderr(), "misadose: " + notice + " (the report says so where its topic stands)\n");
  } else {
    EXPECT_EQ(out.find(notice), std::string::npos);
    EXPECT_NE(out.find(firstReference), std::string::npos);
    EXPECT_EQ(t.Stderr(), "");
  }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(E2e, DataFolderOrder, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace misadose::testing
