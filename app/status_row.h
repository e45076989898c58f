// A line another program asks the program to show on the bottom row of the
// screen, over whatever the screens draw there: the data tool's preview
// tells so that a save of the source failed. The line is read from a file
// that program names and rewrites whole (renamed into place): its bytes
// are code page 437, up to the first newline and 80 columns; no file, or
// an empty one, shows nothing and leaves the row as the screens draw it.
#pragma once

#include <ctime>
#include <string>

#include "console/display.h"
#include "console/input_source.h"

namespace misadose {

class StatusRow {
 public:
  explicit StatusRow(std::string path) : path_(std::move(path)) {}
  // Reads the file again when it changed since the last look; true when a
  // new line now stands (a new text, or the same one written again): worth
  // the bell.
  bool Refresh();
  // The line to show; empty for none.
  const std::string& text() const { return text_; }

 private:
  struct Stamp {
    bool exists = false;
    unsigned long long inode = 0;
    long long size = 0;
    std::timespec changed{};
    bool operator==(const Stamp& o) const {
      return exists == o.exists && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
             changed.tv_nsec == o.changed.tv_nsec;
    }
  };
  std::string path_;
  Stamp stamp_;
  std::string text_;
};

// The attribute of the line: bright white on red.
inline constexpr std::uint8_t kStatusRowAttr = 0x4F;

// A display over the one that shows the program: the program draws into
// this one's mirror; each Present hands the mirror to the shown display
// with the status line, while there is one, over its bottom row, and rings
// the bell once for each new line. The program's own mirror never holds
// the line, so the row comes back as drawn when the line goes.
class StatusRowDisplay final : public Display {
 public:
  StatusRowDisplay(Display& shown, InputSource& bell, std::string path)
      : shown_(shown), bell_(bell), row_(std::move(path)) {}
  void Present() override;

 private:
  Display& shown_;
  InputSource& bell_;
  StatusRow row_;
};

}  // namespace misadose
