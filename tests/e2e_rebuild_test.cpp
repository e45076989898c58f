// A data set replaced while the program runs on it, as the data tool
// replaces one: the screens go on reading one whole set, and the next
// visit that reads shows the new one, with no "File not found" between.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "tools/file_writer.h"
#include "tools/folder_writer.h"

namespace misadose::testing {
namespace {

TEST(Rebuild, TheNextVisitThatReadsShowsTheNewSetWhole) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  data::DataSet set = SampleData();
  ASSERT_EQ(data::WriteFolder(data::BuildFiles(set), folder).failure, "");

  PtyOptions o;
  o.args = {"--data", folder.string()};
  o.env["MISADOSE_DATA"] = std::nullopt;
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ChooseIncident(t, "methotrexate", "intrathecal overdose"));
  ASSERT_TRUE(ChooseTopic(t, "Case characteristics"));
  const std::string before = "Number of cases: " + Trimmed(set.incidents[0].cases.numberOfCases);
  ASSERT_TRUE(ShowsAt(t, 6, 1, before));

  // The maintainer rebuilds the set with other counts while the case
  // window is up, then the user looks again.
  set.incidents[0].cases.numberOfCases = "987";
  const data::WriteResult rebuilt = data::WriteFolder(data::BuildFiles(set), folder);
  ASSERT_EQ(rebuilt.failure, "");
  ASSERT_EQ(rebuilt.target, data::WriteResult::Target::kReplaced);
  t.Send(Key::Esc);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
                    "the topic menu"));
  t.Send(Key::Enter);
  ASSERT_TRUE(ShowsAt(t, 6, 1, "Number of cases: 987")) << "the case record is read afresh from the new set";
  EXPECT_EQ(t.Text(11, 0, 80).find("File not found"), std::string::npos);
  t.Send(Key::Esc);
  t.Send(Key::Down);
  t.Send(Key::Down);
  t.Send(Key::Down);
  t.Send(Key::Down);
  t.Send(Key::Enter);  // the case references, read for the first time, from the new set
  ASSERT_TRUE(ShowsAt(t, 7, 2, Cells(set.references.at(0), 76))) << t.Dump();
}

}  // namespace
}  // namespace misadose::testing
