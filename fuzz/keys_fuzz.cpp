// The key decoder: whatever a terminal sends, byte by byte, with time
// passing between reads. Byte 0xFF and the byte after it are a pause of
// that many times 5 ms (after which the decoder's wait ends, as the
// terminal side lets it), or byte 0xFF itself when the byte after it is
// 0xFF too. An input that begins with 0xFE is read in a single-byte set
// (Latin-1, with one byte it lacks); any other in UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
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

KeyDecoder::HighHalf Latin1() {
  KeyDecoder::HighHalf high{};
  for (std::size_t i = 0; i < high.size(); ++i) high[i] = static_cast<char32_t>(0x80 + i);
  high[1] = 0;
  return high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool singleByte = size > 0 && data[0] == 0xFE;
  KeyDecoder d = singleByte ? KeyDecoder(Latin1()) : KeyDecoder();
  std::vector<DecodedInput> out;
  std::int64_t now = 0, last = 0;
  int escapes = 0, pasted = 0;
  for (std::size_t i = singleByte ? 1 : 0; i < size; ++i) {
    const std::size_t before = out.size();
    std::optional<std::uint8_t> byte = data[i];
    if (data[i] == 0xFF && i + 1 < size) {
      ++i;
      if (data[i] != 0xFF) {
        now += 5 * static_cast<std::int64_t>(data[i]);
        byte.reset();
      }
    }
    if (const std::optional<int> pending = d.PendingMs(); pending && now - last >= *pending) {
      d.Expire(out);
      Require(!d.PendingMs(), "nothing waits after the delay has passed");
    }
    if (byte) {
      if (*byte == 0x1B) ++escapes;
      d.Feed(*byte, now, out);
      last = now;
    }
    Check(out, before);
    for (std::size_t k = before; k < out.size(); ++k) {
      if (out[k].kind == DecodedInput::Kind::kPasted) ++pasted;
      if (out[k].kind == DecodedInput::Kind::kKey && out[k].key == misadose::keys::kEsc) --escapes;
    }
    Require(escapes >= 0, "every ESC key is an ESC byte");
    if (!d.Pasting()) pasted = 0;
    Require(pasted <= KeyDecoder::kMostPasted, "a paste delivers at most kMostPasted characters");
  }
  // Once the delay has passed, the decoder holds nothing over: keys after
  // it are those keys alone, a letter and Down alike.
  d.Expire(out);
  Require(!d.PendingMs(), "nothing waits after the delay has passed");
  const std::size_t before = out.size();
  now += 1000;
  for (char c : {'a', '\x1b', '[', 'B'}) d.Feed(static_cast<std::uint8_t>(c), now, out);
  Require(out.size() == before + 2 && out[before].kind == DecodedInput::Kind::kKey &&
              out[before].key == misadose::keys::Char('a') && out.back().kind == DecodedInput::Kind::kKey &&
              out.back().key == misadose::keys::kDown,
          "after the delay, a is a and ESC [ B is Down");
  return 0;
}
