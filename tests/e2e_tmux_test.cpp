// The program in a real tmux pane: tmux sends Home and End as ESC [ 1 ~
// and ESC [ 4 ~ whatever the pane's TERM says, which must move the
// references list to its first and last line (never end the program or
// leave the list). The pane is tmux's default, under its status bar: 24
// rows, so the screen shows one row higher.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {
namespace {

constexpr const char* kTmux = "/usr/bin/tmux";

// One tmux server of the test's own, on a socket in a scratch folder.
class Tmux {
 public:
  Tmux() : socket_(dir_.str() + "/tmux.sock") {}
  ~Tmux() { Run({"kill-server"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  CapturedRun Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-S", socket_, "-f", "/dev/null"});
    return RunWithoutTerminal(args, milliseconds(10'000), {}, kTmux);
  }
  // The pane's rows as text.
  std::vector<std::string> Capture() const {
    const std::string out = Run({"capture-pane", "-p", "-t", "t"}).out;
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < out.size()) {
      const std::size_t end = out.find('\n', at);
      rows.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return rows;
  }
  std::string Screen() const {
    std::string s;
    for (const std::string& r : Capture()) s += r + "\n";
    return s;
  }
  void Keys(const std::string& key) const { Run({"send-keys", "-t", "t", key}); }

 private:
  ScratchDir dir_;
  std::string socket_;
};

// `width` cells of a row of UTF-8 text from cell `col`, blanks beyond its
// end.
std::string CellsOf(const std::string& row, int col, int width) {
  std::string out;
  int cell = 0;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    if (cell >= col && cell < col + width) out += row.substr(i, n);
    ++cell;
    i += n;
  }
  for (; cell < col + width; ++cell) {
    if (cell >= col) out += ' ';
  }
  return out;
}

bool WaitUntil(const std::function<bool()>& pred, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(milliseconds(50));
  }
  return pred();
}

class InTmux : public ::testing::TestWithParam<const char*> {};

TEST_P(InTmux, EndAndHomeMoveTheReferencesToTheirLastAndFirstLine) {
  if (::access(kTmux, X_OK) != 0) GTEST_SKIP() << "tmux is not installed (scripts/setup check installs it)";
  const std::vector<std::string>& lines = SampleData().references;
  ASSERT_GE(lines.size(), 16u);
  Tmux tmux;
  const std::string command = std::string("exec env TERM=") + GetParam() + " MISADOSE_DATA=" + SampleDataDir() +
                              " " + MisadoseBinary();
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", command}).status, Exited(0));
  const int rows = std::stoi(tmux.Run({"display-message", "-p", "-t", "t", "#{pane_height}"}).out);
  ASSERT_GE(rows, 24);
  const int shift = rows == 24 ? 1 : 0;  // screen row 1 on the pane's top row

  // Through the two pages to the main menu.
  std::string answered;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string s = tmux.Screen();
        if (s.find("Main Menu") != std::string::npos) return true;
        if (s.find("Press any key to continue") != std::string::npos && s != answered) {
          answered = s;
          tmux.Keys("Space");
        }
        return false;
      },
      milliseconds(20'000)))
      << tmux.Screen();
  // The first incident, then its fifth topic: the case references.
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return tmux.Screen().find("Incident") != std::string::npos; }, milliseconds(5000)))
      << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitUntil([&] { return tmux.Screen().find("ESC returns") != std::string::npos; }, milliseconds(5000)))
      << tmux.Screen();
  for (int i = 0; i < 4; ++i) tmux.Keys("Down");
  tmux.Keys("Enter");

  // The list's lines stand on screen rows 7 to 21 from column 2.
  auto shows = [&](std::size_t first) {
    const std::vector<std::string> pane = tmux.Capture();
    for (int i = 0; i < 15; ++i) {
      const int row = 7 + i - shift;
      if (row >= static_cast<int>(pane.size())) return false;
      if (CellsOf(pane[static_cast<std::size_t>(row)], 2, 76) != Cells(lines[first + static_cast<std::size_t>(i)], 76)) {
        return false;
      }
    }
    return true;
  };
  ASSERT_TRUE(WaitUntil([&] { return shows(0); }, milliseconds(5000))) << tmux.Screen();
  tmux.Keys("End");
  EXPECT_TRUE(WaitUntil([&] { return shows(lines.size() - 15); }, milliseconds(5000)))
      << "End did not reach the last line\n" << tmux.Screen();
  tmux.Keys("Home");
  EXPECT_TRUE(WaitUntil([&] { return shows(0); }, milliseconds(5000)))
      << "Home did not reach the first line\n" << tmux.Screen();
  // Still running, in the list: Down scrolls it.
  tmux.Keys("Down");
  EXPECT_TRUE(WaitUntil([&] { return shows(1); }, milliseconds(5000))) << tmux.Screen();
}

INSTANTIATE_TEST_SUITE_P(E2e, InTmux, ::testing::Values("xterm-256color", "screen"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.param) == "screen" ? std::string("screen") : std::string("xterm256");
                         });

}  // namespace
}  // namespace misadose::testing
