/*
 * Checks the time scale, the scrolling therapy chart and the animated indication title against
 * pictures built by hand. The chart tests queue keys and snapshots, and then Chart adds the
 * closing ESC and runs the chart, so everything to be seen during the run must be queued before
 * that call. Expected builds the matching interior from the same line buffers the chart draws. The
 * title test instead samples the screen at each pause, since its frames are gone by the time the
 * call returns.
 */
#include "topics/timelines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/interventions.h"
#include "records/layout.h"
#include "records/tables.h"
#include "records/time_scale.h"
#include "tests/support/topic_harness.h"
#include "text/codepage437.h"

namespace misadose {
namespace {

using testing::Repeat;
using testing::SamePicture;
using testing::StaleBlocks;
using testing::TopicHarness;

// Held in UTF-8, where each dash takes three bytes, so the 45 characters are compared only after
// converting the chart's code page 437 text.
constexpr std::string_view kScaleText = "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d";

TEST(BuildTimeScaleTest, FillsFortyFiveCharactersAndEndsALongerArrayWithANul) {
  Chars<45> exact{};
  // The filler makes any element that BuildTimeScale leaves unwritten show up in the comparison.
  exact.fill('x');
  BuildTimeScale(exact);
  EXPECT_EQ(cp437::ToUtf8(std::string_view(exact.data(), exact.size())), kScaleText);
  EXPECT_EQ(Length(exact), 45u) << "no NUL in a 45-element array";

  Chars<50> longer{};
  longer.fill('x');
  BuildTimeScale(longer);
  EXPECT_EQ(cp437::ToUtf8(Text(longer)), kScaleText);
  // The five elements after the scale must have been cleared from 'x' to NUL, not just the first
  // of them.
  EXPECT_EQ(std::string(longer.begin() + 45, longer.end()), std::string(5, '\0'));
  // Ties the label table to the drawn scale: each label's text must stand at the column the table
  // gives for it.
  for (const timescale::Label& label : timescale::kLabels) {
    EXPECT_EQ(std::string_view(longer.data() + label.column, label.text.size()), label.text) << label.text;
  }
}

// The interventions window, as the chart runs in it.
class TherapyChartTest : public ::testing::Test {
 protected:
  TherapyChartTest() {
    main = t.ui.windows.OpenWindow(Rect{5, 0, 24, 79}, true, "Reported interventions══════════════════════ESC returns"_cp);
    // Every line gets its own number, so a picture shows which lines are in view. The timeline
    // begins at column 32 with a start mark, ten duration marks and a stop mark, filling columns
    // 32 to 43.
    for (int i = 0; i < kTherapyLineCount; ++i) {
      TextLine& line = *lines[i];
      ClearField(line);
      std::string text = "Therapy line " + std::to_string(i);
      text.resize(layout::therapy::kTimelineAt, ' ');
      text += std::string(1, timescale::kStart) + std::string(10, timescale::kDuration) + timescale::kStop;
      text.resize(78, ' ');
      text += "XY";  // beyond the window: the last two characters never show
      std::copy(text.begin(), text.end(), line.begin());
    }
  }
  // Rows 6 to 23 are the whole interior of the window on rows 5 to 24, with its side frames. The
  // picture is taken when the script reaches this step, not when Snap is called.
  void Snap() {
    t.p.Then([this] { shots.push_back(t.p.Rows(6, 23)); });
  }
  void Chart(int first, int last) {
    // Queued behind the keys and snapshots already in the script, so the chart closes after them;
    // without it the chart would not return.
    t.p.Key(keys::kEsc);
    // Lines first..last as an indication's shown lines.
    std::vector<ShownLine> shown;
    for (int i = first; i <= last; ++i) {
      shown.push_back(ShownLine{TopicPlace{TopicPlace::In::kTherapy, 0, i}, Text(*lines[i]),
                                kTherapyLineShown});
    }
    t.Run([&] { ShowTherapyChart(t.ui, shown); });
  }
  // The expected interior rows 6 to 23 with lines from..to in view and the
  // marks given (each "▲", "▼" or blanks).
  std::string Expected(int from, int to, std::string_view up, std::string_view down) const {
    std::vector<std::string> rows(18, std::string(78, ' '));
    rows[2] = "    " + std::string(up) + std::string(down) + std::string(24, ' ') + "Onset, duration, and stop times:" +
              std::string(14, ' ');
    rows[3] = std::string(32, ' ') + std::string(kScaleText) + std::string(1, ' ');
    // Lines in view start at window row 4, and twelve of them end at row 15.
    for (int i = from, r = 4; i <= to; ++i, ++r) {
      rows[static_cast<std::size_t>(r)] = cp437::ToUtf8(std::string_view(lines[i]->data(), 78));
    }
    rows[17] = " √=fatality                      ├=start  ┤=stop  >=more than 60 days" + std::string(9, ' ');
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) out += "║" + rows[r] + "║" + (r + 1 < rows.size() ? "\n" : "");
    return out;
  }

  TopicHarness t;
  TherapyLines lines{};
  // Takes lines in its constructor and so must stay declared after it.
  StaleBlocks<TextLine, kTherapyLineCount> blocks{lines};
  Window main;
  std::vector<std::string> shots;
};

TEST_F(TherapyChartTest, TwelveLinesShowWithoutMarksAndDoNotScroll) {
  Snap();
  t.p.Keys({keys::kDown, keys::kUp});
  Snap();
  Chart(4, 15);
  ASSERT_EQ(shots.size(), 2u);
  const std::string expected = Expected(4, 15, "  ", "  ");
  EXPECT_TRUE(SamePicture(shots[0], expected));
  EXPECT_TRUE(SamePicture(shots[1], expected));
}

TEST_F(TherapyChartTest, ThirteenLinesScrollOneLinePerKeyWithTheMarksFollowing) {
  std::vector<std::string> attrs;
  auto snapWithAttrs = [&] {
    Snap();
    // Screen row 8 is window row 2, and the four cells from column 5 hold the up mark's pair
    // followed by the down mark's pair. "..#." therefore means that only the down mark is lit.
    t.p.Then([&] { attrs.push_back(t.p.Attrs(8, 5, 4)); });
  };
  snapWithAttrs();
  t.p.Key(keys::kDown);
  snapWithAttrs();
  t.p.Key(keys::kDown);
  snapWithAttrs();
  t.p.Key(keys::kUp);
  snapWithAttrs();
  // Thirteen lines leave a single step of scrolling, so one Down reaches the end and the second
  // has nowhere to go.
  Chart(4, 16);

  ASSERT_EQ(shots.size(), 4u);
  EXPECT_TRUE(SamePicture(shots[0], Expected(4, 15, "  ", "▼ ")));
  EXPECT_TRUE(SamePicture(shots[1], Expected(5, 16, "▲ ", "  ")));
  EXPECT_TRUE(SamePicture(shots[2], Expected(5, 16, "▲ ", "  "))) << "Down at the end changes nothing";
  EXPECT_TRUE(SamePicture(shots[3], Expected(4, 15, "  ", "▼ ")));
  EXPECT_EQ(attrs[0], "..#.");
  EXPECT_EQ(attrs[1], "#...");
}

TEST_F(TherapyChartTest, EscLeavesTheFrameAndABlankInterior) {
  const std::string frameTop = t.p.Text(5), frameBottom = t.p.Text(24);
  // Scrolls first, so that the chart is closed from the middle of its list with both marks drawn.
  t.p.Key(keys::kDown, 3);
  Chart(0, 39);
  EXPECT_EQ(t.p.Text(5), frameTop);
  EXPECT_EQ(t.p.Text(24), frameBottom);
  EXPECT_NE(frameTop.find("Reported interventions"), std::string::npos);
  for (int row = 6; row <= 23; ++row) {
    EXPECT_EQ(t.p.Text(row), "║" + std::string(78, ' ') + "║") << "row " << row;
    EXPECT_EQ(t.p.Attrs(row), std::string(80, '.')) << "row " << row;
  }
}

TEST_F(TherapyChartTest, TheZoomEndsWithTheNameInASmallBoxAtTheTopLeft) {
  std::vector<std::pair<int, int>> frames;  // top-left corner of the frame at each pause
  // Looks for a box corner at every real pause. A pause may consist of several waits, so a corner
  // equal to the last one is not recorded again.
  t.p.onWait = [&](std::uint32_t ms) {
    if (ms == 0) return;
    for (int row = 6; row <= 23; ++row) {
      std::string text = t.p.Text(row);
      std::size_t at = text.find("╔");
      if (at == std::string::npos || at == 0) continue;
      // The find gives a byte offset, and the window's own frame takes three bytes in UTF-8. For
      // the first frame, 3 + 19 = 22 bytes convert to 20 characters, which is the screen column.
      std::pair<int, int> corner{row, static_cast<int>(cp437::FromUtf8(text.substr(0, at))->size())};
      if (frames.empty() || frames.back() != corner) frames.push_back(corner);
    }
  };
  IndicationName name{};
  // The name's length sets the final box: columns 2 to 10 + 5 = 15, with twelve cells between the
  // sides and the name starting at column 4.
  Assign(name, "Indication");  // ten characters
  const auto slept = t.p.SleptMs();
  t.Run([&] { ZoomIndicationTitle(t.ui, Text(name)); });

  // Window rows 4, 3, 2 and columns 19, 15, 11: screen rows 10, 9, 8 and
  // columns 20, 16, 12.
  EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{10, 20}, {9, 16}, {8, 12}}));
  // Measured against the time slept before the call: three frames of 35 ms make 105.
  EXPECT_GE(t.p.SleptMs() - slept, 105u) << "at least 35 ms per frame";
  std::vector<std::string> rows(18, std::string(78, ' '));
  rows[0] = "  ╔" + Repeat("═", 12) + "╗" + std::string(62, ' ');
  rows[1] = "  ║ Indication ║" + std::string(62, ' ');
  rows[2] = "  ║            ║" + std::string(62, ' ');
  rows[3] = "  ╚" + Repeat("═", 12) + "╝" + std::string(62, ' ');
  std::string expected;
  for (std::size_t r = 0; r < rows.size(); ++r) expected += "║" + rows[r] + "║" + (r + 1 < rows.size() ? "\n" : "");
  EXPECT_TRUE(SamePicture(t.p.Rows(6, 23), expected)) << "nothing of the moving frames remains";
}

}  // namespace
}  // namespace misadose
