/*
 * Polls a file for a one-line message and lays it over the bottom row of the picture. Refresh
 * compares the file's stat data with the stamp of the last look and reads the file only on a
 * difference; Present calls it before copying the cells, so a new line shows in the same picture.
 */
#include "app/status_row.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace misadose {

bool StatusRow::Refresh() {
  Stamp now;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    now.exists = true;
    now.inode = st.st_ino;
    now.size = st.st_size;
    now.changed = st.st_mtim;
  }
  if (now == stamp_) return false;
  stamp_ = now;
  std::string text;
  if (now.exists) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      char bytes[kCols];
      ssize_t n;
      do {
        n = ::read(fd, bytes, sizeof bytes);
      } while (n < 0 && errno == EINTR);
      ::close(fd);
      if (n > 0) text.assign(bytes, static_cast<std::size_t>(n));
    }
  }
  text = text.substr(0, text.find('\n'));
  text_ = text;
  // A line that went away changes the stamp but rings no bell.
  return !text_.empty();
}

void StatusRowDisplay::Present() {
  if (row_.Refresh()) bell_.Bell();
  shown_.Cells() = Cells();
  shown_.SetCursor(CursorRow(), CursorCol());
  const std::string& text = row_.text();
  if (!text.empty()) {
    for (int col = 0; col < kCols; ++col) {
      const std::size_t at = static_cast<std::size_t>(col);
      shown_.At(kRows - 1, col) = Cell{at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{' '},
                                       kStatusRowAttr};
    }
  }
  shown_.Present();
}

}  // namespace misadose
