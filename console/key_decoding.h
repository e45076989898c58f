// What a terminal sends, as the keystrokes and mouse events the program
// takes.
//
// The terminal side reads the terminal's bytes itself, as they come, and
// feeds them to a KeyDecoder with the time each read arrived. The decoder
// turns the bytes into characters (UTF-8, or a single-byte character set
// given by the locale), and reads every escape sequence whole. A key's
// sequence becomes one keystroke, whatever the terminal's type: the cursor
// keys, Home, End, Insert, Delete, PgUp, PgDn and F1 to F10 in the forms
// xterm, the VT220, rxvt, the Linux console, screen and tmux send, with any
// modifier (Shift, Ctrl, Alt) dropped. Any other control sequence (ECMA-48:
// ESC [ or ESC O, or the 8-bit CSI 0x9B and SS3 0x8F, parameter bytes
// 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E) is
// read whole and ignored.
//
// ESC and a character that comes with it (within kChordMs: one write of
// the terminal) is an Alt chord, which no screen uses: it gives nothing.
// A lone ESC is ESC once no more bytes have come for kEscapeDelayMs; ESC
// and a character typed after it stay two keys. A byte that is no part of
// a character of the character set is dropped alone, and a character cut
// short waits for the rest as long as a lone ESC does.
//
// Mouse reports (SGR 1006 and the older X10 form) become mouse events on
// terminal cells, and bracketed paste becomes pasted characters, kept apart
// from typed keys. A paste whose end never comes ends at the first key that
// is plainly typed: ESC, Enter or another escape sequence kPasteGapMs or more
// after the last pasted byte, or kPasteIdleMs of silence.
//
// The decoder is pure: it sees bytes and the passing of time only as the
// caller reports them, so that it is tested byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/keys.h"

namespace misadose {

// A mouse event on a cell of the terminal (from 0), before it is placed on
// the screen.
struct TerminalMouse {
  MouseEvent::Action action = MouseEvent::Action::kClick;
  int row = 0, col = 0;
  friend bool operator==(const TerminalMouse&, const TerminalMouse&) = default;
};

// One thing the decoder read: a keystroke, a mouse event, or one character
// of pasted text (never a control character: the line ends and tabs of a
// paste come as blanks).
struct DecodedInput {
  enum class Kind : std::uint8_t { kKey, kMouse, kPasted };
  Kind kind = Kind::kKey;
  KeyStroke key{};       // kKey and kPasted
  TerminalMouse mouse{};  // kMouse
  friend bool operator==(const DecodedInput&, const DecodedInput&) = default;
};

class KeyDecoder {
 public:
  // How long a lone ESC, a sequence begun or a character cut short waits
  // for the rest.
  static constexpr int kEscapeDelayMs = 25;
  // The longest time between ESC and the character after it that makes one
  // Alt chord of them. A terminal sends a chord in one write, which the
  // program reads at once; a person cannot type two keys this close.
  static constexpr int kChordMs = 8;
  // How long a paste waits for more text or its end before it is taken as
  // ended, so that a terminal that lost the end cannot keep the keys.
  static constexpr int kPasteIdleMs = 1000;
  // Within a paste, how long after the last pasted byte ESC, Enter or an
  // escape sequence is taken as typed, ending the paste.
  static constexpr int kPasteGapMs = 200;
  // The most characters one paste delivers; the rest is dropped (no query
  // holds more).
  static constexpr int kMostPasted = 1000;

  // The characters bytes 0x80 to 0xFF stand for in a single-byte character
  // set; 0 where the set has none for the byte.
  using HighHalf = std::array<char32_t, 128>;

  // Reads the bytes as UTF-8.
  KeyDecoder() = default;
  // Reads each byte as one character of a single-byte set; a byte the set
  // lacks is its code page 437 character. CSI and SS3 (0x9B, 0x8F) are
  // always the controls.
  explicit KeyDecoder(const HighHalf& high) : utf8_(false), high_(high) {}

  // Takes one byte, read at `atMs` (a monotonic clock in milliseconds);
  // appends to `out` what it completes.
  void Feed(std::uint8_t byte, std::int64_t atMs, std::vector<DecodedInput>& out);
  // No byte came for PendingMs() after the last one: whatever was begun
  // ends (a lone ESC is ESC; an Alt chord of ESC, a sequence begun or a
  // character cut short is dropped; a paste ends).
  void Expire(std::vector<DecodedInput>& out);
  // How long after the last byte the decoder waits before Expire; nothing
  // when it waits for nothing.
  std::optional<int> PendingMs() const;
  // Within a bracketed paste.
  bool Pasting() const { return state_ == State::kPaste; }

 private:
  enum class State : std::uint8_t { kGround, kEscape, kCsi, kCsiBracket, kSs3, kX10Mouse, kPaste };

  // One character, at the time its first byte came.
  void Character(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out);
  void Ground(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out);
  void Escape(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out);
  void Final(char32_t final, std::int64_t atMs, std::vector<DecodedInput>& out);
  void FinalSs3(char32_t final, std::vector<DecodedInput>& out);
  void Paste(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out);
  void PasteText(char32_t c, std::vector<DecodedInput>& out);
  void FlushMarker(std::vector<DecodedInput>& out);
  void Begin(State s);

  bool utf8_ = true;
  HighHalf high_{};
  // A UTF-8 character begun: the bytes still to come, the bits so far,
  // the range the next byte must lie in, and when its first byte came.
  int utf8Left_ = 0;
  char32_t utf8Bits_ = 0;
  std::uint8_t utf8Low_ = 0x80, utf8High_ = 0xBF;
  std::int64_t utf8At_ = 0;

  State state_ = State::kGround;
  std::int64_t escAt_ = 0;    // when the ESC now read came
  bool altEsc_ = false;       // that ESC came with one before it: Alt+ESC
  std::string params_;        // parameter bytes of the sequence begun
  int intermediates_ = 0;     // intermediate bytes seen
  bool overlong_ = false;     // more parameter bytes than any key sends
  char32_t mouse_[3] = {};    // the X10 report's bytes
  int mouseBytes_ = 0;
  std::string marker_;        // what may be a paste marker, within a paste
  std::int64_t pastedAt_ = 0; // when the last byte of the paste came
  int pasted_ = 0;            // characters this paste delivered
  bool pasteAfterCr_ = false; // the last pasted character was a CR
};

// --- The mouse of curses' own reports (the Linux console's GPM) ---

// curses' bits of the mouse events the program tells apart.
struct CursesMouseBits {
  std::uint64_t press = 0, click = 0;  // of the first button
  std::uint64_t wheelUp = 0, wheelDown = 0;
};

// One mouse event as curses' getmouse gives it: the cell and the buttons.
struct CursesMouse {
  int row = 0, col = 0;
  std::uint64_t state = 0;
};

// The mouse event `mouse` stands for: a press or click of the first button
// or a notch of the wheel, on a terminal cell; none for anything else.
std::optional<TerminalMouse> DecodeMouse(const CursesMouseBits& bits, CursesMouse mouse);

}  // namespace misadose
