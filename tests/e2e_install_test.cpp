// The program as a user gets it from `cmake --install`: every file in its
// place, and the installed program, started from any other folder with no
// --data and no MISADOSE_DATA, shows the installed sample data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/reference_probe.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {
namespace {

namespace fs = std::filesystem;

constexpr milliseconds kInstallTime{60'000};
// The install folders are used relative to a prefix. An absolute path here would make operator/
// drop the prefix on its left, and the tests would look outside their scratch folders.
const fs::path kBin = MISADOSE_INSTALL_BINDIR;
const fs::path kData = fs::path(MISADOSE_INSTALL_DATADIR) / "misadose";
const fs::path kDoc = MISADOSE_INSTALL_DOCDIR;
const fs::path kMan = MISADOSE_INSTALL_MANDIR;
const fs::path kShare = MISADOSE_INSTALL_DATADIR;

// `cmake --install` of this build into `prefix`, with `env` (DESTDIR).
::testing::AssertionResult Install(const std::string& prefix,
                                   const std::map<std::string, std::optional<std::string>>& env = {}) {
  CapturedRun run =
      RunWithoutTerminal({"--install", MISADOSE_BUILD_DIR, "--prefix", prefix}, kInstallTime, env, MISADOSE_CMAKE);
  // A run that hit the time limit counts as failed whatever its status says. The failure carries
  // both output streams, since the scratch prefix may be gone by the time anyone looks.
  if (run.status == Exited(0) && !run.timedOut) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cmake --install: " << Describe(run.status) << "\n" << run.out << run.err;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error, so
// callers comparing two files must also rule out empty ones.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Install, PutsEveryFileInItsPlace) {
  ScratchDir prefix;
  ASSERT_TRUE(Install(prefix.str()));

  struct Expected {
    fs::path installed;
    fs::path source;  // the same bytes; empty: not compared
    bool program = false;
  };
  const fs::path build = MISADOSE_BUILD_DIR, source = MISADOSE_SOURCE_DIR;
  std::vector<Expected> expected = {
      {kBin / "misadose", {}, true},
      {kBin / "misadose-data", {}, true},
      {kDoc / "README.md", source / "packaging" / "README.md"},
      {kDoc / "data-format.md", source / "tools" / "README.md"},
      {kDoc / "findings.schema.json", source / "tools" / "findings.schema.json"},
      {kDoc / "LICENSE", source / "LICENSE"},
      {kMan / "man1" / "misadose.1", {}},
      {kMan / "man1" / "misadose-data.1", {}},
      {kMan / "man5" / "misadose-data.5", {}},
      {kShare / "bash-completion" / "completions" / "misadose", source / "packaging" / "completion" / "misadose"},
      {kShare / "bash-completion" / "completions" / "misadose-data",
       source / "packaging" / "completion" / "misadose-data"},
      {kShare / "applications" / "misadose.desktop", source / "packaging" / "misadose.desktop"},
      {kShare / "icons" / "hicolor" / "scalable" / "apps" / "misadose.svg", source / "packaging" / "misadose.svg"},
  };
  for (const char* name : {"cases.cdf", "tox.cdx", "tox.cdf", "therapy.cdx", "therapy.cdf", "manage.cdx", "manage.cdf",
                           "sortref.cdf", "nonrefs.cdf"}) {
    expected.push_back({kData / name, fs::path(SampleDataDir()) / name});
  }
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(prefix.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, expected.size()) << "nothing more is installed";

  for (const Expected& e : expected) {
    const fs::path at = prefix.path() / e.installed;
    ASSERT_TRUE(fs::is_regular_file(at)) << e.installed;
    if (e.program) {
      EXPECT_NE(fs::status(at).permissions() & fs::perms::others_exec, fs::perms::none) << e.installed;
    }
    if (!e.source.empty()) {
      EXPECT_FALSE(Contents(at).empty()) << e.installed;
      EXPECT_EQ(Contents(at), Contents(e.source)) << e.installed;
    }
  }
  // The man pages carry their names and this version, and name the data
  // folder and the documents of this install, not those of the prefix the
  // build was configured for.
  const std::string page = Contents(prefix.path() / kMan / "man1" / "misadose.1");
  EXPECT_TRUE(page.starts_with(".TH MISADOSE 1 ")) << page.substr(0, 80);
  EXPECT_NE(page.substr(0, page.find('\n')).find("\"misadose " MISADOSE_VERSION "\""), std::string::npos);
  const std::string data = (prefix.path() / kData).string(), doc = (prefix.path() / kDoc).string();
  EXPECT_NE(page.find(".IR " + data + " ."), std::string::npos) << "the installed data folder";
  EXPECT_NE(page.find(".I " + data + "/\n"), std::string::npos);
  const std::string toolPage = Contents(prefix.path() / kMan / "man1" / "misadose-data.1");
  EXPECT_NE(toolPage.find("misadose\\-data check " + data + "\n"), std::string::npos);
  EXPECT_NE(toolPage.find(doc + "/data\\-format.md"), std::string::npos);
  EXPECT_NE(Contents(prefix.path() / kMan / "man5" / "misadose-data.5").find(doc + "/data\\-format.md"),
            std::string::npos);
  for (const char* name : {"misadose.1", "misadose-data.1"}) {
    EXPECT_EQ(Contents(prefix.path() / kMan / "man1" / name).find(MISADOSE_CONFIGURED_PREFIX "/share"),
              std::string::npos)
        << name << " names the configured prefix " MISADOSE_CONFIGURED_PREFIX;
  }

  // The installed documents are a user's: every link of theirs that is not
  // a web address names a file installed beside them.
  for (const char* name : {"README.md", "data-format.md"}) {
    const std::string text = Contents(prefix.path() / kDoc / name);
    EXPECT_EQ(text.find("./check"), std::string::npos) << name << " is the developer's";
    std::size_t links = 0;
    for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
      const std::string target = text.substr(at + 2, text.find(')', at) - at - 2);
      if (target.starts_with("https://") || target.starts_with("http://")) continue;
      ++links;
      const std::string file = target.substr(0, target.find('#'));
      EXPECT_TRUE(fs::is_regular_file(prefix.path() / kDoc / file)) << name << " links to " << target;
    }
    if (std::string_view(name) == "README.md") {
      EXPECT_GE(links, 2u) << "the README links to the guide and the schema";
    }
  }

  // The installed data tool's --help names the installed guide.
  CapturedRun help = RunWithoutTerminal({"--help"}, milliseconds(30'000), {},
                                        (prefix.path() / kBin / "misadose-data").string());
  EXPECT_NE(help.out.find("the guide " + doc + "/data-format.md."), std::string::npos) << help.out;
}

TEST(Install, TheInstalledProgramShowsTheInstalledDataFromAnotherFolder) {
  ScratchDir prefix, elsewhere;
  ASSERT_TRUE(Install(prefix.str()));

  PtyOptions o;
  o.program = (prefix.path() / kBin / "misadose").string();
  // An empty working folder, so the data cannot be picked up from the current directory.
  o.workDir = elsewhere.str();
  // No value at all, as opposed to an empty one, so a setting in the tester's own environment
  // cannot decide which data is shown.
  o.env["MISADOSE_DATA"] = std::nullopt;
  PtyTerminal t(o);
  EXPECT_TRUE(ShowsReferences(t, References::kSample));
  // One ESC for each level: from the references to the topic menu, to the main menu, and out of
  // the program.
  t.Send(Key::Esc);
  t.Send(Key::Esc);
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(10'000));
  ASSERT_TRUE(end) << t.Dump();
  EXPECT_EQ(*end, Exited(0)) << Describe(*end);

  // The installed data tool finds nothing wrong with the installed data.
  CapturedRun check = RunWithoutTerminal({"check", (prefix.path() / kData).string()}, milliseconds(30'000), {},
                                         (prefix.path() / kBin / "misadose-data").string());
  EXPECT_EQ(check.status, Exited(0)) << check.out << check.err;
  // Anything on the error stream fails the test too, even when the tool ends with 0.
  EXPECT_EQ(check.err, "");
}

// Installed for one prefix into a staging folder (DESTDIR), then moved: the
// program still finds the data beside it.
TEST(Install, AStagedAndMovedTreeFindsItsOwnData) {
  ScratchDir stage, elsewhere;
  // DESTDIR is put in front of the absolute prefix, so the files land in opt/misadose below the
  // staging folder and the real /opt is not touched.
  ASSERT_TRUE(Install("/opt/misadose", {{"DESTDIR", stage.str()}}));
  const fs::path moved = stage.path() / "moved";
  // The target stays inside the staging folder because a rename cannot cross file systems.
  // Afterwards the data is neither under the prefix given to the install nor where it was staged,
  // so only a search starting from the program's own location can find it.
  fs::rename(stage.path() / "opt" / "misadose", moved);

  PtyOptions o;
  o.program = (moved / kBin / "misadose").string();
  o.workDir = elsewhere.str();
  o.env["MISADOSE_DATA"] = std::nullopt;
  PtyTerminal t(o);
  EXPECT_TRUE(ShowsReferences(t, References::kSample));
}

}  // namespace
}  // namespace misadose::testing
