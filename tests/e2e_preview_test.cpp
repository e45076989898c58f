// The data tool's preview in a terminal: the program runs on the source's
// set, a save shows on the next visit of any topic, a save with errors keeps
// the last good set and logs where the errors are, and however the preview
// ends its temporary folder goes with it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFirstText = "Generic placeholder finding A; demonstration text only.";
constexpr std::string_view kEditedText = "Edited placeholder finding A; demonstration text only.";

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The preview of a copy of the sample source, with its own folder for
// temporary files and a log beside the source.
class Preview {
 public:
  // `tmp`: the folder for temporary files, shared with another preview;
  // by default one of its own.
  explicit Preview(fs::path tmp = {})
      : tmp_(tmp.empty() ? dir_.path() / "tmp" : tmp), source_(dir_.path() / "data.toml"),
        log_(dir_.path() / "preview.log") {
    fs::create_directories(tmp_);
    sample_ = Slurp(MISADOSE_SAMPLE_SOURCE);
    Save(sample_);
    PtyOptions o;
    o.program = MISADOSE_DATA_TOOL;
    o.args = {"preview", source_.string(), "--log", log_.string()};
    o.env["TMPDIR"] = tmp_.string();
    o.env["MISADOSE_DATA"] = std::nullopt;
    o.workDir = dir_.str();
    t_ = std::make_unique<PtyTerminal>(o);
  }

  PtyTerminal& t() { return *t_; }
  const fs::path& Tmp() const { return tmp_; }
  const std::string& sample() const { return sample_; }
  std::string Log() const { return Slurp(log_); }
  const fs::path& source() const { return source_; }
  // The line of a build that succeeded ends so.
  std::string Built() const { return " built " + source_.string() + "\n"; }

  // As an editor saves: a new file renamed over the old one.
  void Save(const std::string& text) const {
    const fs::path next = dir_.path() / ".data.toml.swp";
    std::ofstream(next, std::ios::binary) << text;
    fs::rename(next, source_);
  }
  // Waits until the log holds `n` lines of `what`.
  ::testing::AssertionResult Logged(std::string_view what, std::size_t n) {
    if (t_->WaitFor([&](const PtyTerminal&) { return Count(Log(), what) >= n; }, kScreenWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the log lacks " << n << " of '" << what << "':\n" << Log();
  }
  // The preview's temporary folders and files left in its TMPDIR.
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(tmp_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  ScratchDir dir_;
  fs::path tmp_, source_, log_;
  std::string sample_;
  std::unique_ptr<PtyTerminal> t_;
};

// From the main menu to the toxicities of incident 1, then waits for `text`.
::testing::AssertionResult ToxicitiesShow(PtyTerminal& t, std::string_view text) {
  if (auto r = ChooseIncident(t, "methotrexate", "intrathecal overdose"); !r) return r;
  if (auto r = ChooseTopic(t, "Reported toxicities and complications"); !r) return r;
  if (t.WaitForTextAnywhere(text, kScreenWait)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no '" << text << "' in\n" << t.Dump();
}

// From a topic back to the main menu.
void BackToMainMenu(PtyTerminal& t) {
  t.Send(Key::Esc);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
                    "the topic menu"));
  t.Send(Key::Esc);
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(Preview, ASavedEditShowsOnTheNextVisit) {
  Preview p;
  PtyTerminal& t = p.t();
  ASSERT_TRUE(p.Logged(p.Built(), 1));
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ToxicitiesShow(t, kFirstText));

  p.Save(Replaced(p.sample(), kFirstText, kEditedText));
  ASSERT_TRUE(p.Logged(p.Built(), 2));
  BackToMainMenu(t);
  ASSERT_TRUE(ToxicitiesShow(t, kEditedText));
  EXPECT_EQ(t.ScreenText().find(kFirstText), std::string::npos);
  EXPECT_EQ(t.ScreenText().find("File not found"), std::string::npos);
}

// Under the same choice of incident, the topic kept per choice and the
// list read once per run show the edit on their next visit too.
TEST(Preview, ASavedEditShowsOnTheNextVisitOfEveryTopic) {
  constexpr std::string_view kReference = "     Journal of Placeholder Studies 1981;1:1-2.";
  constexpr std::string_view kEditedReference = "     Journal of Edited Studies 1981;1:1-2.";
  Preview p;
  PtyTerminal& t = p.t();
  ASSERT_TRUE(p.Logged(p.Built(), 1));
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ToxicitiesShow(t, kFirstText));
  t.Send(Key::Esc);
  ASSERT_TRUE(ChooseTopic(t, "Case references"));
  ASSERT_TRUE(ShowsAt(t, 8, 2, kReference));

  p.Save(Replaced(Replaced(p.sample(), kFirstText, kEditedText), kReference.substr(5), kEditedReference.substr(5)));
  ASSERT_TRUE(p.Logged(p.Built(), 2));
  t.Send(Key::Esc);
  ASSERT_TRUE(ChooseTopic(t, "Reported toxicities and complications"));
  ASSERT_TRUE(t.WaitForTextAnywhere(kEditedText, kScreenWait)) << t.Dump();
  t.Send(Key::Esc);
  ASSERT_TRUE(ChooseTopic(t, "Case references"));
  ASSERT_TRUE(ShowsAt(t, 8, 2, kEditedReference));
  EXPECT_EQ(t.ScreenText().find("File not found"), std::string::npos);
}

TEST(Preview, ASaveWithErrorsKeepsTheLastGoodSetAndLogsWhereTheErrorsAre) {
  Preview p;
  PtyTerminal& t = p.t();
  ASSERT_TRUE(p.Logged(p.Built(), 1));
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  // A toxicity's text too long for its field, on the line it stands.
  const std::string broken = Replaced(p.sample(), kFirstText, std::string(kEditedText) + std::string(40, 'x'));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                   broken.begin(), broken.begin() + static_cast<long>(broken.find(kEditedText)), '\n'));
  p.Save(broken);
  ASSERT_TRUE(p.Logged("does not build", 1));
  const std::string log = p.Log();
  EXPECT_NE(log.find(p.source().string() + ":" + std::to_string(line) + ": incident.1.toxicity.1.text"),
            std::string::npos)
      << log;
  ASSERT_TRUE(ToxicitiesShow(t, kFirstText)) << "the set built before the broken save";
  EXPECT_EQ(t.ScreenText().find("File not found"), std::string::npos);
}

TEST(Preview, EndedBySigtermOrByEscItLeavesNoFolder) {
  {
    Preview p;
    PtyTerminal& t = p.t();
    ASSERT_TRUE(p.Logged(p.Built(), 1));
    ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
    EXPECT_EQ(p.Left().size(), 1u) << "the preview's folder, while it runs";
    t.Signal(SIGTERM);
    const std::optional<ExitStatus> end = t.WaitExit(kScreenWait);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, KilledBy(SIGTERM));
    EXPECT_EQ(p.Left(), std::vector<std::string>{});
  }
  {
    Preview p;
    PtyTerminal& t = p.t();
    ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
    t.Send(Key::Esc);  // in the main menu: the program ends
    const std::optional<ExitStatus> end = t.WaitExit(kScreenWait);
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, Exited(0));
    EXPECT_EQ(p.Left(), std::vector<std::string>{});
    EXPECT_FALSE(t.AltScreen());
  }
}

// Killed outright, the preview cannot remove its folder; the program,
// told by the system, ends too, and the next preview removes the folder.
TEST(Preview, AFolderLeftByAPreviewKilledOutrightGoesWithTheNextOne) {
  Preview first;
  ASSERT_TRUE(first.Logged(first.Built(), 1));
  ASSERT_TRUE(PassFrontMatter(first.t())) << first.t().Dump();
  first.t().Signal(SIGKILL);
  const std::optional<ExitStatus> end = first.t().WaitExit(kScreenWait);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, KilledBy(SIGKILL));
  const std::vector<std::string> left = first.Left();
  ASSERT_EQ(left.size(), 1u);
  // The program ends when its preview is gone: it lets go of the terminal.
  ASSERT_TRUE(first.t().WaitFor([](const PtyTerminal& t) { return !t.AltScreen(); }, kScreenWait)) << first.t().Dump();

  Preview second(first.Tmp());
  ASSERT_TRUE(second.Logged(second.Built(), 1));
  const std::vector<std::string> now = second.Left();
  EXPECT_EQ(std::count(now.begin(), now.end(), left.front()), 0) << "the killed preview's folder is gone";
  EXPECT_EQ(now.size(), 1u);
}

}  // namespace
}  // namespace misadose::testing
