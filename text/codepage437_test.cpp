/*
 * Checks the table, the compile-time literals and the run-time conversions against fixed bytes,
 * and the table against its own reverse lookup.
 */
#include "text/codepage437.h"

#include <gtest/gtest.h>

#include <set>

namespace misadose {
namespace {

TEST(CodePage437, EveryByteHasItsOwnGlyphExceptNulAsBlank) {
  std::set<char32_t> seen;
  // Byte 0 is left out because it shares its blank with 0x20, which would count as a duplicate.
  for (int b = 1; b < 256; ++b) {
    EXPECT_TRUE(seen.insert(cp437::kToUnicode[static_cast<std::size_t>(b)]).second) << "byte " << b;
  }
  EXPECT_EQ(cp437::kToUnicode[0], U' ');
  for (int b = 1; b < 256; ++b) {
    auto back = cp437::FromUnicode(cp437::kToUnicode[static_cast<std::size_t>(b)]);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, b);
  }
}

TEST(CodePage437, TheGlyphsTheScreensUse) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  for (Case c : {Case{0x1E, "▲"}, Case{0x1F, "▼"}, Case{0xB0, "░"}, Case{0xB1, "▒"}, Case{0xBA, "║"},
                 Case{0xBB, "╗"}, Case{0xBC, "╝"}, Case{0xC8, "╚"}, Case{0xC9, "╔"}, Case{0xCD, "═"},
                 Case{0xC4, "─"}, Case{0xC3, "├"}, Case{0xB4, "┤"}, Case{0xFB, "√"}, Case{0x01, "☺"},
                 Case{0x7F, "⌂"}}) {
    EXPECT_EQ(cp437::ToUtf8(c.byte), c.utf8);
  }
}

TEST(CodePage437, LiteralsConvertAtCompileTime) {
  constexpr auto frame = "╔═ ü ═╗"_cp;
  // One byte per character, although the box characters take three bytes each in the UTF-8 source.
  static_assert(frame.size() == 7);
  EXPECT_EQ(frame.view(), std::string_view("\xC9\xCD \x81 \xCD\xBB"));
}

TEST(CodePage437, FromUtf8ReportsTheFirstCharacterWithoutAForm) {
  std::size_t bad = 99;
  EXPECT_EQ(cp437::FromUtf8("dose µg/kg", &bad), std::string("dose \xE6g/kg"));
  EXPECT_FALSE(cp437::FromUtf8("ok € not", &bad).has_value());
  // The position counts input bytes: "ok " fills 0 to 2, so the euro sign begins at 3.
  EXPECT_EQ(bad, 3u);
  // Byte 0x09 shows as a circle, so no table entry equals U+0009.
  EXPECT_FALSE(cp437::FromUtf8("tab\there", &bad).has_value());
  EXPECT_EQ(bad, 3u);
  // 0xC3 announces two bytes but the text ends after it.
  EXPECT_FALSE(cp437::FromUtf8("bad \xC3", &bad).has_value());
  EXPECT_EQ(bad, 4u);
}

}  // namespace
}  // namespace misadose
