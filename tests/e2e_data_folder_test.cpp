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

class DataFolderOrder : public ::testing::TestWithParam<Case> {};

TEST_P(DataFolderOrder, ReadsTheFirstFolderThatWillDo) {
  const Case& c = GetParam();
  ScratchDir scratch;
  const fs::path root = fs::canonical(scratch.path());
  const fs::path program = root / "prefix" / MISADOSE_INSTALL_BINDIR / "misadose";
  const fs::path installed = root / "prefix" / MISADOSE_INSTALL_DATADIR / "misadose";
  const fs::path option = root / "option", environment = root / "environment", current = root / "current";
  fs::create_directories(program.parent_path());
  fs::copy_file(MisadoseBinary(), program);
  fs::permissions(program, fs::perms::owner_all);
  Fill(installed, c.installed);
  Fill(current, c.current);

  PtyOptions o;
  o.program = program.string();
  o.workDir = current.string();
  o.env["MISADOSE_DATA"] = std::nullopt;
  o.stderrToPipe = true;
  if (c.option) {
    Fill(option, *c.option);
    o.args = {"--data", option.string()};
  }
  if (c.environment) {
    Fill(environment, *c.environment);
    o.env["MISADOSE_DATA"] = environment.string();
  }
  PtyTerminal t(o);

  if (c.shows) {
    EXPECT_TRUE(ShowsReferences(t, *c.shows));
    EXPECT_EQ(t.Stderr(), "");
    return;
  }
  std::string message;
  switch (c.error) {
    case E::kOptionMissing: message = "data folder \"" + option.string() + "\" (--data) does not exist"; break;
    case E::kOptionEmpty:
      message = "data folder \"" + option.string() + "\" (--data) holds none of the data files (" + kNine + ")";
      break;
    case E::kEnvironmentEmpty:
      message =
          "data folder \"" + environment.string() + "\" (MISADOSE_DATA) holds none of the data files (" + kNine + ")";
      break;
    case E::kNowhere:
      message = std::string("no data files (") + kNine + ") in the current folder \"" + current.string() +
                "\" or in the installed data folder \"" + installed.string() +
                "\"; name the folder that holds them with --data DIR or MISADOSE_DATA=DIR";
      break;
    case E::kNone: FAIL() << "a case without an outcome";
  }
  auto end = t.WaitExit(milliseconds(10'000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(1)) << Describe(*end);
  EXPECT_EQ(t.Stderr(), "misadose: " + message + "\n");
  // Refused before the terminal was touched.
  EXPECT_EQ(t.RawOutput(), "");
  EXPECT_EQ(t.Modes().c_lflag, t.InitialModes().c_lflag);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(E2e, DataFolderOrder, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace misadose::testing
