#include "console/key_decoding.h"

#include <string_view>

#include "text/codepage437.h"

namespace misadose {

namespace {

constexpr char32_t kEscChar = 0x1B;
constexpr char32_t kCsi8 = 0x9B;  // CSI and SS3 as single 8-bit controls
constexpr char32_t kSs38 = 0x8F;
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::size_t kMostParams = 24;

bool IsParam(char32_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(char32_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

DecodedInput Key(KeyStroke k) { return DecodedInput{DecodedInput::Kind::kKey, k, {}}; }
KeyStroke Extended(std::uint8_t scan) { return KeyStroke{0, scan}; }

// A typed character as the keystroke it stands for; none for a character
// code page 437 lacks.
std::optional<KeyStroke> CharacterKey(char32_t c) {
  switch (c) {
    case '\r':
    case '\n':
      return keys::kEnter;
    case kEscChar:
      return keys::kEsc;
    case 0:
      return keys::kCtrl2;
    case 0x7F:
      return keys::kBackspace;
    default:
      break;
  }
  if (c < 0x20) return KeyStroke{static_cast<std::uint8_t>(c), 0};
  if (auto b = cp437::FromUnicode(c)) return KeyStroke{*b, 0};
  return std::nullopt;
}

// The numbers of a parameter string ("1;5"), each cut at 9999; an empty
// one is -1.
struct Numbers {
  int n[4] = {-1, -1, -1, -1};
  int count = 0;
};
Numbers ParseNumbers(std::string_view p) {
  Numbers out;
  int i = 0;
  out.count = 1;
  for (char ch : p) {
    if (ch == ';' || ch == ':') {
      if (++i >= 4) break;
      out.count = i + 1;
      continue;
    }
    if (ch < '0' || ch > '9') continue;
    const int v = out.n[i] < 0 ? 0 : out.n[i];
    out.n[i] = v >= 1000 ? 9999 : v * 10 + (ch - '0');
  }
  return out;
}

// The key of a letter that ends ESC [ ... or ESC O ...: the cursor keys,
// Home, End, F1 to F4 and Shift-Tab.
std::optional<KeyStroke> LetterKey(char32_t final) {
  switch (final) {
    case 'A': return Extended(scan::kUp);
    case 'B': return Extended(scan::kDown);
    case 'C': return Extended(scan::kRight);
    case 'D': return Extended(scan::kLeft);
    case 'H': return Extended(scan::kHome);
    case 'F': return Extended(scan::kEnd);
    case 'P': return keys::F(1);
    case 'Q': return keys::F(2);
    case 'R': return keys::F(3);
    case 'S': return keys::F(4);
    case 'Z': return Extended(scan::kBackTab);
    default: return std::nullopt;
  }
}

// rxvt's cursor keys with Shift (ESC [ a) or Ctrl (ESC O a).
std::optional<KeyStroke> RxvtArrow(char32_t final) {
  switch (final) {
    case 'a': return Extended(scan::kUp);
    case 'b': return Extended(scan::kDown);
    case 'c': return Extended(scan::kRight);
    case 'd': return Extended(scan::kLeft);
    default: return std::nullopt;
  }
}

// The key of ESC [ n ~ (and rxvt's ESC [ n ^, ESC [ n @, ESC [ n $).
std::optional<KeyStroke> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return Extended(scan::kHome);
    case 4: case 8: return Extended(scan::kEnd);
    case 2: return Extended(scan::kInsert);
    case 3: return Extended(scan::kDelete);
    case 5: return Extended(scan::kPgUp);
    case 6: return Extended(scan::kPgDn);
    default: break;
  }
  if (n >= 11 && n <= 15) return keys::F(n - 10);
  if (n >= 17 && n <= 21) return keys::F(n - 11);
  return std::nullopt;
}

// A mouse report's button byte (X10 and SGR share its bits) at a cell
// numbered from 1: the press of the first button or a notch of the wheel,
// whatever modifier is held; nothing for the other buttons, releases and
// motion.
std::optional<TerminalMouse> MouseReport(int button, int col, int row) {
  if (button < 0 || col < 1 || row < 1 || (button & 32) != 0 || (button & 128) != 0) return std::nullopt;
  TerminalMouse m{MouseEvent::Action::kClick, row - 1, col - 1};
  if ((button & 64) != 0) {
    if ((button & 3) > 1) return std::nullopt;
    m.action = (button & 3) == 0 ? MouseEvent::Action::kWheelUp : MouseEvent::Action::kWheelDown;
  } else if ((button & 3) != 0) {
    return std::nullopt;
  }
  return m;
}

void Push(std::vector<DecodedInput>& out, std::optional<KeyStroke> k) {
  if (k) out.push_back(Key(*k));
}
void Push(std::vector<DecodedInput>& out, std::optional<TerminalMouse> m) {
  if (m) out.push_back(DecodedInput{DecodedInput::Kind::kMouse, {}, *m});
}

}  // namespace

void KeyDecoder::Begin(State s) {
  state_ = s;
  params_.clear();
  intermediates_ = 0;
  overlong_ = false;
  mouseBytes_ = 0;
  altEsc_ = false;
}

void KeyDecoder::Feed(std::uint8_t byte, std::int64_t atMs, std::vector<DecodedInput>& out) {
  // The X10 mouse report's three bytes are numbers, whatever the set.
  if (state_ == State::kX10Mouse && utf8Left_ == 0 && byte >= 0x20) {
    Character(byte, atMs, out);
    return;
  }
  if (utf8Left_ > 0) {
    if (byte >= utf8Low_ && byte <= utf8High_) {
      utf8Bits_ = (utf8Bits_ << 6) | (byte & 0x3Fu);
      utf8Low_ = 0x80;
      utf8High_ = 0xBF;
      if (--utf8Left_ == 0) Character(utf8Bits_, utf8At_, out);
      return;
    }
    // The character was cut short: what came of it is dropped, and this
    // byte is read afresh.
    utf8Left_ = 0;
  }
  if (byte < 0x80 || byte == kCsi8 || byte == kSs38) {
    // In UTF-8 these two can only be the controls: no character begins
    // with them.
    Character(byte, atMs, out);
    return;
  }
  if (!utf8_) {
    const char32_t c = high_[byte - 0x80u];
    Character(c != 0 ? c : cp437::kToUnicode[byte], atMs, out);
    return;
  }
  // The first byte of a UTF-8 character, with the range of the second
  // that keeps out overlong forms, surrogates and code points past
  // U+10FFFF. Any other byte is dropped alone.
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Left_ = 1;
    utf8Bits_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Left_ = 2;
    utf8Bits_ = byte & 0x0Fu;
    if (byte == 0xE0) utf8Low_ = 0xA0;
    if (byte == 0xED) utf8High_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Left_ = 3;
    utf8Bits_ = byte & 0x07u;
    if (byte == 0xF0) utf8Low_ = 0x90;
    if (byte == 0xF4) utf8High_ = 0x8F;
  } else {
    return;
  }
  utf8At_ = atMs;
}

void KeyDecoder::Ground(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out) {
  if (c == kEscChar) {
    Begin(State::kEscape);
    escAt_ = atMs;
  } else if (c == kCsi8) {
    Begin(State::kCsi);
  } else if (c == kSs38) {
    Begin(State::kSs3);
  } else {
    state_ = State::kGround;
    Push(out, CharacterKey(c));
  }
}

void KeyDecoder::Escape(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out) {
  if (c == '[' || c == 'O' || c == kCsi8 || c == kSs38) {
    // A sequence (after Alt+ESC too: the key, its Alt dropped).
    Begin(c == '[' || c == kCsi8 ? State::kCsi : State::kSs3);
    return;
  }
  const bool together = atMs - escAt_ <= kChordMs;
  if (altEsc_) {
    // Alt+ESC, which no screen uses; the character is read afresh.
    Begin(State::kGround);
    Ground(c, atMs, out);
    return;
  }
  if (together) {
    if (c == kEscChar) {
      // Alt+ESC, or the start of a sequence with Alt (ESC ESC [ A).
      altEsc_ = true;
      escAt_ = atMs;
      return;
    }
    // An Alt chord: nothing.
    Begin(State::kGround);
    return;
  }
  // ESC, and a key typed after it: two keys.
  out.push_back(Key(keys::kEsc));
  Begin(State::kGround);
  Ground(c, atMs, out);
}

void KeyDecoder::Character(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out) {
  switch (state_) {
    case State::kGround:
      Ground(c, atMs, out);
      return;
    case State::kEscape:
      Escape(c, atMs, out);
      return;
    case State::kCsi:
    case State::kSs3:
      if (state_ == State::kCsi && params_.empty() && intermediates_ == 0 && (c == '[' || c == 'M')) {
        // The Linux console's F1 to F5 (ESC [ [ A to E), and the X10
        // mouse report, whose three bytes follow the M.
        Begin(c == '[' ? State::kCsiBracket : State::kX10Mouse);
        return;
      }
      if (IsParam(c) && intermediates_ == 0) {
        if (params_.size() < kMostParams) {
          params_ += static_cast<char>(c);
        } else {
          overlong_ = true;
        }
        return;
      }
      if (c == '$' && state_ == State::kCsi && intermediates_ == 0 && !params_.empty() &&
          params_.find_first_not_of("0123456789") == std::string::npos) {
        Final(c, atMs, out);  // rxvt's Shift with Home, End and their kin: ESC [ 7 $
        return;
      }
      if (IsIntermediate(c) || IsParam(c)) {
        ++intermediates_;
        return;
      }
      if (IsFinal(c)) {
        if (state_ == State::kCsi) {
          Final(c, atMs, out);
        } else {
          FinalSs3(c, out);
        }
        return;
      }
      // Not part of a control sequence: the sequence so far is dropped and
      // the character read afresh.
      state_ = State::kGround;
      Ground(c, atMs, out);
      return;
    case State::kCsiBracket:
      state_ = State::kGround;
      if (IsFinal(c)) {
        if (c >= 'A' && c <= 'E') out.push_back(Key(keys::F(static_cast<int>(c - 'A') + 1)));
        return;
      }
      Ground(c, atMs, out);
      return;
    case State::kX10Mouse:
      if (c < 0x20) {
        state_ = State::kGround;
        Ground(c, atMs, out);
        return;
      }
      mouse_[mouseBytes_++] = c;
      if (mouseBytes_ == 3) {
        state_ = State::kGround;
        Push(out, MouseReport(static_cast<int>(mouse_[0]) - 32, static_cast<int>(mouse_[1]) - 32,
                              static_cast<int>(mouse_[2]) - 32));
      }
      return;
    case State::kPaste:
      Paste(c, atMs, out);
      return;
  }
}

void KeyDecoder::Final(char32_t final, std::int64_t atMs, std::vector<DecodedInput>& out) {
  state_ = State::kGround;
  if (overlong_) return;
  const char first = params_.empty() ? '\0' : params_[0];
  if (first == '<' || first == '=' || first == '>' || first == '?') {
    // Private parameters: of the replies and reports a terminal sends,
    // only the SGR mouse report (ESC [ < b ; col ; row M, m on release).
    if (first == '<' && final == 'M' && intermediates_ == 0) {
      const Numbers n = ParseNumbers(std::string_view(params_).substr(1));
      if (n.count == 3) Push(out, MouseReport(n.n[0], n.n[1], n.n[2]));
    }
    return;
  }
  if (intermediates_ != 0) return;
  const Numbers n = ParseNumbers(params_);
  if (final == '~' || final == '^' || final == '@' || final == '$') {
    if (final == '~' && n.n[0] == 200 && n.count == 1) {
      state_ = State::kPaste;
      marker_.clear();
      pastedAt_ = atMs;
      pasted_ = 0;
      pasteAfterCr_ = false;
      return;
    }
    Push(out, TildeKey(n.n[0]));
    return;
  }
  // A letter with parameters only as the modifier form (ESC [ 1 ; 5 A):
  // a number of its own first is a reply (a cursor position, ESC [ 24 ; 80 R).
  if (n.n[0] > 1) return;
  if (params_.empty()) {
    if (auto k = RxvtArrow(final)) {
      Push(out, k);
      return;
    }
  }
  Push(out, LetterKey(final));
}

void KeyDecoder::FinalSs3(char32_t final, std::vector<DecodedInput>& out) {
  state_ = State::kGround;
  if (overlong_ || intermediates_ != 0) return;
  if (params_.empty()) {
    // The numeric keypad in application mode, and rxvt's Ctrl with the
    // cursor keys.
    if (final == 'M') {
      Push(out, keys::kEnter);
      return;
    }
    if (final >= 'p' && final <= 'y') {
      Push(out, keys::Char(static_cast<char>('0' + (final - 'p'))));
      return;
    }
    constexpr std::string_view kKeypad = "*+,-./";  // j to o
    if (final >= 'j' && final <= 'o') {
      Push(out, keys::Char(kKeypad[final - 'j']));
      return;
    }
    if (final == 'X') {
      Push(out, keys::Char('='));
      return;
    }
    if (auto k = RxvtArrow(final)) {
      Push(out, k);
      return;
    }
  }
  // With parameters, only a modifier (ESC O 5 A, ESC O 1 ; 2 P), dropped.
  Push(out, LetterKey(final));
}

void KeyDecoder::PasteText(char32_t c, std::vector<DecodedInput>& out) {
  const bool afterCr = pasteAfterCr_;
  pasteAfterCr_ = c == '\r';
  if (c == '\n' && afterCr) return;  // CR LF is one line end
  if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return;
  // Code page 437 shows glyphs at the control bytes (§ is 0x15), which
  // would reach a screen as Ctrl keys: left out too.
  const std::optional<std::uint8_t> b = cp437::FromUnicode(c);
  if (!b || *b < 0x20 || *b == 0x7F || pasted_ >= kMostPasted) return;
  ++pasted_;
  out.push_back(DecodedInput{DecodedInput::Kind::kPasted, KeyStroke{*b, 0}, {}});
}

// What looked like the start of a marker was text after all.
void KeyDecoder::FlushMarker(std::vector<DecodedInput>& out) {
  for (char ch : marker_) PasteText(static_cast<unsigned char>(ch), out);
  marker_.clear();
}

void KeyDecoder::Paste(char32_t c, std::int64_t atMs, std::vector<DecodedInput>& out) {
  if (!marker_.empty() && c < 0x80) {
    // The end marker ends the paste; a start marker within it is dropped.
    const std::string seen = marker_ + static_cast<char>(c);
    const bool end = kPasteEnd.starts_with(seen), start = kPasteStart.starts_with(seen);
    if (end || start) {
      pastedAt_ = atMs;
      marker_ = seen;
      if (seen.size() < kPasteEnd.size()) return;
      marker_.clear();
      if (end) state_ = State::kGround;
      return;
    }
  }
  FlushMarker(out);
  const bool typed = atMs - pastedAt_ >= kPasteGapMs;
  if (typed && (c == kEscChar || c == kCsi8 || c == kSs38 || c == '\r' || c == '\n')) {
    // Long after the last pasted byte: a key typed, and the end of a
    // paste whose end marker was lost.
    state_ = State::kGround;
    Ground(c, atMs, out);
    return;
  }
  pastedAt_ = atMs;
  if (c == kEscChar) {
    marker_ = static_cast<char>(c);
    return;
  }
  PasteText(c, out);
}

void KeyDecoder::Expire(std::vector<DecodedInput>& out) {
  utf8Left_ = 0;
  if (state_ == State::kEscape && !altEsc_) out.push_back(Key(keys::kEsc));
  if (state_ == State::kPaste) FlushMarker(out);
  Begin(State::kGround);
}

std::optional<int> KeyDecoder::PendingMs() const {
  switch (state_) {
    case State::kGround: return utf8Left_ > 0 ? std::optional<int>(kEscapeDelayMs) : std::nullopt;
    case State::kPaste: return kPasteIdleMs;
    default: return kEscapeDelayMs;
  }
}

std::optional<TerminalMouse> DecodeMouse(const CursesMouseBits& bits, CursesMouse mouse) {
  if (mouse.row < 0 || mouse.col < 0) return std::nullopt;
  TerminalMouse event{MouseEvent::Action::kClick, mouse.row, mouse.col};
  if ((mouse.state & bits.wheelUp) != 0) {
    event.action = MouseEvent::Action::kWheelUp;
  } else if ((mouse.state & bits.wheelDown) != 0) {
    event.action = MouseEvent::Action::kWheelDown;
  } else if ((mouse.state & (bits.press | bits.click)) == 0) {
    return std::nullopt;
  }
  return event;
}

}  // namespace misadose
