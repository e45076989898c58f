// The key decoder: whatever a terminal sends. The input is the characters
// fed one by one, with two escapes: byte 0xFF is a pause longer than the
// decoder waits (Expire), byte 0xFE and the two after it one character
// beyond U+00FF (a code point of the locale's text).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/key_decoding.h"
#include "fuzz/fuzz_case.h"

namespace {

using misadose::DecodedInput;
using misadose::KeyDecoder;
using misadose::fuzz::Require;

void Check(const std::vector<DecodedInput>& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    const DecodedInput& d = out[i];
    switch (d.kind) {
      case DecodedInput::Kind::kPasted:
        Require(d.key.scan == 0 && d.key.ch >= 0x20 && d.key.ch != 0x7F, "pasted text holds no control character");
        break;
      case DecodedInput::Kind::kMouse:
        Require(d.mouse.row >= 0 && d.mouse.col >= 0, "a mouse event lies on a cell");
        break;
      case DecodedInput::Kind::kKey:
        Require((d.key.ch == 0) != (d.key.scan == 0) || d.key == misadose::keys::kEnter ||
                    d.key == misadose::keys::kEsc || d.key == misadose::keys::kBackspace,
                "a keystroke is a character or an extended key");
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder d;
  std::vector<DecodedInput> out;
  int escapes = 0, pasted = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::size_t before = out.size();
    if (data[i] == 0xFF) {
      d.Expire(out);
      Require(!d.PendingMs(), "nothing waits after the delay has passed");
    } else {
      char32_t c = data[i];
      if (c == 0xFE && i + 2 < size) {
        c = static_cast<char32_t>(data[i + 1] << 8 | data[i + 2]);
        i += 2;
      }
      if (c == 0x1B && !d.Pasting()) ++escapes;
      d.Feed(c, out);
    }
    Check(out, before);
    for (std::size_t k = before; k < out.size(); ++k) {
      if (out[k].kind == DecodedInput::Kind::kPasted) ++pasted;
      if (out[k].kind == DecodedInput::Kind::kKey && out[k].key == misadose::keys::kEsc) --escapes;
    }
    Require(escapes >= 0, "every ESC key is an ESC character that began no sequence");
    if (!d.Pasting()) pasted = 0;
    Require(pasted <= KeyDecoder::kMostPasted, "a paste delivers at most kMostPasted characters");
  }
  // Once the delay has passed, the decoder holds nothing over: a key after
  // it is that key alone.
  d.Expire(out);
  const std::size_t before = out.size();
  for (char32_t c : {U'\x1b', U'[', U'B'}) d.Feed(c, out);
  Require(out.size() == before + 1 && out.back().kind == DecodedInput::Kind::kKey &&
              out.back().key == misadose::keys::kDown,
          "after the delay, ESC [ B is Down");
  return 0;
}
