// What the topic screens' tests run on: a scratch data folder, a headless
// platform with scripted keys and a settable clock, the screen pieces over
// it with the status line running, and a line heap; the program's shaded
// background is drawn first.
//
// The timed notices wait on the clock without polling the keyboard, so a
// key script cannot look at them; every notice on the screen during a sleep
// is recorded instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "console/headless_platform.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"
#include "text/codepage437.h"
#include "text/fields.h"
#include "text/table.h"

namespace misadose::testing {


// A file-not-found notice as it was on the screen.
struct Notice {
  std::string top, middle, bottom;  // screen rows 10 to 12
  std::string attrs;                // attributes of row 11
  std::uint64_t sleptMs = 0;        // time the clock moved while it showed
  std::set<std::string> clocks;     // the status lines seen meanwhile
};

// Compares two pictures (rows joined by newlines) and, when they differ,
// shows the rows that differ as the screen shows them.
inline ::testing::AssertionResult SamePicture(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  auto split = [](const std::string& s) {
    std::vector<std::string> rows;
    std::stringstream in(s);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  };
  const std::vector<std::string> a = split(actual), e = split(expected);
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  r << "pictures differ (" << a.size() << " rows, expected " << e.size() << ")\n";
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    const std::string ar = i < a.size() ? a[i] : "<none>", er = i < e.size() ? e[i] : "<none>";
    if (ar != er) r << "row " << i << ":\n  actual   |" << ar << "|\n  expected |" << er << "|\n";
  }
  return r;
}

class TopicHarness {
 public:
  static constexpr std::string_view kShade = "▒";

  TopicHarness() {
    p.onWait = [this](std::uint32_t ms) {
      if (ms > 0) Record(ms);
    };
    // The program's background: rows 1 to 23 shaded, rows 0 and 24 blank.
    ui.windows.OpenWindow(Rect{0, 0, kRows - 1, kCols - 1}, false);
    Chars<kCols> shade{};
    shade.fill("▒"_cp.bytes[0]);
    for (int row = 1; row <= 23; ++row) ui.screen.PutString(shade, row, 0, kAttrNormal);
  }

  // Runs a topic call; its final picture is then in `p`.
  template <typename F>
  void Run(F&& call) {
    call();
  }

  // A background row with `text` over it from `col`.
  static std::string Over(std::string_view text, int col, int width) {
    return Repeat(kShade, col) + std::string(text) + Repeat(kShade, kCols - col - width);
  }

  std::string Picture() const { return p.Rows(1, kRows - 1); }

  ScratchDir dir;
  DirectoryFiles files{dir.str()};
  HeadlessPlatform p;
  Ui ui{p};
  StatusLine status{ui};
  BlockHeap heap;
  std::vector<Notice> notices;

 private:
  void Record(std::uint32_t ms) {
    std::string middle = p.Text(11);
    if (middle.find("File not found:  ") == std::string::npos) return;
    if (notices.empty() || notices.back().middle != middle) {
      notices.push_back(Notice{p.Text(10), middle, p.Text(12), p.Attrs(11), 0, {}});
    }
    notices.back().sleptMs += ms;
    notices.back().clocks.insert(p.Text(0));
  }
};

// Heap-style line blocks lent into a table of pointers, as LineBlocks lends
// them, filled with a stale pattern so that a test sees what was never
// written.
template <typename Line, int N>
struct StaleBlocks {
  explicit StaleBlocks(Table<Line*, N>& into) {
    for (Line& b : blocks) b.fill('?');
    for (int i = 0; i < N; ++i) into[i] = &blocks[static_cast<std::size_t>(i)];
  }
  StaleBlocks(const StaleBlocks&) = delete;
  StaleBlocks& operator=(const StaleBlocks&) = delete;

  std::vector<Line> blocks = std::vector<Line>(static_cast<std::size_t>(N));
};

// The notice box for `name` as the screen shows it over the background:
// its three rows, the box `width` columns wide from column `left`.
struct NoticeBox {
  std::string top, middle, bottom;
};
inline NoticeBox ExpectedNotice(std::string_view name, int left, int right) {
  const std::string message = "File not found:  \"" + std::string(name) + "\"";
  const int width = right - left + 1;
  return NoticeBox{TopicHarness::Over("╔" + Repeat("═", width - 2) + "╗", left, width),
                   TopicHarness::Over("║ " + message + " ║", left, width),
                   TopicHarness::Over("╚" + Repeat("═", width - 2) + "╝", left, width)};
}

}  // namespace misadose::testing
