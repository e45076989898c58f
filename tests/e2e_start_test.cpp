// Start-up in a folder of its own (the data from MISADOSE_DATA): the main
// screen, the status line, the colours and frame characters, other terminal
// sizes and a non-UTF-8 locale.
#include <gtest/gtest.h>
#include <termios.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

constexpr milliseconds kStart{15'000};

PtyOptions In(const ScratchDir& dir) {
  PtyOptions o;
  o.workDir = dir.str();
  o.env["MISADOSE_DATA"] = SampleDataDir();
  return o;
}

std::string Describe(const CellStyle& s) {
  auto colour = [](const Colour& c) {
    switch (c.kind) {
      case Colour::Kind::Default: return std::string("default");
      case Colour::Kind::Indexed: return "index " + std::to_string(c.index);
      case Colour::Kind::Rgb: break;
    }
    return "rgb " + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  };
  return "fg " + colour(s.fg) + ", bg " + colour(s.bg) + (s.bold ? ", bold" : "") + (s.reverse ? ", reverse" : "") +
         (s.blink ? ", blink" : "");
}

// The main screen: the title bar and the main menu with its two help boxes
// over the shaded background, the first class highlighted, the help texts
// bright.
TEST(StartUp, ShowsTheBackgroundAndTitleBarInTheAlternateScreen) {
  ScratchDir dir;
  PtyTerminal t(In(dir));
  ASSERT_TRUE(PassFrontMatter(t, kStart)) << t.Dump();

  const std::string classes[] = {"methotrexate",   "dactinomycin",    "nitrogen mustards", "platinum compounds",
                                 "pyrimidine analogs", "anthracyclines", "vinca alkaloids", "purine analogs",
                                 "cyclosporin",    "allopurinol",     "podophyllin"};
  std::vector<std::string> expected(25, Repeat("▒", 80));
  expected[1] = kTitleBarTop + Repeat("▒", 44);
  expected[2] = kTitleBarText + Repeat("▒", 44);
  expected[3] = kTitleBarBottom + Repeat("▒", 44);
  expected[6] = "╔" + Repeat("═", 6) + "Main Menu" + Repeat("═", 7) + "╗" + Repeat("▒", 56);
  for (std::size_t i = 0; i < std::size(classes); ++i) {
    const std::string line = "  " + classes[i];
    expected[7 + i] = "║" + line + std::string(22 - line.size(), ' ') + "║" + Repeat("▒", 56);
  }
  expected[18] = "╚" + Repeat("═", 22) + "╝" + Repeat("▒", 56);
  expected[21] = "╔" + Repeat("═", 14) + "╗▒╔" + Repeat("═", 44) + "╗" + Repeat("▒", 17);
  expected[22] = "║  ESC exits.  ║▒║ The cursor keys scroll. [Enter] selection. ║" + Repeat("▒", 17);
  expected[23] = "╚" + Repeat("═", 14) + "╝▒╚" + Repeat("═", 44) + "╝" + Repeat("▒", 17);
  expected[24] = kFindHintRow;
  const std::string highlight = "..." + std::string(12, 'R') + std::string(9, '.');
  const std::string exitHelp = "...##########...", help = ".." + std::string(42, '#') + "..";
  // The picture may still be arriving; wait for all of it before judging.
  t.WaitFor(
      [&](const PtyTerminal& s) {
        for (int r = 1; r <= 24; ++r) {
          if (s.Row(r) != expected[static_cast<std::size_t>(r)]) return false;
        }
        return Attrs(s, 7, 0, 24) == highlight && Attrs(s, 22, 0, 16) == exitHelp && Attrs(s, 22, 17, 46) == help;
      },
      milliseconds(3000));
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(t.Row(r), expected[static_cast<std::size_t>(r)]) << "row " << r;
  EXPECT_EQ(Attrs(t, 7, 0, 24), highlight);
  EXPECT_EQ(Attrs(t, 8, 0, 24), std::string(24, '.'));
  EXPECT_EQ(Attrs(t, 22, 0, 16), exitHelp);
  EXPECT_EQ(Attrs(t, 22, 17, 46), help);
  EXPECT_TRUE(t.AltScreen());
  EXPECT_FALSE(t.CursorVisible());

  // The terminal is in the program's modes: no echo, no line editing, but
  // Ctrl-C still a signal.
  struct termios m = t.Modes();
  EXPECT_EQ(m.c_lflag & (ECHO | ICANON), 0u);
  EXPECT_NE(m.c_lflag & ISIG, 0u);
}

TEST(StartUp, StatusLineShowsTodayAndARunningClock) {
  ScratchDir dir;
  PtyTerminal t(In(dir));
  ASSERT_TRUE(PassFrontMatter(t, kStart)) << t.Dump();
  ASSERT_TRUE(t.WaitFor(ShowsStatusLine, milliseconds(2000))) << t.Dump();

  const std::string row = t.Row(0);
  std::smatch m;
  static const std::regex kParts(R"(^( +)([A-Za-z]+ [0-9]+, [0-9]{4}) {10}([ 0-9]{2}):([0-9]{2}):([0-9]{2}) *$)");
  ASSERT_TRUE(std::regex_match(row, m, kParts)) << row;

  // The date is today's (or, just past midnight, yesterday's), centred
  // with the time as the program lays it out.
  time_t now = ::time(nullptr);
  auto dateText = [](time_t when) {
    struct tm local {};
    ::localtime_r(&when, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%B ", &local);
    return std::string(buf) + std::to_string(local.tm_mday) + ", " + std::to_string(local.tm_year + 1900);
  };
  const std::string date = m[2].str();
  EXPECT_TRUE(date == dateText(now) || date == dateText(now - 5)) << date;
  EXPECT_EQ(m[1].length(), static_cast<long>((60 - date.size()) / 2 + 1)) << row;

  // The time is the time of day, to within a few seconds.
  struct tm local {};
  ::localtime_r(&now, &local);
  int shown = std::stoi(m[3].str()) * 3600 + std::stoi(m[4].str()) * 60 + std::stoi(m[5].str());
  int actual = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  int diff = std::abs(shown - actual);
  EXPECT_LE(std::min(diff, 86400 - diff), 3) << row;

  // And it runs while the screen waits.
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return s.Row(0) != row && ShowsStatusLine(s); },
                        milliseconds(2500)))
      << "the clock stood still at " << row;
  EXPECT_TRUE(ShowsMainScreen(t)) << t.Dump();
}

TEST(StartUp, NormalTextIsLightGreyOnBlackAndFramesAreDoubleLines) {
  ScratchDir dir;
  PtyTerminal t(In(dir));
  ASSERT_TRUE(PassFrontMatter(t, kStart)) << t.Dump();
  ASSERT_TRUE(t.WaitFor(ShowsStatusLine, milliseconds(2000))) << t.Dump();

  struct Probe {
    int row, col;
    const char* glyph;  // what stands there; null: not checked
  };
  const Probe probes[] = {
      {1, 0, "╔"},  {1, 1, "═"},  {1, 35, "╗"}, {2, 0, "║"},  {2, 2, "A"},  {2, 35, "║"},
      {3, 0, "╚"},  {3, 20, "═"}, {3, 35, "╝"}, {1, 36, "▒"}, {12, 40, "▒"}, {23, 79, "▒"},
      {2, 1, " "},  {24, 0, " "}, {0, 0, " "},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(t.Text(p.row, p.col, 1), p.glyph) << "row " << p.row << " col " << p.col;
    CellStyle s = t.StyleAt(p.row, p.col);
    EXPECT_TRUE(IsLightGreyOnBlack(s)) << "row " << p.row << " col " << p.col << ": " << Describe(s);
  }
  // The digits of the clock too.
  const std::string row0 = t.Row(0);
  std::size_t colon = row0.find(':');
  ASSERT_NE(colon, std::string::npos);
  CellStyle clock = t.StyleAt(0, static_cast<int>(colon) - 1);
  EXPECT_TRUE(IsLightGreyOnBlack(clock)) << Describe(clock);
}

// A larger terminal shows the 80x25 picture at its top left and nothing
// elsewhere.
TEST(StartUp, LargerTerminalShowsThePictureAtTheTopLeft) {
  ScratchDir dir;
  PtyOptions o = In(dir);
  o.rows = 30;
  o.cols = 100;
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t, kStart)) << t.Dump();
  ASSERT_TRUE(t.WaitFor(ShowsStatusLine, milliseconds(2000))) << t.Dump();
  for (int r = 0; r < 30; ++r) {
    if (r < 25) {
      EXPECT_EQ(t.Text(r, 80, 20), std::string(20, ' ')) << "row " << r;
    } else {
      EXPECT_EQ(t.Row(r), std::string(100, ' ')) << "row " << r;
    }
  }
}

// Cells as a terminal without colours shows them, one letter a cell: '.'
// plain, 'R' reversed, '#' bold, '?' anything else (a colour among them).
std::string MonoAttrs(const PtyTerminal& t, int row, int col, int width) {
  std::string out;
  for (int c = col; c < col + width; ++c) {
    const CellStyle s = t.StyleAt(row, c);
    const bool plain = s.fg.kind == Colour::Kind::Default && s.bg.kind == Colour::Kind::Default && !s.blink;
    char letter = '?';
    if (plain && !s.bold && !s.reverse) letter = '.';
    if (plain && !s.bold && s.reverse) letter = 'R';
    if (plain && s.bold && !s.reverse) letter = '#';
    out += letter;
  }
  return out;
}

struct NoColor {
  const char* name;
  std::optional<std::string> value;  // nullopt: not set
  bool monochrome;
};
void PrintTo(const NoColor& n, std::ostream* os) { *os << n.name; }

class NoColorVariable : public ::testing::TestWithParam<NoColor> {};

// NO_COLOR, set and not empty, draws the main screen as on a terminal
// without colours: the highlight reversed, the help texts bold, no colour
// anywhere, and the highlight moves as ever. Unset or empty, it changes
// nothing.
TEST_P(NoColorVariable, GivesTheMonochromeRenderingWhenSetAndNotEmpty) {
  const NoColor& n = GetParam();
  ScratchDir dir;
  PtyOptions o = In(dir);
  o.env["NO_COLOR"] = n.value;
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t, kStart)) << t.Dump();
  if (!n.monochrome) {
    EXPECT_TRUE(t.WaitFor([](const PtyTerminal& s) { return Attrs(s, 7, 3, 12) == std::string(12, 'R'); },
                          milliseconds(3000)))
        << t.Dump();
    EXPECT_EQ(Attrs(t, 22, 0, 16), "...##########...");
    EXPECT_TRUE(ShowsNormalColours(t));
    return;
  }
  const std::string highlight = "..." + std::string(12, 'R') + std::string(9, '.');
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return MonoAttrs(s, 7, 0, 24) == highlight; },
                        milliseconds(3000)))
      << MonoAttrs(t, 7, 0, 24) << "\n" << t.Dump();
  EXPECT_EQ(MonoAttrs(t, 8, 0, 24), std::string(24, '.'));
  EXPECT_EQ(MonoAttrs(t, 22, 0, 16), "...##########...");
  EXPECT_EQ(MonoAttrs(t, 22, 17, 46), ".." + std::string(42, '#') + "..");
  for (int r = 0; r < 25; ++r) {
    const std::string attrs = MonoAttrs(t, r, 0, 80);
    EXPECT_EQ(attrs.find('?'), std::string::npos) << "row " << r << ": " << attrs;
  }
  t.Send(Key::Down);
  auto movedDown = [&](const PtyTerminal& s) {
    return MonoAttrs(s, 8, 0, 24) == highlight && MonoAttrs(s, 7, 0, 24) == std::string(24, '.');
  };
  EXPECT_TRUE(t.WaitFor(movedDown, milliseconds(3000))) << t.Dump();
}

INSTANTIATE_TEST_SUITE_P(E2e, NoColorVariable,
                         ::testing::Values(NoColor{"Unset", std::nullopt, false}, NoColor{"Empty", "", false},
                                           NoColor{"One", "1", true}, NoColor{"Word", "yes", true}),
                         [](const ::testing::TestParamInfo<NoColor>& param) { return std::string(param.param.name); });

// The main screen as a terminal without UTF-8 shows it: single-line frames
// from the line-drawing set.
bool ShowsMainScreenInLineDrawing(const PtyTerminal& s) {
  return s.Text(1, 0, 36) == "┌" + Repeat("─", 34) + "┐" &&
         s.Text(6, 0, 24) == "┌" + Repeat("─", 6) + "Main Menu" + Repeat("─", 7) + "┐" &&
         s.Text(22, 0, 16) == "│  ESC exits.  │" && ShowsStatusLine(s);
}

// Without UTF-8 the frames and the shading come from the terminal's
// line-drawing set: the terminal shows box characters, never the letters
// that select them.
TEST(StartUp, NonUtf8LocaleDrawsFramesWithTheLineDrawingSet) {
  ScratchDir dir;
  PtyOptions o = In(dir);
  o.env["LANG"] = "C";
  o.env["LC_ALL"] = "C";
  PtyTerminal t(o);
  const std::string top = "┌" + Repeat("─", 34) + "┐";
  const std::string text = "│ Antineoplastic medication errors │";
  const std::string bottom = "└" + Repeat("─", 34) + "┘";
  const std::string menuTop = "┌" + Repeat("─", 6) + "Main Menu" + Repeat("─", 7) + "┐";
  ASSERT_TRUE(PassFrontMatter(t, kStart, ShowsMainScreenInLineDrawing)) << t.Dump();
  EXPECT_EQ(t.Text(1, 0, 36), top);
  EXPECT_EQ(t.Text(2, 0, 36), text);
  EXPECT_EQ(t.Text(3, 0, 36), bottom);
  EXPECT_EQ(t.Row(6), menuTop + Repeat("▒", 56));
  EXPECT_EQ(t.Row(7), "│  methotrexate        │" + Repeat("▒", 56));
  EXPECT_EQ(t.Row(18), "└" + Repeat("─", 22) + "┘" + Repeat("▒", 56));
  for (int r : {4, 5, 19, 20}) EXPECT_EQ(t.Row(r), Repeat("▒", 80)) << "row " << r;
  EXPECT_EQ(t.Text(1, 36, 44), Repeat("▒", 44));
  // The program wrote plain ASCII and switched to the line-drawing set for
  // the frames; nothing it sent was UTF-8.
  const std::string& raw = t.RawOutput();
  EXPECT_NE(raw.find("\x1b(0"), std::string::npos);
  EXPECT_TRUE(std::none_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0)) << misadose::testing::Describe(*end);
}

}  // namespace
}  // namespace misadose::testing
