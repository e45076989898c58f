// What a terminal sends, as the keystrokes and mouse events the program
// takes.
//
// The terminal side reads the terminal's characters one by one (curses
// turns the locale's bytes into characters, and nothing more: it does not
// look for key sequences) and feeds them to a KeyDecoder, which reads every
// escape sequence whole. A key's sequence becomes one keystroke, whatever
// the terminal's type: the cursor keys, Home, End, Insert, Delete, PgUp,
// PgDn and F1 to F10 in the forms xterm, the VT220, rxvt, the Linux
// console, screen and tmux send, with any modifier (Shift, Ctrl, Alt)
// dropped. Any other control sequence (ECMA-48: ESC [ or ESC O, parameter
// bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E)
// is read whole and ignored. A lone ESC is ESC once no more characters have
// come for kEscapeDelayMs. Mouse reports (SGR 1006 and the older X10 form)
// become mouse events on terminal cells, and bracketed paste becomes pasted
// characters, kept apart from typed keys.
//
// The decoder is pure: it sees characters and the passing of time only as
// the caller reports them, so that it is tested byte by byte.
#pragma once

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
  // How long a lone ESC, or a sequence begun, waits for the rest.
  static constexpr int kEscapeDelayMs = 25;
  // How long a paste waits for more text or its end before it is taken as
  // ended, so that a terminal that lost the end cannot keep the keys.
  static constexpr int kPasteIdleMs = 1000;
  // The most characters one paste delivers; the rest is dropped (no query
  // holds more).
  static constexpr int kMostPasted = 1000;

  // Takes one character as read (a Unicode code point); appends to `out`
  // what it completes.
  void Feed(char32_t c, std::vector<DecodedInput>& out);
  // No character came for PendingMs() after the last one: whatever was
  // begun ends (a lone ESC is ESC; a sequence begun is dropped; a paste
  // ends).
  void Expire(std::vector<DecodedInput>& out);
  // How long after the last character the decoder waits before Expire;
  // nothing when it waits for nothing.
  std::optional<int> PendingMs() const;
  // Within a bracketed paste.
  bool Pasting() const { return state_ == State::kPaste; }

 private:
  enum class State : std::uint8_t { kGround, kEscape, kCsi, kCsiBracket, kSs3, kX10Mouse, kPaste };

  void Ground(char32_t c, std::vector<DecodedInput>& out);
  void Final(char32_t final, std::vector<DecodedInput>& out);
  void FinalSs3(char32_t final, std::vector<DecodedInput>& out);
  void Paste(char32_t c, std::vector<DecodedInput>& out);
  void PasteText(char32_t c, std::vector<DecodedInput>& out);
  void Begin(State s);

  State state_ = State::kGround;
  std::string params_;        // parameter bytes of the sequence begun
  int intermediates_ = 0;     // intermediate bytes seen
  bool overlong_ = false;     // more parameter bytes than any key sends
  char32_t mouse_[3] = {};    // the X10 report's bytes
  int mouseBytes_ = 0;
  int pasteMatched_ = 0;      // characters of the paste's end marker seen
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
