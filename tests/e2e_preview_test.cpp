// The data tool's preview in a terminal: the program runs on the source's
// set, a save shows on the next visit of any topic, a save with errors keeps
// the last good set and logs where the errors are, and however the preview
// ends its temporary folder goes with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <algorithm>
#include <cstring>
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
  // by default one of its own. `ownLog`: the log beside the source, named
  // with --log; otherwise the one the preview makes in `tmp`.
  explicit Preview(fs::path tmp = {}, bool ownLog = true)
      : tmp_(tmp.empty() ? dir_.path() / "tmp" : tmp), source_(dir_.path() / "data.toml"),
        log_(dir_.path() / "preview.log") {
    fs::create_directories(tmp_);
    sample_ = Slurp(MISADOSE_SAMPLE_SOURCE);
    Save(sample_);
    PtyOptions o;
    o.program = MISADOSE_DATA_TOOL;
    o.args = {"preview", source_.string()};
    if (ownLog) o.args.insert(o.args.end(), {"--log", log_.string()});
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

// The bells in what a program wrote: BEL bytes that end no title (OSC).
std::size_t Bells(std::string_view raw) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw.substr(at, 2) == "\x1b]") {
      at = raw.find_first_of("\x07\x1b", at + 2);
      if (at == std::string_view::npos) break;
      continue;
    }
    if (raw[at] == '\x07') ++n;
  }
  return n;
}

// While the last save failed, the bottom row says where and since when the
// screens show the last good set, and the bell rings once; a save that
// builds gives the row back to the screen.
TEST(Preview, AFailedSaveShowsOnTheBottomRowUntilASaveBuilds) {
  Preview p;
  PtyTerminal& t = p.t();
  ASSERT_TRUE(p.Logged(p.Built(), 1));
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  const std::string drawn = t.Row(24);
  const std::size_t bells = Bells(t.RawOutput());
  const std::string builtAt = p.Log().substr(0, 8);  // "HH:MM:SS built ..."

  const std::string broken = Replaced(p.sample(), kFirstText, std::string(kEditedText) + std::string(40, 'x'));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                   broken.begin(), broken.begin() + static_cast<long>(broken.find(kEditedText)), '\n'));
  p.Save(broken);
  ASSERT_TRUE(p.Logged("does not build", 1));
  const std::string where = "data.toml:" + std::to_string(line) + ": incident.1.toxicity.1.text";
  const std::string since = "; showing the set built at " + builtAt;
  ASSERT_TRUE(t.WaitFor(
      [&](const PtyTerminal& s) {
        const std::string row = s.Row(24);
        return row.starts_with(where) && row.find(since) != std::string::npos;
      },
      kScreenWait))
      << t.Dump();
  EXPECT_EQ(Bells(t.RawOutput()), bells + 1);
  for (int row = 1; row < 24; ++row) EXPECT_EQ(t.Row(row).find(where), std::string::npos) << "row " << row;

  p.Save(p.sample());
  ASSERT_TRUE(p.Logged(p.Built(), 2));
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return s.Row(24) == drawn; }, kScreenWait)) << t.Dump();
  EXPECT_EQ(Bells(t.RawOutput()), bells + 1) << "the bell rang once";
  // The screens go on as before: the main menu still answers.
  ASSERT_TRUE(ToxicitiesShow(t, kFirstText));
}

// Killed outright, the preview cannot remove its folder or its log; the
// program, told by the system, ends too, and the next preview removes
// both.
TEST(Preview, AFolderAndLogLeftByAPreviewKilledOutrightGoWithTheNextOne) {
  Preview first({}, /*ownLog=*/false);
  ASSERT_TRUE(PassFrontMatter(first.t())) << first.t().Dump();
  first.t().Signal(SIGKILL);
  const std::optional<ExitStatus> end = first.t().WaitExit(kScreenWait);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, KilledBy(SIGKILL));
  const std::vector<std::string> left = first.Left();
  ASSERT_EQ(left.size(), 2u) << "its folder and its log";
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.ends_with(".log"); }), 1);
  // The program ends when its preview is gone: it lets go of the terminal.
  ASSERT_TRUE(first.t().WaitFor([](const PtyTerminal& t) { return !t.AltScreen(); }, kScreenWait)) << first.t().Dump();

  Preview second(first.Tmp());
  ASSERT_TRUE(second.Logged(second.Built(), 1));
  const std::vector<std::string> now = second.Left();
  for (const std::string& name : left) {
    EXPECT_EQ(std::count(now.begin(), now.end(), name), 0) << name << " of the killed preview is gone";
  }
  EXPECT_EQ(now.size(), 1u);
}

// The program the preview started: its one child.
pid_t ProgramOf(pid_t preview) {
  std::ifstream children("/proc/" + std::to_string(preview) + "/task/" + std::to_string(preview) + "/children");
  pid_t pid = -1;
  children >> pid;
  return pid;
}

// The terminal as the test opened it: the modes it was given, the normal
// screen, the cursor shown.
::testing::AssertionResult HandedBack(const PtyTerminal& t) {
  const struct termios now = t.Modes();
  const struct termios& before = t.InitialModes();
  if (now.c_lflag != before.c_lflag || now.c_iflag != before.c_iflag || now.c_oflag != before.c_oflag) {
    return ::testing::AssertionFailure() << "modes not as before: lflag " << std::hex << now.c_lflag << " for "
                                         << before.c_lflag;
  }
  if (t.AltScreen()) return ::testing::AssertionFailure() << "still on the alternate screen";
  if (!t.CursorVisible()) return ::testing::AssertionFailure() << "the cursor hidden";
  return ::testing::AssertionSuccess();
}

// Until the program has the terminal: its own modes, the alternate screen,
// the cursor hidden.
::testing::AssertionResult ProgramHasTheTerminal(PtyTerminal& t) {
  if (t.WaitFor([](const PtyTerminal& s) { return s.AltScreen() && !s.CursorVisible() && !HandedBack(s); },
                kScreenWait)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the program never took the terminal\n" << t.Dump();
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  std::string name = ::sigabbrev_np(info.param) != nullptr ? ::sigabbrev_np(info.param) : "";
  return name.empty() ? "Signal" + std::to_string(info.param) : name;
}

// Whatever signal ends the program alone, those it cannot take among them,
// the preview hands the terminal back and ends as the program did, with
// its folder and its log gone.
class ProgramEndedBy : public ::testing::TestWithParam<int> {};

TEST_P(ProgramEndedBy, ThePreviewHandsTheTerminalBack) {
  const int sig = GetParam();
  {
    Preview p({}, /*ownLog=*/false);
    PtyTerminal& t = p.t();
    ASSERT_TRUE(ProgramHasTheTerminal(t));
    const pid_t program = ProgramOf(t.pid());
    ASSERT_GT(program, 0);
    ::kill(program, sig);
    const std::optional<ExitStatus> end = t.WaitExit(kScreenWait);
    ASSERT_TRUE(end.has_value()) << t.Dump();
    EXPECT_EQ(*end, KilledBy(sig));
    EXPECT_TRUE(t.WaitFor([](const PtyTerminal& s) { return static_cast<bool>(HandedBack(s)); }, kScreenWait))
        << HandedBack(t).message() << "\n"
        << t.Dump();
    EXPECT_EQ(p.Left(), std::vector<std::string>{});
  }
}

// SIGKILL and a real-time signal end the program without its restoring
// anything; the others it takes, restores and ends by.
INSTANTIATE_TEST_SUITE_P(Preview, ProgramEndedBy,
                         ::testing::Values(SIGKILL, SIGRTMIN + 2, SIGTERM, SIGUSR1, SIGABRT), SignalName);

// Each signal that would end the preview (not only the usual four) is
// passed on to the program; the preview ends by it, its folder and log
// removed, the terminal handed back.
class PreviewEndedBy : public ::testing::TestWithParam<int> {};

TEST_P(PreviewEndedBy, ItCleansUpAndHandsTheTerminalBack) {
  const int sig = GetParam();
  {
    Preview p({}, /*ownLog=*/false);
    PtyTerminal& t = p.t();
    ASSERT_TRUE(ProgramHasTheTerminal(t));
    EXPECT_EQ(p.Left().size(), 2u) << "its folder and its log, while it runs";
    t.Signal(sig);
    const std::optional<ExitStatus> end = t.WaitExit(kScreenWait);
    ASSERT_TRUE(end.has_value()) << t.Dump();
    EXPECT_EQ(*end, KilledBy(sig));
    EXPECT_TRUE(t.WaitFor([](const PtyTerminal& s) { return static_cast<bool>(HandedBack(s)); }, kScreenWait))
        << HandedBack(t).message() << "\n"
        << t.Dump();
    EXPECT_EQ(p.Left(), std::vector<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewEndedBy,
                         ::testing::Values(SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM,
                                           SIGRTMIN + 1),
                         SignalName);

// A program stopped alone goes on when it is continued, and a stop of job
// control (SIGTSTP, as Ctrl-Z sends) is followed by the preview; where no
// shell controls the job, as here, the program goes on at once. Either way
// the program answers keys again and the preview ends with it.
TEST(Preview, AStoppedProgramGoesOnAndThePreviewWithIt) {
  struct Case {
    int stop;
    bool sendContinue;
  };
  for (const Case c : {Case{SIGSTOP, true}, Case{SIGTSTP, false}}) {
    SCOPED_TRACE(::strsignal(c.stop));
    Preview p;
    PtyTerminal& t = p.t();
    ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
    const pid_t program = ProgramOf(t.pid());
    ASSERT_GT(program, 0);
    const std::size_t before = t.RawOutput().size();
    ::kill(program, c.stop);
    const auto state = [program] {
      std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
      std::string pid, name, letter;
      stat >> pid >> name >> letter;
      return letter;
    };
    if (c.sendContinue) {
      ASSERT_TRUE(t.WaitFor([&](const PtyTerminal&) { return state() == "T"; }, kScreenWait));
      ::kill(program, SIGCONT);
    } else {
      // The program gave the terminal back as it stopped, and takes it again
      // when it goes on: keys typed before that are not its own.
      ASSERT_TRUE(t.WaitFor(
          [&](const PtyTerminal& s) { return s.RawOutput().find("\x1b[?1049h", before) != std::string::npos; },
          kScreenWait))
          << "the program never went on\n"
          << t.Dump();
    }
    ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return state() != "T" && ShowsMainScreen(s); }, kScreenWait))
        << t.Dump();
    t.Send(Key::Esc);
    const std::optional<ExitStatus> end = t.WaitExit(kScreenWait);
    ASSERT_TRUE(end.has_value()) << "the preview is stuck\n" << t.Dump();
    EXPECT_EQ(*end, Exited(0));
    EXPECT_EQ(p.Left(), std::vector<std::string>{});
  }
}

// A folder for temporary files where the set cannot be written is named
// as such, not blamed on the source.
TEST(Preview, AFolderForTemporaryFilesThatCannotBeWrittenIsNamed) {
  ScratchDir dir;
  const fs::path source = dir.path() / "data.toml";
  fs::copy_file(MISADOSE_SAMPLE_SOURCE, source);
  struct Case {
    std::string tmp;
    std::string limit;  // for the shell
    std::string says;
  };
  const std::string tmp = (dir.path() / "tmp").string();
  fs::create_directory(tmp);
  const Case cases[] = {
      // Files no larger than 512 bytes: the set does not fit, as on a
      // full disk (the write fails with EFBIG as one there with ENOSPC).
      {tmp, "trap '' XFSZ; ulimit -f 1; ",
       "misadose-data: nothing to preview: the set cannot be written in " + tmp +
           " (the folder for temporary files, $TMPDIR)\n"},
      {tmp + "/missing", "", "misadose-data: cannot make a folder in " + tmp + "/missing: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tmp + " " + c.limit);
    const CapturedRun run = RunWithoutTerminal(
        {"-c", c.limit + "exec \"$0\" preview \"$1\"", MISADOSE_DATA_TOOL, source.string()}, kScreenWait,
        {{"TMPDIR", c.tmp}}, "/bin/sh");
    EXPECT_EQ(run.status, Exited(1)) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.says)) << run.err;
    EXPECT_EQ(run.err.find("does not build"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(tmp)) << "nothing left";
}

}  // namespace
}  // namespace misadose::testing
