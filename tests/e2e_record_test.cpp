// --record FILE: the run written as an asciicast (version 2) beside the
// terminal. The file's events, replayed into a terminal emulator of its
// header's size, go through every picture the terminal showed, its text
// and its highlights.
#include <gtest/gtest.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

// A JSON string at `at` (its opening quote), decoded; `at` moves past it.
// Enough JSON for the lines of a cast: \uXXXX for the characters below
// 0x10000, the one-letter escapes, and UTF-8 as it stands.
std::string JsonString(const std::string& line, std::size_t& at) {
  std::string out;
  EXPECT_EQ(line[at], '"');
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\') {
      out += line[at];
      continue;
    }
    const char e = line[++at];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        const unsigned code = static_cast<unsigned>(std::stoul(line.substr(at + 1, 4), nullptr, 16));
        at += 4;
        EXPECT_LT(code, 0x80u) << "the recorder escapes control characters only";
        out += static_cast<char>(code);
        break;
      }
      default: out += e; break;  // \" \\ \/
    }
  }
  ++at;
  return out;
}

struct CastEvent {
  double seconds = 0;
  std::string type;
  std::string data;
};

// One event line: [seconds, "type", "data"].
CastEvent ParseEvent(const std::string& line) {
  CastEvent e;
  EXPECT_TRUE(line.starts_with("[") && line.ends_with("]")) << line;
  std::size_t at = 1;
  std::size_t used = 0;
  e.seconds = std::stod(line.substr(at), &used);
  at += used;
  at = line.find('"', at);
  e.type = JsonString(line, at);
  at = line.find('"', at);
  e.data = JsonString(line, at);
  return e;
}

// Whether a cell stands out as the selection bar does: on the grey
// background (palette 7), or reversed.
bool Barred(const VTermScreenCell& cell) {
  const bool grey =
      VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && cell.bg.indexed.idx == 7;
  return grey || cell.attrs.reverse != 0;
}
bool Barred(const CellStyle& style) {
  return (style.bg.kind == Colour::Kind::Indexed && style.bg.index == 7) || style.reverse;
}

// The terminal's picture: its text, then a map of the cells that stand
// out as the selection bar does ('R'), row by row.
std::string Picture(const PtyTerminal& t) {
  std::string bars;
  for (int r = 0; r < t.rows(); ++r) {
    bars += '\n';
    for (int c = 0; c < t.cols(); ++c) bars += Barred(t.StyleAt(r, c)) ? 'R' : '.';
  }
  return t.ScreenText() + bars;
}

// The screen after each output event, as Picture gives the terminal's:
// rows of UTF-8 joined by newlines (an empty cell a blank), then the map
// of the cells that stand out.
std::vector<std::string> Replay(const std::vector<CastEvent>& events, int rows, int cols) {
  VTerm* vt = vterm_new(rows, cols);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  std::vector<std::string> pictures;
  for (const CastEvent& e : events) {
    if (e.type != "o") continue;
    vterm_input_write(vt, e.data.data(), e.data.size());
    std::string text, bars;
    for (int r = 0; r < rows; ++r) {
      if (r > 0) text += '\n';
      bars += '\n';
      for (int c = 0; c < cols; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        bars += Barred(cell) ? 'R' : '.';
        if (cell.chars[0] == 0) {
          text += ' ';
          continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(text, cell.chars[i]);
      }
    }
    pictures.push_back(text + bars);
  }
  vterm_free(vt);
  return pictures;
}

TEST(Record, TheCastReplaysEveryPictureTheTerminalShowed) {
  ScratchDir dir;
  const std::filesystem::path cast = dir.path() / "run.cast";
  PtyOptions o;
  o.args = {"--data", SampleDataDir(), "--record", cast.string()};
  PtyTerminal t(o);
  std::vector<std::string> seen;  // pictures the terminal showed
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(t.WaitQuiet(milliseconds(100), kScreenWait));
  seen.push_back(Picture(t));
  ASSERT_TRUE(ChooseIncident(t, "methotrexate", "intrathecal overdose"));
  ASSERT_TRUE(t.WaitQuiet(milliseconds(100), kScreenWait));
  seen.push_back(Picture(t));
  ASSERT_TRUE(ChooseTopic(t, "Case references"));
  t.Send(Key::Down);
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& s) { return s.Text(23, 28, 1) == "▲"; }, kScreenWait)) << t.Dump();
  ASSERT_TRUE(t.WaitQuiet(milliseconds(100), kScreenWait));
  seen.push_back(Picture(t));
  t.Send("/vinc");
  ASSERT_TRUE(t.WaitForTextAnywhere("Find: vinc_", kScreenWait)) << t.Dump();
  ASSERT_TRUE(t.WaitQuiet(milliseconds(100), kScreenWait));
  seen.push_back(Picture(t));
  for (int i = 0; i < 4; ++i) t.Send(Key::Esc);
  const std::optional<ExitStatus> status = t.WaitExit(kScreenWait);
  ASSERT_TRUE(status) << t.Dump();
  EXPECT_EQ(*status, Exited(0));

  std::ifstream in(cast);
  std::string header;
  ASSERT_TRUE(std::getline(in, header)) << "no header";
  EXPECT_TRUE(header.starts_with("{\"version\": 2, \"width\": 80, \"height\": 25, ")) << header;
  EXPECT_TRUE(header.ends_with("}")) << header;
  std::vector<CastEvent> events;
  for (std::string line; std::getline(in, line);) events.push_back(ParseEvent(line));
  ASSERT_GE(events.size(), seen.size());
  double last = 0;
  for (const CastEvent& e : events) {
    EXPECT_EQ(e.type, "o");
    EXPECT_GE(e.seconds, last) << "in the order they happened";
    last = e.seconds;
  }
  EXPECT_TRUE(events.front().data.starts_with("\x1b[?25l\x1b[H\x1b[2J")) << "the first picture on a cleared screen";
  EXPECT_TRUE(events.back().data.ends_with("\x1b[?25h")) << "the cursor shown again at the end";

  ASSERT_NE(seen[0].find("RRRRRRRRRR"), std::string::npos) << "the main menu's highlight is in the picture";
  // Each picture seen stands in the replay, in the order seen.
  const std::vector<std::string> replayed = Replay(events, 25, 80);
  std::size_t from = 0;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    std::size_t found = from;
    while (found < replayed.size() && replayed[found] != seen[k]) ++found;
    ASSERT_LT(found, replayed.size()) << "picture " << k << " is not in the cast after the one before:\n" << seen[k];
    from = found;
  }
}

TEST(Record, AFileThatCannotBeWrittenIsNamedBeforeTheTerminalIsTaken) {
  ScratchDir dir;
  const std::string cast = (dir.path() / "no-such-folder" / "run.cast").string();
  PtyOptions o;
  o.args = {"--data", SampleDataDir(), "--record", cast};
  o.stderrToPipe = true;
  PtyTerminal t(o);
  const std::optional<ExitStatus> status = t.WaitExit(kScreenWait);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, Exited(1));
  EXPECT_NE(t.Stderr().find("misadose: cannot write the recording " + cast + ": No such file or directory"),
            std::string::npos)
      << t.Stderr();
  EXPECT_FALSE(t.AltScreen()) << "the terminal was never taken";
}

}  // namespace
}  // namespace misadose::testing
