#include "app/status_row.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "console/headless_platform.h"
#include "tests/support/scratch_dir.h"

namespace misadose {
namespace {

namespace fs = std::filesystem;

// Row `row` of a display as its characters.
std::string RowText(const Display& d, int row) {
  std::string text;
  for (int col = 0; col < kCols; ++col) text += static_cast<char>(d.At(row, col).ch);
  return text;
}

class StatusRowTest : public ::testing::Test {
 protected:
  // As the preview writes the file: a new one renamed into place.
  void Say(const std::string& text) {
    dir_.Write("status.new", text);
    fs::rename(dir_.path() / "status.new", dir_.path() / "status");
  }
  void Clear() { std::remove((dir_.path() / "status").c_str()); }

  testing::ScratchDir dir_;
  HeadlessPlatform shown_;
  StatusRowDisplay display_{shown_, shown_, (dir_.path() / "status").string()};
};

TEST_F(StatusRowTest, TheLineStandsOverTheBottomRowWhileTheFileHoldsOneAndTheBellRingsOncePerLine) {
  // The program's picture: a letter for each row, the bottom row its own.
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) display_.At(row, col) = Cell{static_cast<std::uint8_t>('A' + row), 0x17};
  }
  const std::string bottom = RowText(display_, kRows - 1);

  display_.Present();
  EXPECT_EQ(shown_.Cells(), display_.Cells()) << "no file: the picture as drawn";
  EXPECT_EQ(shown_.Bells(), 0);

  Say("data.toml:12: the text is too long\n(the rest is not shown)\n");
  display_.Present();
  EXPECT_EQ(RowText(shown_, kRows - 1), "data.toml:12: the text is too long" + std::string(80 - 34, ' '));
  for (int col = 0; col < kCols; ++col) EXPECT_EQ(shown_.At(kRows - 1, col).attr, kStatusRowAttr) << col;
  for (int row = 0; row < kRows - 1; ++row) EXPECT_EQ(RowText(shown_, row), RowText(display_, row)) << row;
  EXPECT_EQ(RowText(display_, kRows - 1), bottom) << "the program's own mirror is untouched";
  EXPECT_EQ(shown_.Bells(), 1);

  display_.Present();
  EXPECT_EQ(shown_.Bells(), 1) << "once for one line";

  // Another failed save, even of the same words, is a new line.
  Say("data.toml:12: the text is too long\n");
  display_.Present();
  EXPECT_EQ(shown_.Bells(), 2);

  // Longer than the row: cut at 80 columns.
  Say(std::string(100, 'x'));
  display_.Present();
  EXPECT_EQ(RowText(shown_, kRows - 1), std::string(80, 'x'));

  Clear();
  display_.Present();
  EXPECT_EQ(shown_.Cells(), display_.Cells()) << "the line gone, the row as drawn";
  EXPECT_EQ(shown_.Bells(), 3);

  Say("");
  display_.Present();
  EXPECT_EQ(shown_.Cells(), display_.Cells()) << "an empty file shows nothing";
  EXPECT_EQ(shown_.Bells(), 3);
}

}  // namespace
}  // namespace misadose
