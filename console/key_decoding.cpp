#include "console/key_decoding.h"

#include <string_view>

#include "text/codepage437.h"

namespace misadose {

namespace {

constexpr char32_t kEscChar = 0x1B;
constexpr char32_t kCsi8 = 0x9B;  // CSI and SS3 as single 8-bit controls
constexpr char32_t kSs38 = 0x8F;
constexpr std::string_view kPasteEnd = "\x1b[201~";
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
}

void KeyDecoder::Ground(char32_t c, std::vector<DecodedInput>& out) {
  if (c == kEscChar) {
    Begin(State::kEscape);
  } else if (c == kCsi8) {
    Begin(State::kCsi);
  } else if (c == kSs38) {
    Begin(State::kSs3);
  } else {
    state_ = State::kGround;
    Push(out, CharacterKey(c));
  }
}

void KeyDecoder::Feed(char32_t c, std::vector<DecodedInput>& out) {
  switch (state_) {
    case State::kGround:
      Ground(c, out);
      return;
    case State::kEscape:
      if (c == '[') {
        Begin(State::kCsi);
      } else if (c == 'O') {
        Begin(State::kSs3);
      } else {
        // ESC and a key after it (an Alt key, or keys typed ahead): the
        // ESC was ESC, and the character is read afresh.
        out.push_back(Key(keys::kEsc));
        state_ = State::kGround;
        Ground(c, out);
      }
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
        Final(c, out);  // rxvt's Shift with Home, End and their kin: ESC [ 7 $
        return;
      }
      if (IsIntermediate(c) || IsParam(c)) {
        ++intermediates_;
        return;
      }
      if (IsFinal(c)) {
        if (state_ == State::kCsi) {
          Final(c, out);
        } else {
          FinalSs3(c, out);
        }
        return;
      }
      // Not part of a control sequence: the sequence so far is dropped and
      // the character read afresh.
      state_ = State::kGround;
      Ground(c, out);
      return;
    case State::kCsiBracket:
      state_ = State::kGround;
      if (IsFinal(c)) {
        if (c >= 'A' && c <= 'E') out.push_back(Key(keys::F(static_cast<int>(c - 'A') + 1)));
        return;
      }
      Ground(c, out);
      return;
    case State::kX10Mouse:
      if (c < 0x20) {
        state_ = State::kGround;
        Ground(c, out);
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
      Paste(c, out);
      return;
  }
}

void KeyDecoder::Final(char32_t final, std::vector<DecodedInput>& out) {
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
      pasteMatched_ = 0;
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

void KeyDecoder::Paste(char32_t c, std::vector<DecodedInput>& out) {
  const std::size_t matched = static_cast<std::size_t>(pasteMatched_);
  if (c == static_cast<unsigned char>(kPasteEnd[matched])) {
    if (++pasteMatched_ == static_cast<int>(kPasteEnd.size())) {
      state_ = State::kGround;
      pasteMatched_ = 0;
    }
    return;
  }
  // What looked like the start of the end marker was text after all.
  for (std::size_t i = 0; i < matched; ++i) PasteText(static_cast<unsigned char>(kPasteEnd[i]), out);
  pasteMatched_ = 0;
  if (c == kEscChar) {
    pasteMatched_ = 1;
    return;
  }
  PasteText(c, out);
}

void KeyDecoder::Expire(std::vector<DecodedInput>& out) {
  if (state_ == State::kEscape) out.push_back(Key(keys::kEsc));
  if (state_ == State::kPaste) {
    for (int i = 0; i < pasteMatched_; ++i) PasteText(static_cast<unsigned char>(kPasteEnd[static_cast<std::size_t>(i)]), out);
    pasteMatched_ = 0;
  }
  state_ = State::kGround;
}

std::optional<int> KeyDecoder::PendingMs() const {
  switch (state_) {
    case State::kGround: return std::nullopt;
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
