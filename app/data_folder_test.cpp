/*
 * Checks the choice of the data folder in two layers. The order of the folders and the messages
 * are tried with a table of made-up folders and a probe that looks them up, so those cases need no
 * files. The path arithmetic has a table of its own, and ProbeDataFolder is run on a real scratch
 * tree. The parameterised test also records which folders were probed, since looking further than
 * needed would be wrong even when the answer is right.
 */
#include "app/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace misadose {
namespace {

using testing::ScratchDir;

// Written out by hand instead of built from layout::kFileNames, so a name changed or moved in that
// table shows up as a failed message.
constexpr const char* kNine =
    "cases.cdf, tox.cdx, tox.cdf, therapy.cdx, therapy.cdf, manage.cdx, manage.cdf, sortref.cdf, nonrefs.cdf";

// The folders of the cases: what --data, MISADOSE_DATA and the current
// folder name, and the installed folder of a program in /usr/bin.
const std::string kOption = "/data/opt";
const std::string kEnv = "/data/env";
const std::string kCwd = "/home/user";
// With the default "../share/misadose" of DataFolderInputs, this path leads to kInstalled: "bin"
// is dropped and "share/misadose" added to "/usr".
const std::string kProgram = "/usr/bin/misadose";
const std::string kInstalled = "/usr/share/misadose";

// Short names that keep the rows of the table readable.
constexpr FolderState kHolds = FolderState::kDataFiles;
constexpr FolderState kEmpty = FolderState::kNoDataFiles;

// One situation and its outcome; `folder` and `error` are never both filled, as in
// DataFolderChoice.
struct Case {
  const char* name;
  std::optional<std::string> option;
  std::optional<std::string> environment;
  std::map<std::string, FolderState> folders;  // any other folder does not exist
  std::string programPath;
  std::string folder;  // the folder chosen; empty: none, and then
  std::string error;   // the message
};

// The message when no folder was named and none was found; the caller passes the middle part,
// which depends on whether the program's path is known.
std::string NoData(const std::string& installedPart) {
  return std::string("no data files (") + kNine + ") in the current folder \"" + kCwd + "\"" + installedPart +
         "; name the folder that holds them with --data DIR or MISADOSE_DATA=DIR";
}

// Built when the program starts, from the strings above, which must therefore stay defined before
// it in this file. A folder missing from a row's map counts as nonexistent: in
// "InstalledBesideAnyPrefix" the current folder is not listed and is passed over.
// "NoFolderHoldsThem" and "NoInstalledFolder" differ in the state of the installed folder, empty
// or absent, yet expect the same message.
const Case kCases[] = {
    // The order: each folder wins over all that follow it.
    {"OptionFirst", kOption, kEnv, {{kOption, kHolds}, {kEnv, kHolds}, {kCwd, kHolds}, {kInstalled, kHolds}},
     kProgram, kOption, ""},
    {"EnvironmentSecond", std::nullopt, kEnv, {{kEnv, kHolds}, {kCwd, kHolds}, {kInstalled, kHolds}}, kProgram,
     kEnv, ""},
    {"CurrentFolderThird", std::nullopt, std::nullopt, {{kCwd, kHolds}, {kInstalled, kHolds}}, kProgram, kCwd, ""},
    {"InstalledLast", std::nullopt, std::nullopt, {{kCwd, kEmpty}, {kInstalled, kHolds}}, kProgram, kInstalled, ""},
    {"EmptyEnvironmentCountsAsUnset", std::nullopt, "", {{kCwd, kHolds}}, kProgram, kCwd, ""},
    {"CurrentFolderThatCannotBeReadIsPassedOver", std::nullopt, std::nullopt,
     {{kCwd, FolderState::kUnreadable}, {kInstalled, kHolds}}, kProgram, kInstalled, ""},
    {"InstalledBesideAnyPrefix", std::nullopt, std::nullopt, {{"/stage/opt/m/share/misadose", kHolds}},
     "/stage/opt/m/bin/misadose", "/stage/opt/m/share/misadose", ""},
    // A folder the user named is used or refused, never passed over.
    {"OptionWithoutDataFiles", kOption, kEnv, {{kOption, kEmpty}, {kEnv, kHolds}, {kCwd, kHolds}}, kProgram, "",
     "data folder \"/data/opt\" (--data) holds none of the data files (" + std::string(kNine) + ")"},
    {"OptionMissing", kOption, std::nullopt, {{kCwd, kHolds}, {kInstalled, kHolds}}, kProgram, "",
     "data folder \"/data/opt\" (--data) does not exist"},
    {"OptionNotAFolder", kOption, std::nullopt, {{kOption, FolderState::kNotAFolder}, {kCwd, kHolds}}, kProgram, "",
     "data folder \"/data/opt\" (--data) is not a folder"},
    {"OptionUnreadable", kOption, std::nullopt, {{kOption, FolderState::kUnreadable}, {kCwd, kHolds}}, kProgram, "",
     "data folder \"/data/opt\" (--data) cannot be read"},
    {"OptionOverridesABadEnvironment", kOption, kEnv, {{kOption, kHolds}}, kProgram, kOption, ""},
    {"EnvironmentMissing", std::nullopt, kEnv, {{kCwd, kHolds}, {kInstalled, kHolds}}, kProgram, "",
     "data folder \"/data/env\" (MISADOSE_DATA) does not exist"},
    {"EnvironmentWithoutDataFiles", std::nullopt, kEnv, {{kEnv, kEmpty}, {kInstalled, kHolds}}, kProgram, "",
     "data folder \"/data/env\" (MISADOSE_DATA) holds none of the data files (" + std::string(kNine) + ")"},
    // Nowhere: the folders tried, and how to name one.
    {"NoFolderHoldsThem", std::nullopt, std::nullopt, {{kCwd, kEmpty}, {kInstalled, kEmpty}}, kProgram, "",
     NoData(" or in the installed data folder \"" + kInstalled + "\"")},
    {"NoInstalledFolder", std::nullopt, std::nullopt, {{kCwd, kEmpty}}, kProgram, "",
     NoData(" or in the installed data folder \"" + kInstalled + "\"")},
    {"ProgramPathUnknown", std::nullopt, std::nullopt, {{kCwd, kEmpty}, {kInstalled, kHolds}}, "", "",
     NoData(", and the installed data folder is unknown (where the program lies cannot be told)")},
};

// GoogleTest finds this by the namespace of Case, so it must stay beside it; without it a failure
// would print the case as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ChooseDataFolderTest : public ::testing::TestWithParam<Case> {};

TEST_P(ChooseDataFolderTest, TakesTheFirstFolderOfTheOrder) {
  const Case& c = GetParam();
  DataFolderInputs in;
  in.option = c.option;
  in.environment = c.environment;
  in.currentFolder = kCwd;
  in.programPath = c.programPath;
  // The folders in the order they were asked for.
  std::vector<std::string> probed;
  auto probe = [&](const std::string& folder) {
    probed.push_back(folder);
    auto it = c.folders.find(folder);
    // ChooseDataFolder sees just this answer, so a row can claim an unreadable folder without
    // setting any permissions.
    return it == c.folders.end() ? FolderState::kNoSuchFolder : it->second;
  };
  DataFolderChoice choice = ChooseDataFolder(in, probe);
  EXPECT_EQ(choice.folder, c.folder);
  EXPECT_EQ(choice.error, c.error);
  // Nothing after the folder chosen is looked at, and a folder the user
  // named is the only one.
  ASSERT_FALSE(probed.empty());
  // The folder chosen being the last one probed proves that the search stopped there.
  if (!c.folder.empty()) {
    EXPECT_EQ(probed.back(), c.folder);
  }
  // The whole list is compared, so a second probe fails the test even after a refusal: in
  // "OptionMissing" the current folder holds data but must not be asked.
  if (c.option) {
    EXPECT_EQ(probed, std::vector<std::string>{*c.option});
  } else if (c.environment && !c.environment->empty()) {
    EXPECT_EQ(probed, std::vector<std::string>{*c.environment});
  }
}

// Becomes part of the test's name, so each name in kCases must be unique and made of letters,
// digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<Case>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ChooseDataFolderTest, ::testing::ValuesIn(kCases), CaseName);

TEST(InstalledDataFolder, IsTheRelativeFolderFromTheProgramsFolder) {
  struct Row {
    const char* program;
    const char* relative;
    const char* folder;
  };
  // "/usr/lib/misadose/bin" with "../../../share/misadose" drops "bin", "misadose" and "lib",
  // which leaves "/usr/share/misadose". Four steps up from "/usr/bin" are two more than there are,
  // and the surplus ones stay at "/". An absolute second path replaces the program's folder
  // altogether, but the program's path must be absolute too, or the answer is empty.
  const Row rows[] = {
      {"/usr/bin/misadose", "../share/misadose", "/usr/share/misadose"},
      {"/tmp/stage/usr/local/bin/misadose", "../share/misadose", "/tmp/stage/usr/local/share/misadose"},
      {"/usr/bin/misadose", "../share/misadose/", "/usr/share/misadose"},
      {"/usr/lib/misadose/bin/misadose", "../../../share/misadose", "/usr/share/misadose"},
      {"/misadose", "../share/misadose", "/share/misadose"},
      {"/usr//bin/./misadose", "..//share/./misadose", "/usr/share/misadose"},
      {"/usr/bin/misadose", "../../../..", "/"},
      {"/opt/m/misadose", "data", "/opt/m/data"},
      {"/opt/m/misadose", "/srv/misadose", "/srv/misadose"},
      {"", "../share/misadose", ""},
      {"bin/misadose", "../share/misadose", ""},  // not absolute: not known
  };
  for (const Row& r : rows) {
    EXPECT_EQ(InstalledDataFolder(r.program, r.relative), r.folder) << r.program << " + " << r.relative;
  }
}

// Builds one folder for each kind of answer, then probes them all; the tree is made in full before
// the first probe.
TEST(ProbeDataFolder, TellsWhatAFolderHolds) {
  ScratchDir dir;
  const std::filesystem::path root = dir.path();
  std::filesystem::create_directory(root / "empty");
  std::filesystem::create_directory(root / "one");
  dir.Write("one/nonrefs.cdf", "");  // empty, but a data file that opens
  std::filesystem::create_directory(root / "others");
  dir.Write("others/README", "not a data file");
  dir.Write("others/CASES.CDF", "names are exact");
  // Things named as data files that the program would not open.
  std::filesystem::create_directory(root / "strange");
  std::filesystem::create_directory(root / "strange" / "cases.cdf");
  // Opening a FIFO to read normally waits for a writer, so a probe that did so would hang here
  // instead of failing.
  ASSERT_EQ(::mkfifo((root / "strange" / "tox.cdf").c_str(), 0600), 0);
  // The target does not exist, so the name is in the folder but cannot be opened.
  std::filesystem::create_symlink(root / "nowhere", root / "strange" / "sortref.cdf");
  dir.Write("file", "a file, not a folder");
  // stat follows links, so a link to a folder must give the same answer as the folder itself.
  std::filesystem::create_directory_symlink(root / "one", root / "link");

  struct Row {
    std::string folder;
    FolderState state;
  };
  const Row rows[] = {
      {(root / "one").string(), FolderState::kDataFiles},
      {(root / "link").string(), FolderState::kDataFiles},
      {(root / "empty").string(), FolderState::kNoDataFiles},
      {(root / "others").string(), FolderState::kNoDataFiles},
      {(root / "strange").string(), FolderState::kNoDataFiles},
      {(root / "missing").string(), FolderState::kNoSuchFolder},
      {(root / "file" / "below").string(), FolderState::kNoSuchFolder},
      {(root / "file").string(), FolderState::kNotAFolder},
  };
  // "file/below" and "missing" fail with different errors, ENOTDIR and ENOENT, and both must read
  // as no such folder.
  for (const Row& r : rows) EXPECT_EQ(ProbeDataFolder(r.folder), r.state) << r.folder;
}

}  // namespace
}  // namespace misadose
