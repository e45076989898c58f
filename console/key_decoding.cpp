#include "console/key_decoding.h"

#include "text/codepage437.h"

namespace misadose {

namespace {

constexpr KeyStroke kEnterStroke{13, 0x1C};
constexpr KeyStroke kBackspaceStroke{8, 0x0E};

std::optional<KeyStroke> DecodeKeyCode(const CursesKeyCodes& k, std::uint32_t code) {
  const struct {
    std::uint32_t code;
    std::uint8_t scan;
  } extended[] = {
      {k.up, scan::kUp},
      {k.down, scan::kDown},
      {k.left, scan::kLeft},
      {k.right, scan::kRight},
      {k.home, scan::kHome},
      {k.keypadHome, scan::kHome},
      {k.end, scan::kEnd},
      {k.keypadEnd, scan::kEnd},
      {k.pageUp, scan::kPgUp},
      {k.keypadPageUp, scan::kPgUp},
      {k.pageDown, scan::kPgDn},
      {k.keypadPageDown, scan::kPgDn},
      {k.insert, scan::kInsert},
      {k.del, scan::kDelete},
      {k.backTab, scan::kBackTab},
  };
  for (const auto& e : extended) {
    if (code == e.code) return KeyStroke{0, e.scan};
  }
  if (code == k.enter) return kEnterStroke;
  if (code == k.backspace) return kBackspaceStroke;
  if (code >= k.f1 && code < k.f1 + 10) return KeyStroke{0, static_cast<std::uint8_t>(scan::kF1 + (code - k.f1))};
  return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> DecodeKey(const CursesKeyCodes& codes, CursesInput input) {
  if (input.keyCode) return DecodeKeyCode(codes, input.value);
  const std::uint32_t c = input.value;
  switch (c) {
    case '\r':
    case '\n':
      return kEnterStroke;
    case 27:
      return KeyStroke{27, 0x01};
    case 0:
      return KeyStroke{0, scan::kNul};
    case 0x7F:
      return kBackspaceStroke;
    default:
      break;
  }
  if (c < 0x20) return KeyStroke{static_cast<std::uint8_t>(c), 0};
  if (auto b = cp437::FromUnicode(static_cast<char32_t>(c))) return KeyStroke{*b, 0};
  return std::nullopt;
}

std::optional<MouseEvent> DecodeMouse(const CursesMouseBits& bits, CursesMouse mouse) {
  if (mouse.row < 0 || mouse.row >= kRows || mouse.col < 0 || mouse.col >= kCols) return std::nullopt;
  MouseEvent event{MouseEvent::Action::kClick, mouse.row, mouse.col};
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
