// The terminal's presenter with the run recorded: every picture shown is
// also written to a file as an asciicast (version 2: a JSON header line,
// then one event a line, [seconds, "o", text], the text being what turns
// the picture before into this one on an 80x25 xterm-like terminal), which
// a maintainer replays with any asciicast player.
//
// The recorder stands between the program and the terminal's presenter:
// the program draws into the recorder's mirror; each Present hands the
// picture on to the terminal and writes what changed since the last one,
// through the same CellWriter the terminal side uses. Input, the clock and
// the sleeps are the terminal's, untouched, so the run is the same run.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/presenter.h"
#include "console/cell_writer.h"
#include "console/damage.h"
#include "text/codepage437.h"

namespace misadose {

namespace {

// What a player of asciicasts understands: an xterm with sixteen colours.
TerminalCapabilities CastCapabilities() {
  TerminalCapabilities caps;
  caps.colors16 = true;
  caps.hpa = caps.vpa = caps.cuf = caps.cub = caps.cud = caps.cuu = true;
  caps.backspace = true;
  caps.guardCorner = true;
  for (int b = 0; b < 256; ++b) caps.glyphs[static_cast<std::size_t>(b)] = cp437::ToUtf8(static_cast<std::uint8_t>(b));
  return caps;
}

// `text` as a JSON string: UTF-8 kept, quotes, backslashes and control
// characters escaped.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

class RecordingPresenter final : public Presenter, public Display, public InputSource {
 public:
  RecordingPresenter(std::unique_ptr<Presenter> shown, int fd, std::string file)
      : shown_(std::move(shown)),
        fd_(fd),
        file_(std::move(file)),
        writer_(CastCapabilities()),
        start_(std::chrono::steady_clock::now()) {
    const std::string header = "{\"version\": 2, \"width\": " + std::to_string(kCols) +
                               ", \"height\": " + std::to_string(kRows) +
                               ", \"timestamp\": " + std::to_string(static_cast<long long>(std::time(nullptr))) +
                               ", \"env\": {\"TERM\": \"xterm-256color\"}, \"title\": \"misadose\"}\n";
    Write(header);
  }
  ~RecordingPresenter() override { Stop(); }
  RecordingPresenter(const RecordingPresenter&) = delete;
  RecordingPresenter& operator=(const RecordingPresenter&) = delete;

  Display& display() override { return *this; }
  InputSource& input() override { return *this; }
  void Stop() override {
    if (fd_ < 0) return;
    // The replay ends with the terminal's colours and cursor as they were.
    Event("\x1b[0m\x1b[?25h");
    if (::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
    fd_ = -1;
    shown_->Stop();
  }
  std::string Failure() const override {
    return error_.empty() ? std::string() : "the recording " + file_ + " is incomplete: " + error_;
  }

  // --- Display ---
  void Present() override {
    Display& terminal = shown_->display();
    terminal.Cells() = Cells();
    terminal.SetCursor(CursorRow(), CursorCol());
    terminal.Present();
    if (!damage_.Known()) {
      // The first picture whole, on a cleared screen with the cursor hidden.
      ScreenCells none;
      none.fill(Cell{0, 0xFF});
      const CellWriter::Output first = writer_.Update(none, Cells(), CellWriter::Cursor{});
      cursor_ = first.cursor;
      Event("\x1b[?25l\x1b[H\x1b[2J" + first.bytes);
    } else {
      const CellWriter::Output update = writer_.Update(damage_.Shown(), Cells(), cursor_);
      cursor_ = update.cursor;
      if (!update.bytes.empty()) Event(update.bytes);
    }
    damage_.Take(Cells(), [](int, Cell) {});
  }

  // --- InputSource: the terminal's ---
  bool InputQueued() const override { return shown_->input().InputQueued(); }
  bool KeyWaiting() override { return shown_->input().KeyWaiting(); }
  Input TakeInput() override { return shown_->input().TakeInput(); }
  ClockTime Now() override { return shown_->input().Now(); }
  void Sleep(std::uint32_t ms) override { shown_->input().Sleep(ms); }
  void Bell() override { shown_->input().Bell(); }
  void SetBreakEnabled(bool enabled) override { shown_->input().SetBreakEnabled(enabled); }

 private:
  void Event(const std::string& bytes) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char at[32];
    std::snprintf(at, sizeof at, "%.6f", seconds);
    Write(std::string("[") + at + ", \"o\", " + JsonString(bytes) + "]\n");
  }

  // Each line goes out whole as it is made, so that a run ended at once
  // (Ctrl-C) leaves every picture shown until then.
  void Write(const std::string& line) {
    if (fd_ < 0 || !error_.empty()) return;
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? std::strerror(errno) : "nothing written";
        return;
      }
      done += static_cast<std::size_t>(n);
    }
  }

  std::unique_ptr<Presenter> shown_;
  int fd_;
  std::string file_;
  std::string error_;
  CellWriter writer_;
  ScreenDamage damage_;
  CellWriter::Cursor cursor_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

std::unique_ptr<Presenter> MakeRecordingPresenter(const std::string& file,
                                                  const std::function<std::unique_ptr<Presenter>(std::string&)>& shown,
                                                  std::string& error) {
  // The file first, as the shell's > would open it: a file that cannot be
  // written is named before the terminal is taken over.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    error = "cannot write the recording " + file + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<Presenter> terminal = shown(error);
  if (!terminal) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<RecordingPresenter>(std::move(terminal), fd, file);
}

}  // namespace misadose
