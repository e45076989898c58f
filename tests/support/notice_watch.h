// A headless platform that also notes every file-not-found notice on the
// screen while the program waits. The notices are timed and gone before
// the next key poll, so a test cannot see them from a scripted step; the
// waits sleep, and every sleep looks at the notice row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/headless_platform.h"

namespace misadose::testing {

class NoticeWatch final : public Platform {
 public:
  explicit NoticeWatch(std::string_view dataDirectory) : inner_(dataDirectory) {}

  // The script, the clock and the file counters.
  HeadlessPlatform& script() { return inner_; }

  // The notices seen, in order, each as the text of its box's inner row.
  const std::vector<std::string>& notices() const { return notices_; }

  std::string Text(int row, int col = 0, int width = kCols) { return Synced().Text(row, col, width); }
  std::string Rows(int first, int last, int col = 0, int width = kCols) {
    return Synced().Rows(first, last, col, width);
  }
  std::string Attrs(int row, int col = 0, int width = kCols) { return Synced().Attrs(row, col, width); }

  void Bell() override { inner_.Bell(); }
  bool KeyWaiting() override {
    Look();
    return inner_.KeyWaiting();
  }
  KeyStroke TakeKey() override { return inner_.TakeKey(); }
  ClockTime Now() override { return inner_.Now(); }
  void Sleep(std::uint32_t ms) override {
    Look();
    inner_.Sleep(ms);
  }
  std::unique_ptr<DataFile> OpenDataFile(std::string_view name) override { return inner_.OpenDataFile(name); }
  void SetBreakEnabled(bool enabled) override { inner_.SetBreakEnabled(enabled); }

 private:
  static constexpr int kNoticeRow = 11;

  HeadlessPlatform& Synced() {
    inner_.Cells() = Cells();
    return inner_;
  }
  void Look() {
    std::string row = Text(kNoticeRow);
    std::size_t at = row.find("File not found:");
    if (at == std::string::npos) {
      showing_ = false;
      return;
    }
    std::size_t end = row.find('"', row.find('"', at) + 1);
    std::string notice = row.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    if (!showing_ || notices_.back() != notice) notices_.push_back(notice);
    showing_ = true;
  }

  HeadlessPlatform inner_;
  std::vector<std::string> notices_;
  bool showing_ = false;
};

}  // namespace misadose::testing
