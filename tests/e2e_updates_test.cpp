// The presenter sends only what changed, and on xterm-like terminals it
// writes those changes itself rather than through curses' update. What it
// sends must build the same picture that curses paints from its own copy
// of the screen: a walk through every screen of the sample data set stops
// now and then for a Ctrl-Z, which (without job control the stop comes to
// nothing) makes curses repaint everything, and the picture must not move.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

// The sample data set, built next to the program.
std::filesystem::path SampleData() { return std::filesystem::path(MisadoseBinary()).parent_path() / "data"; }

struct Step {
  Key key;
  int times = 1;
  bool check = false;  // then compare with curses' repaint
};

std::string Style(const CellStyle& s) {
  auto colour = [](const Colour& c) {
    switch (c.kind) {
      case Colour::Kind::Default: return std::string("d");
      case Colour::Kind::Indexed: return std::to_string(c.index);
      case Colour::Kind::Rgb: break;
    }
    return std::string("rgb");
  };
  return colour(s.fg) + "/" + colour(s.bg) + (s.bold ? "b" : "") + (s.reverse ? "r" : "") + (s.blink ? "k" : "");
}

// Rows 1 to 24, each cell's character and colours (row 0 is the clock).
std::vector<std::string> Picture(const PtyTerminal& t) {
  std::vector<std::string> rows;
  for (int r = 1; r < t.rows(); ++r) {
    std::string row;
    for (int c = 0; c < t.cols(); ++c) row += t.Text(r, c, 1) + "{" + Style(t.StyleAt(r, c)) + "}";
    rows.push_back(row);
  }
  return rows;
}

void Press(PtyTerminal& t, Key key) {
  const std::uint64_t before = t.BytesWritten();
  t.Send(key);
  // Some keys change nothing (the top of a list): then nothing comes.
  t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() > before; }, milliseconds(150));
  t.WaitQuiet(milliseconds(30), milliseconds(3000));
}

// Ctrl-Z, and the whole picture painted again by curses.
::testing::AssertionResult SameAfterRepaint(PtyTerminal& t, const std::string& where) {
  // Past any animation (a frame every 15 to 35 ms).
  t.WaitQuiet(milliseconds(150), milliseconds(5000));
  const std::vector<std::string> sent = Picture(t);
  const std::uint64_t before = t.BytesWritten();
  t.Send(kCtrlZ);
  if (!t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() - before > 2000; }, milliseconds(5000))) {
    return ::testing::AssertionFailure() << where << ": no repaint after Ctrl-Z\n" << t.Dump();
  }
  t.WaitQuiet(milliseconds(60), milliseconds(3000));
  const std::vector<std::string> repainted = Picture(t);
  for (std::size_t r = 0; r < sent.size(); ++r) {
    if (sent[r] != repainted[r]) {
      return ::testing::AssertionFailure() << where << ": row " << r + 1 << " differs from curses' repaint\n  sent:      "
                                           << sent[r] << "\n  repainted: " << repainted[r] << "\n"
                                           << t.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// Every screen. The topic menu opens on the topic last left: one Down
// leads on to the next.
const std::vector<Step> kEveryScreen = {
    {Key::Down, 3},  {Key::Up, 5, true},                       // main menu, round the top
    {Key::Down, 4},  {Key::Enter},       {Key::Down, 2, true}, // nitrogen mustards and its incidents
    {Key::Enter},    {Key::Down, 2},     {Key::Up, 2, true},   // the topic menu
    {Key::Enter},    {Key::Down, 4},     {Key::Up, 1, true},   // 1: case characteristics
    {Key::Esc},      {Key::Down},        {Key::Enter},         // 2: toxicities
    {Key::Down, 9},  {Key::Up, 2, true}, {Key::Esc},
    {Key::Down},     {Key::Enter},       {Key::Down, 2},       // 3: interventions
    {Key::Up, 1, true}, {Key::Enter, 1, true}, {Key::Esc, 2},  // the chart, then the topic
    {Key::Down},     {Key::Enter},       {Key::Down, 2, true}, // 4: management
    {Key::Enter, 1, true}, {Key::Down, 8}, {Key::Up, 3, true},
    {Key::Esc},      {Key::Esc},         {Key::Down},          // 5: references
    {Key::Enter},    {Key::Down, 12},    {Key::Up, 5, true},
    {Key::Esc},      {Key::Down},        {Key::Enter, 1, true}, // 6: non-English references
    {Key::Enter},    {Key::Down, 3, true}, {Key::Enter},
    {Key::Down, 6, true}, {Key::Esc, 1, true}, {Key::Esc},
    {Key::Esc, 1, true},                                       // the main menu again
};

// Menus, a list and the bright texts of the help boxes and titles.
const std::vector<Step> kSomeScreens = {
    {Key::Down, 3}, {Key::Up, 5, true}, {Key::Down, 4}, {Key::Enter}, {Key::Down, 2, true},
    {Key::Enter},   {Key::Up, 2, true}, {Key::Enter},   {Key::Down, 5}, {Key::Up, 2, true},
    {Key::Esc, 1, true}, {Key::Esc, 1, true},
};

void Walk(const std::string& term, const std::vector<Step>& walk) {
  if (!std::filesystem::exists(SampleData() / "cases.cdf")) GTEST_SKIP() << "no sample data in " << SampleData();
  PtyOptions o;
  o.workDir = SampleData().string();
  o.env["TERM"] = term;
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  t.WaitQuiet(milliseconds(60), milliseconds(3000));

  int n = 0;
  for (const Step& s : walk) {
    ++n;
    for (int i = 0; i < s.times; ++i) Press(t, s.key);
    if (s.check) {
      ASSERT_TRUE(SameAfterRepaint(t, "step " + std::to_string(n)));
    }
  }
  ASSERT_TRUE(ShowsMainScreen(t)) << t.Dump();
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  ASSERT_TRUE(end);
  EXPECT_EQ(*end, Exited(0));
}

TEST(Updates, WhatIsSentIsWhatCursesRepaintsWithSixteenColours) { Walk("xterm-256color", kEveryScreen); }

// Eight colours: bright text is bold.
TEST(Updates, WhatIsSentIsWhatCursesRepaintsWithEightColours) { Walk("xterm", kSomeScreens); }

}  // namespace
}  // namespace misadose::testing
