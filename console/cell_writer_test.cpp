#include "console/cell_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/codepage437.h"

namespace misadose {
namespace {

using Cursor = CellWriter::Cursor;

constexpr Cursor kUnknown{-1, -1};

// An xterm-like terminal: every sequence the writer can use.
TerminalCapabilities Xterm() {
  TerminalCapabilities caps;
  caps.colors16 = true;
  caps.hpa = caps.vpa = caps.cuf = caps.cub = caps.cud = caps.cuu = caps.backspace = true;
  caps.erase = caps.scroll = caps.guardCorner = true;
  for (int b = 0; b < 256; ++b) caps.glyphs[static_cast<std::size_t>(b)] = cp437::ToUtf8(static_cast<std::uint8_t>(b));
  return caps;
}

TerminalCapabilities EightColours() {
  TerminalCapabilities caps = Xterm();
  caps.colors16 = false;
  return caps;
}

TerminalCapabilities NoErase() {
  TerminalCapabilities caps = Xterm();
  caps.erase = false;
  return caps;
}

// Wraps at the margin only after the next character (xenl): the corner
// needs no guard.
TerminalCapabilities LateWrap() {
  TerminalCapabilities caps = Xterm();
  caps.guardCorner = false;
  return caps;
}

// Nothing but CUP to move the cursor.
TerminalCapabilities CupOnly() {
  TerminalCapabilities caps = Xterm();
  caps.hpa = caps.vpa = caps.cuf = caps.cub = caps.cud = caps.cuu = caps.backspace = false;
  return caps;
}

struct Screen {
  ScreenCells cells;
  Screen() { cells.fill(Cell{' ', 0x07}); }
  Screen& Put(int row, int col, std::string_view text, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      cells[static_cast<std::size_t>(row * kCols + col) + i] = Cell{static_cast<std::uint8_t>(text[i]), attr};
    }
    return *this;
  }
  Screen& Attr(int row, int col, int width, std::uint8_t attr) {
    for (int i = 0; i < width; ++i) cells[static_cast<std::size_t>(row * kCols + col + i)].attr = attr;
    return *this;
  }
};

// The main menu's first two lines, the highlight on `highlighted` (0 or 1).
Screen MainMenu(int highlighted) {
  Screen s;
  s.Put(7, 0, "\xBA  methotrexate        \xBA").Put(8, 0, "\xBA  dactinomycin        \xBA");
  s.Attr(7 + highlighted, 3, 12, 0x70);
  return s;
}

// The clock line, the time ending in column 71.
Screen Clock(std::string_view time) { return Screen().Put(0, 72 - static_cast<int>(time.size()), time); }

// A list of fifteen rows (7 to 21), each row all one letter, from `first`.
Screen List(char first) {
  Screen s;
  for (int r = 0; r < 15; ++r) s.Put(7 + r, 0, std::string(80, static_cast<char>(first + r)));
  return s;
}

struct Case {
  const char* name;
  TerminalCapabilities caps;
  Screen before, after;
  Cursor from;
  std::string bytes;
  Cursor to;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  return {
      {"NothingChangedSendsNothing", Xterm(), MainMenu(0), MainMenu(0), {0, 72}, "", {0, 72}},
      // Two runs of changed colours: the old highlight written back in
      // the normal colours, the new one in black on light grey, and back
      // to the normal colours at the end. 52 bytes.
      {"HighlightMove",
       Xterm(),
       MainMenu(0),
       MainMenu(1),
       {0, 72},
       "\x1b[8;4Hmethotrexate\x1b[9;4H\x1b[30;47mdactinomycin\x1b[37;40m",
       {8, 15}},
      // A clock tick from where the last one left the cursor: one step back
      // and the digit.
      {"ClockTick", Xterm(), Clock("9:05:07"), Clock("9:05:08"), {0, 72}, "\b8", {0, 72}},
      {"ClockTickOfTwoDigits", Xterm(), Clock("9:05:09"), Clock("9:05:10"), {0, 72}, "\b\b10", {0, 72}},
      // A new minute: the minute digit after a move back, then the colon
      // written over rather than stepped across.
      {"ClockTickOfAMinute", Xterm(), Clock("9:05:59"), Clock("9:06:00"), {0, 72}, "\x1b[4D6:00", {0, 72}},
      {"ClockTickWithOnlyCup", CupOnly(), Clock("9:05:07"), Clock("9:05:08"), {0, 72}, "\x1b[1;72H8", {0, 72}},
      // Blanks to the end of the run are erased in one sequence, which
      // leaves the cursor where it was.
      {"RunOfBlanks",
       Xterm(),
       Screen().Put(10, 10, std::string(40, 'x')),
       Screen(),
       kUnknown,
       "\x1b[11;11H\x1b[40X",
       {10, 10}},
      // Blanks before text: erased, and the cursor moved past them.
      {"RunOfBlanksBeforeText",
       Xterm(),
       Screen().Put(10, 10, std::string(40, 'x')),
       Screen().Put(10, 30, std::string(20, 'y')),
       kUnknown,
       "\x1b[11;11H\x1b[20X\x1b[20C" + std::string(20, 'y'),
       {10, 50}},
      {"RunOfBlanksWithoutErase",
       NoErase(),
       Screen().Put(10, 10, std::string(40, 'x')),
       Screen(),
       kUnknown,
       "\x1b[11;11H" + std::string(40, ' '),
       {10, 50}},
      // Blanks in another colour are erased in that colour.
      {"RunOfColouredBlanks",
       Xterm(),
       Screen(),
       Screen().Attr(3, 0, 80, 0x17),
       kUnknown,
       "\x1b[4H\x1b[44m\x1b[80X\x1b[40m",
       {3, 0}},
      // A list moved up by one line: rows 7 to 21 scrolled in their region,
      // and only the row that came free written.
      {"BlockScrolledUp",
       Xterm(),
       List('a'),
       List('b'),
       {0, 72},
       "\x1b[8;22r\x1b[22H\n\x1b[r\x1b[22H" + std::string(80, 'p'),
       kUnknown},
      {"BlockScrolledDown",
       Xterm(),
       List('b'),
       List('a'),
       {0, 72},
       "\x1b[8;22r\x1b[8H\x1bM\x1b[r\x1b[8H" + std::string(80, 'a'),
       kUnknown},
      // Without a guard the bottom-right cell would scroll the screen.
      {"BottomRightCorner",
       Xterm(),
       Screen(),
       Screen().Put(24, 79, "z"),
       kUnknown,
       "\x1b[25;80H\x1b[?7lz\x1b[?7h",
       kUnknown},
      {"BottomRightCornerWrappingLate", LateWrap(), Screen(), Screen().Put(24, 79, "z"), kUnknown, "\x1b[25;80Hz",
       kUnknown},
      // Bright white: colour 15 with sixteen colours, bold with eight
      // (and bold is only undone by a reset).
      {"BrightTextWithSixteenColours",
       Xterm(),
       Screen(),
       Screen().Put(22, 3, "ESC", 0x0F),
       kUnknown,
       "\x1b[23;4H\x1b[97mESC\x1b[37m",
       {22, 6}},
      {"BrightTextWithEightColours",
       EightColours(),
       Screen(),
       Screen().Put(22, 3, "ESC", 0x0F),
       kUnknown,
       "\x1b[23;4H\x1b[1mESC\x1b[0;37;40m",
       {22, 6}},
      // A code page glyph goes out in UTF-8.
      {"FrameCharacter", Xterm(), Screen(), Screen().Put(1, 0, "\xC9"), kUnknown, "\x1b[2H\xE2\x95\x94", {1, 1}},
  };
}

class CellWriterCase : public ::testing::TestWithParam<Case> {};

TEST_P(CellWriterCase, SendsTheseBytes) {
  const Case& c = GetParam();
  const CellWriter writer(c.caps);
  const CellWriter::Output out = writer.Update(c.before.cells, c.after.cells, c.from);
  EXPECT_EQ(out.bytes, c.bytes);
  EXPECT_EQ(out.cursor.row, c.to.row);
  EXPECT_EQ(out.cursor.col, c.to.col);
}

INSTANTIATE_TEST_SUITE_P(Updates, CellWriterCase, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// On a terminal of 24 rows the screen's row 0 is not shown and every other
// row stands one row higher: the same changes, one row up, and nothing of
// row 0 (the clock) sent.
TEST(CellWriter, OnTwentyFourRowsEveryRowStandsOneHigher) {
  const Viewport view = Viewport::ForTerminal(24, 80);
  const struct {
    const char* name;
    Screen before, after;
    Cursor from;
    std::string bytes;
    Cursor to;  // in screen rows
  } cases[] = {
      {"HighlightMove", MainMenu(0), MainMenu(1), kUnknown,
       "\x1b[7;4Hmethotrexate\x1b[8;4H\x1b[30;47mdactinomycin\x1b[37;40m", {8, 15}},
      {"ClockTick", Clock("9:05:07"), Clock("9:05:08"), {0, 72}, "", {0, 72}},
      {"ClockTickBesideAChange", Clock("9:05:07"), Clock("9:05:08").Put(1, 0, "x"), kUnknown, "\x1b[Hx", {1, 1}},
      {"BlockScrolledUp", List('a'), List('b'), kUnknown,
       "\x1b[7;21r\x1b[21H\n\x1b[r\x1b[21H" + std::string(80, 'p'), kUnknown},
      {"BlockScrolledDown", List('b'), List('a'), kUnknown,
       "\x1b[7;21r\x1b[7H\x1bM\x1b[r\x1b[7H" + std::string(80, 'a'), kUnknown},
      {"BottomRightCorner", Screen(), Screen().Put(24, 79, "z"), kUnknown, "\x1b[24;80H\x1b[?7lz\x1b[?7h", kUnknown},
      // Down the column with VPA, to the row as the terminal numbers it
      // (screen row 12 is its 12th row).
      {"DownTheColumn", Screen().Put(5, 10, "a"), Screen().Put(5, 10, "b").Put(12, 11, "c"), {5, 10},
       "b\x1b[12dc", {12, 12}},
  };
  TerminalCapabilities caps = Xterm();
  caps.cud = false;
  const CellWriter writer(caps);
  for (const auto& c : cases) {
    const CellWriter::Output out = writer.Update(c.before.cells, c.after.cells, c.from, view);
    EXPECT_EQ(out.bytes, c.bytes) << c.name;
    EXPECT_EQ(out.cursor, c.to) << c.name;
  }
}

}  // namespace
}  // namespace misadose
