// The seam between the program and the machine it runs on.
//
// The program sees a 25x80 mirror of character cells with a cursor, a
// keyboard that delivers PC keystrokes (character byte and scan code), a
// clock, a sleep, and read-only data files by plain name. The terminal side
// shows the mirror through curses; the headless side keeps it in memory for
// tests, with scripted keys and a clock that only sleeps advance.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace misadose {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kCells = kRows * kCols;

// One screen cell: a code page 437 character and a PC text attribute
// (foreground low nibble, background bits 4-6, blink bit 7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
using ScreenCells = std::array<Cell, kCells>;

// A keystroke as the PC keyboard reports it: a character byte, and for the
// extended keys (cursor, function keys) character 0 with the key's scan code.
struct KeyStroke {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
};

// Scan codes of the extended keys the terminal side can report.
namespace scan {
inline constexpr std::uint8_t kNul = 0x03;  // Ctrl+2 / Ctrl+@
inline constexpr std::uint8_t kBackTab = 0x0F;
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;
}  // namespace scan

// Local date and time of day.
struct ClockTime {
  int year = 1995, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The system's local time now; a leap second shows as :59.
ClockTime LocalClockNow();

// A data file opened read-only.
class DataFile {
 public:
  virtual ~DataFile() = default;
  // Reads up to into.size() bytes from `offset`; returns the number read,
  // 0 at or past the end of the file (a read error counts as the end).
  virtual std::size_t ReadAt(std::uint32_t offset, std::span<char> into) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The screen mirror. Writes land here; the terminal shows them the next
  // time the program waits.
  ScreenCells& Cells() { return cells_; }
  const ScreenCells& Cells() const { return cells_; }
  Cell& At(int row, int col) { return cells_[static_cast<std::size_t>(row * kCols + col)]; }
  const Cell& At(int row, int col) const { return cells_[static_cast<std::size_t>(row * kCols + col)]; }

  // The text cursor, absolute. It is never shown: the program keeps its
  // selections in it.
  void SetCursor(int row, int col) {
    cursorRow_ = row;
    cursorCol_ = col;
  }
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }

  virtual void Bell() = 0;
  // The console's erase-display: every cell blank in 0x07, cursor home.
  void EraseDisplay();

  // True if a keystroke waits. With none waiting, this is where the program
  // idles: the terminal side shows the mirror and may wait until a key
  // arrives or the clock reaches its next second.
  virtual bool KeyWaiting() = 0;
  // Takes the next keystroke, waiting for one if none waits.
  virtual KeyStroke TakeKey() = 0;

  virtual ClockTime Now() = 0;
  // Waits `ms` milliseconds (the terminal side shows the mirror first).
  virtual void Sleep(std::uint32_t ms) = 0;

  // Opens a data file by plain name; null if it cannot be opened.
  virtual std::unique_ptr<DataFile> OpenDataFile(std::string_view name) = 0;

  // Break handling: while enabled, a break (Ctrl-C on a terminal) ends the
  // process at once with exit code 6.
  virtual void SetBreakEnabled(bool enabled) = 0;

 private:
  ScreenCells cells_{};
  int cursorRow_ = 0;
  int cursorCol_ = 0;
};

// Opens data files by plain name in a directory. Names with a path
// separator never open; neither does anything that is not a regular file
// (a FIFO would block the program, a directory cannot be read).
class DirectoryFiles {
 public:
  explicit DirectoryFiles(std::string_view directory = ".");
  ~DirectoryFiles();
  DirectoryFiles(const DirectoryFiles&) = delete;
  DirectoryFiles& operator=(const DirectoryFiles&) = delete;

  std::unique_ptr<DataFile> Open(std::string_view name) const;

  // System calls made by the files opened here (reads and opens), for the
  // benchmarks and the caching tests.
  struct Counters {
    std::uint64_t opens = 0;
    std::uint64_t reads = 0;
  };
  const Counters& counters() const { return *counters_; }

 private:
  int dirFd_ = -1;
  std::shared_ptr<Counters> counters_;
};

// Data files held in memory and opened by plain name, as a folder's would
// be: for tests, the soak and the fuzz targets, which would otherwise write
// every data set they try to disk. A file opened stays as it was when it
// opened, whatever is put or removed afterwards.
class MemoryFiles {
 public:
  void Put(std::string_view name, std::string bytes);
  void Remove(std::string_view name);
  std::unique_ptr<DataFile> Open(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files_;
};

}  // namespace misadose
