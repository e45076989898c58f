// A program running in a pseudo-terminal, watched through a terminal
// emulator (libvterm) as a user would see it.
//
// The child gets the slave side of a fresh pty as its controlling terminal
// (on standard input, output and error unless told otherwise) and runs in a
// session of its own. Everything it writes is fed into the emulator; the
// emulator's answers to queries (cursor position reports and the like) and
// the keys sent by a test go back down the master side.
//
// The harness keeps its own descriptor of the slave side open for as long
// as it lives, so the terminal modes the program leaves behind can still be
// read after it has exited (the kernel resets a pty's modes when the last
// descriptor of its slave side closes).
//
// Waits pump the pty with poll and check their condition after each read;
// they never sleep for a fixed time.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace misadose::testing {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program under test, as built next to these tests.
std::string MisadoseBinary();
// Where another program the benchmarks run beside this one is installed
// (/usr/bin, /usr/local/bin or /bin); empty when it is not.
std::string InstalledProgram(std::string_view name);

// Appends the code point `c` to `out` as UTF-8 (a cell of libvterm's).
void AppendUtf8(std::string& out, std::uint32_t c);

struct PtyOptions {
  std::string program = MisadoseBinary();
  std::vector<std::string> args;  // without argv[0]
  int rows = 25;
  int cols = 80;
  // Changes to the child's environment. The child starts from a small clean
  // environment (PATH, HOME, TZ and the sanitizer options of this process,
  // TERM=xterm-256color, LANG=LC_ALL=C.UTF-8); a value replaces or adds a
  // variable, nullopt removes it.
  std::map<std::string, std::optional<std::string>> env;
  std::string workDir = ".";
  // Standard input from /dev/null instead of the terminal.
  bool stdinFromNull = false;
  // Standard error into a pipe the harness collects (see Stderr) instead of
  // the terminal.
  bool stderrToPipe = false;
  // The emulator clears the whole screen (ESC [ 2 J) in its default
  // colours, whatever colours were set before: as terminals do whose
  // default colours a program cannot count on being light grey on black.
  bool clearInDefaultColours = false;
};

// How a child ended.
struct ExitStatus {
  bool exited = false;  // true: ended with `code`; false: killed by `signal`
  int code = 0;
  int signal = 0;
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
ExitStatus Exited(int code);
ExitStatus KilledBy(int signal);
std::string Describe(const ExitStatus& s);
void PrintTo(const ExitStatus& s, std::ostream* os);  // for test failure messages

// A colour as the emulator holds it.
struct Colour {
  enum class Kind { Default, Indexed, Rgb };
  Kind kind = Kind::Default;
  int index = 0;  // Indexed: palette index 0-255
  std::uint8_t red = 0, green = 0, blue = 0;  // Rgb
};

struct CellStyle {
  Colour fg;
  Colour bg;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
};

// Keys that the emulator turns into bytes the way a terminal would, in
// whatever cursor-key mode the program has set.
enum class Key { Up, Down, Left, Right, Home, End, PageUp, PageDown, Enter, Esc, F1, F3 };

inline constexpr std::string_view kCtrlC = "\x03";
inline constexpr std::string_view kCtrlZ = "\x1a";
// How long after the program has read an ESC the next keys are sent: well
// past the time within which the program takes ESC and a character as one
// Alt chord.
inline constexpr milliseconds kAfterEsc{20};

class PtyTerminal {
 public:
  explicit PtyTerminal(PtyOptions options = {});
  // Kills the child if it still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t pid() const { return pid_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  Clock::time_point spawnTime() const { return spawnTime_; }

  // --- Input ---
  void Send(std::string_view bytes);
  void Send(Key key);
  // Waits, after an ESC sent last, until the program has read it and
  // kAfterEsc more, as every send does first; a measurement that times a
  // key from before its send calls it first.
  void SpaceAfterEsc();
  // Text pasted into the terminal: between ESC [ 200 ~ and ESC [ 201 ~
  // when the program has asked for bracketed paste, as it is otherwise.
  void Paste(std::string_view text);
  // The mouse as the emulator reports it, in the form and for the events
  // the program asked for (nothing, if it asked for none): the first
  // button pressed and released on a cell (row and column from 0), or one
  // notch of the wheel there.
  void Click(int row, int col);
  void Wheel(int row, int col, bool up);
  // A new window size: the pty's (the program gets SIGWINCH) and the
  // emulator's.
  void Resize(int rows, int cols);
  // Sends a signal to the child.
  void Signal(int sig);
  // Closes the terminal, as when its window is closed: the program's side
  // hangs up. Nothing more is read or sent afterwards.
  void Hangup();

  // --- Pumping and waiting ---
  // Waits up to timeout for output and feeds all that is there into the
  // emulator. Returns the number of bytes taken.
  std::size_t Pump(milliseconds timeout);
  // Pumps until pred holds (true) or the timeout passes or the child has
  // ended without making it hold (false).
  bool WaitFor(const std::function<bool(const PtyTerminal&)>& pred, milliseconds timeout);
  // Pumps until `text` stands at row, col.
  bool WaitForText(int row, int col, std::string_view text, milliseconds timeout);
  // Pumps until `text` stands anywhere on the screen.
  bool WaitForTextAnywhere(std::string_view text, milliseconds timeout);
  // Pumps until nothing has come for `quiet`; false if output kept coming
  // until the timeout.
  bool WaitQuiet(milliseconds quiet, milliseconds timeout);
  // Pumps until the child ends and returns how; nullopt on timeout.
  std::optional<ExitStatus> WaitExit(milliseconds timeout);
  // Pumps for exactly `duration`, as a sleep that keeps the pty drained.
  void PumpFor(milliseconds duration);
  // The end of the child, if it has been seen.
  std::optional<ExitStatus> exitStatus() const { return exitStatus_; }
  // Bytes sent to the program that it has not read yet (the terminal's
  // input queue).
  std::size_t UnreadInput() const;

  // --- The emulated screen ---
  // One row as UTF-8, an empty cell as a blank.
  std::string Row(int row) const;
  // `width` cells of a row from `col`, as UTF-8.
  std::string Text(int row, int col, int width) const;
  // The whole screen, one line per row, for failure messages.
  std::string Dump() const;
  // Every row joined with newlines, blanks kept.
  std::string ScreenText() const;
  CellStyle StyleAt(int row, int col) const;
  // Terminal properties as the program last set them.
  bool CursorVisible() const;
  bool AltScreen() const;
  // Whether the program has asked the terminal to report the mouse.
  bool MouseReported() const;

  // --- The terminal device ---
  // The pty's current modes (readable after the child has ended too).
  struct termios Modes() const;
  // The modes the pty had before the child started.
  const struct termios& InitialModes() const { return initialModes_; }

  // --- What the program wrote ---
  struct Chunk {
    Clock::time_point at;
    std::size_t bytes;
  };
  const std::vector<Chunk>& chunks() const { return chunks_; }
  std::uint64_t BytesWritten() const { return bytesWritten_; }
  // Bytes that arrived in [from, to).
  std::uint64_t BytesBetween(Clock::time_point from, Clock::time_point to) const;
  Clock::time_point LastOutputAt() const { return lastOutputAt_; }
  // Everything the program wrote to the terminal, as raw bytes.
  const std::string& RawOutput() const { return raw_; }
  // What the child wrote to standard error, with stderrToPipe.
  const std::string& Stderr() const { return stderr_; }

 private:
  struct Emulator;
  void Spawn(const PtyOptions& options);
  // Reads whatever the child has written (terminal and stderr pipe) without
  // waiting; returns the number of terminal bytes.
  std::size_t ReadAvailable();
  void ReapIfEnded();
  void WriteToMaster(std::string_view bytes);
  // Sends what the emulator has queued as answers or key sequences.
  void FlushEmulatorAnswers();

  std::unique_ptr<Emulator> emulator_;
  int master_ = -1;
  int slave_ = -1;
  int stderrPipe_ = -1;
  int pidFd_ = -1;  // becomes readable when the child ends
  pid_t pid_ = -1;
  int rows_ = 25;
  int cols_ = 80;
  struct termios initialModes_ {};
  std::optional<ExitStatus> exitStatus_;
  bool lastSentEsc_ = false;  // the last bytes written ended with ESC
  Clock::time_point spawnTime_{};
  Clock::time_point lastOutputAt_{};
  std::vector<Chunk> chunks_;
  std::uint64_t bytesWritten_ = 0;
  std::string raw_;
  std::string stderr_;
};

// A program run without any terminal: standard input from /dev/null,
// standard output and error into pipes.
struct CapturedRun {
  ExitStatus status;
  std::string out;
  std::string err;
  bool timedOut = false;
};
CapturedRun RunWithoutTerminal(const std::vector<std::string>& args, milliseconds timeout,
                               const std::map<std::string, std::optional<std::string>>& env = {},
                               const std::string& program = MisadoseBinary());

}  // namespace misadose::testing
