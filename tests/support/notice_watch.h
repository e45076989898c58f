// Notes every file-not-found notice that shows while the program waits.
// The notices are timed and gone before the next key poll, so a test cannot
// see them from a scripted step; every wait looks at the notice row.
#pragma once

#include <string>
#include <vector>

#include "console/headless_platform.h"

namespace misadose::testing {

class NoticeWatch {
 public:
  explicit NoticeWatch(HeadlessPlatform& platform) : platform_(platform) {
    platform_.onWait = [this](std::uint32_t) { Look(); };
  }
  NoticeWatch(const NoticeWatch&) = delete;
  NoticeWatch& operator=(const NoticeWatch&) = delete;

  // The notices seen, in order, each as the text of its box's inner row.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  static constexpr int kNoticeRow = 11;

  void Look() {
    std::string row = platform_.Text(kNoticeRow);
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

  HeadlessPlatform& platform_;
  std::vector<std::string> notices_;
  bool showing_ = false;
};

}  // namespace misadose::testing
