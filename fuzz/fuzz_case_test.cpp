/*
 * Pins the byte layout of a fuzz input and the meaning of its key bytes. Hand-built inputs, a
 * seven-byte header and then file data and keys, check how DecodeCase shares out the bytes, and
 * one case goes through EncodeCase and back. The last test plays key bytes through a
 * HeadlessPlatform into a Keyboard, where the order of the polls matters because a poll also uses
 * up a pause.
 */
#include "fuzz/fuzz_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"

namespace misadose::fuzz {
namespace {

// Only a view: the string must live until DecodeCase has copied from it, as a temporary in the
// same full expression does.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(FuzzCase, EncodedCasesDecodeToThemselves) {
  FuzzCase c;
  c.incident = 19;
  c.laterIncident = 3;
  c.rereads = 0x81;
  // 70000 does not fit in two bytes, so this needs the wider length field, and the missing file
  // before it must not shift it.
  c.files = {std::string("index\r\n"), std::nullopt, std::string(70000, 'x'), std::string("last")};
  // The length is given because the first key byte is 0 and would end a plain literal.
  c.keys = std::string("\x00\x04\x0A", 3);
  const FuzzCase d = DecodeCase(Bytes(EncodeCase(c)), 4);
  EXPECT_EQ(d.incident, 19);
  EXPECT_EQ(d.laterIncident, 3);
  EXPECT_EQ(d.rereads, 0x81);
  EXPECT_EQ(d.files, c.files);
  EXPECT_EQ(d.keys, c.keys);
}

TEST(FuzzCase, AnyBytesDecodeWithLengthsCutToWhatIsThere) {
  const FuzzCase empty = DecodeCase({}, 2);
  EXPECT_EQ(empty.incident, 1);
  EXPECT_EQ(empty.files, (std::vector<std::optional<std::string>>{std::string(), std::string()}));
  EXPECT_TRUE(empty.keys.empty());

  // Incident byte 200, 30 keys claimed, the first file claiming 4 GB.
  std::string raw = std::string("\xC8\x00\x00\x00\x00\x1E\x00", 7) + std::string("\xFF\xFF\xFF\xFF", 4) + "abcdef";
  // After the 7 header bytes only 4 + 6 = 10 are left, fewer than the 30 claimed, so all of them
  // go to the keys and both files read as empty.
  const FuzzCase d = DecodeCase(Bytes(raw), 2);
  EXPECT_EQ(d.incident, 1 + 200 % 19);
  EXPECT_EQ(d.keys.size(), 10u) << "the keys take what follows the header, no more";
  EXPECT_EQ(d.files[0], std::string()) << "the length field itself went to the keys";
  EXPECT_EQ(d.files[1], std::string());

  // Two keys claimed: the input's last two bytes; the first file's length
  // claims more than there is.
  raw = std::string("\x00\x00\x00\x02\x00\x02\x00", 7) + std::string("\x09\x00\x00\x00", 4) + "abc" + "\x04\x0A";
  // The two key bytes come off first, which leaves the length field of 9 with 3 bytes to serve it.
  const FuzzCase e = DecodeCase(Bytes(raw), 2);
  EXPECT_EQ(e.files[0], "abc") << "a length past the end takes what there is";
  EXPECT_EQ(e.files[1], std::nullopt) << "bit 1 of the mask leaves file 1 out";
  EXPECT_EQ(e.keys, "\x04\x0A");
}

TEST(FuzzCase, KeysAreCutToTheMostARunTakes) {
  const std::string raw = std::string("\x00\x00\x00\x00\x00\xFF\xFF", 7) + std::string(70000, '\x04');
  // The claim of 65535 keys is cut to 512, and the file gets 70000 - 512 = 69488 bytes.
  const FuzzCase d = DecodeCase(Bytes(raw), 1);
  EXPECT_EQ(d.keys.size(), kMaxKeys);
  EXPECT_EQ(d.files[0]->size(), 70000 - kMaxKeys) << "the bytes before the keys are the file's";
}

TEST(FuzzCase, TheMaskLeavesFilesOutWithoutMovingTheOthers) {
  std::string raw = std::string("\x00\x00\x00\x01\x00\x00\x00", 7) + std::string("\x02\x00\x00\x00", 4) + "ab" + "cd";
  const FuzzCase d = DecodeCase(Bytes(raw), 2);
  EXPECT_EQ(d.files[0], std::nullopt);
  EXPECT_EQ(d.files[1], "cd");
}

TEST(FuzzCase, LaterVisitsReadAgainAsTheBitsSay) {
  FuzzCase c;
  c.incident = 4;
  c.laterIncident = 9;
  c.rereads = 0x02;  // visit 3, and every eighth visit after it
  // Bit 1 answers for visits where (v - 2) % 8 is 1, here 3 and 11.
  const std::vector<bool> reads = {true, false, true, false, false, false, false, false, false, false, true};
  for (int v = 1; v <= 11; ++v) EXPECT_EQ(c.ReadsOnVisit(v), reads[static_cast<std::size_t>(v - 1)]) << v;
  EXPECT_EQ(c.IncidentOnVisit(1), 4);
  EXPECT_EQ(c.IncidentOnVisit(2), 4) << "a visit that only shows keeps the incident it showed";
  EXPECT_EQ(c.IncidentOnVisit(3), 9);
  EXPECT_EQ(c.IncidentOnVisit(40), 9);
  c.rereads = 0;
  EXPECT_EQ(c.IncidentOnVisit(40), 4);
}

TEST(FuzzCase, KeyBytesBecomeTheKeysTheScreensReadAndPauses) {
  HeadlessPlatform p;
  Keyboard kb(p);
  const char keys[] = {key::kUp, key::kDown, key::kEnter, key::kEsc, key::kLetter, key::kPause, '\x1C', '\x7D', '\xAB'};
  QueueKeys(p, std::string_view(keys, sizeof keys));
  const std::uint8_t expected[] = {KeyUp, KeyDown, KeyEnter, KeyEsc, 'a'};
  for (std::uint8_t code : expected) {
    ASSERT_TRUE(kb.KeyPressed());
    EXPECT_EQ(kb.ReadKey().Code(), code);
  }
  EXPECT_FALSE(kb.KeyPressed()) << "a pause: no key for a moment";
  EXPECT_EQ(p.ElapsedMs(), 0u) << "the pause of high bits 0 takes no time";
  // The poll above used up the pause, so the next key can now be reached.
  ASSERT_TRUE(kb.KeyPressed());
  EXPECT_EQ(kb.ReadKey().Code(), 0xBF) << "0x1C: an extended key, the right arrow";
  EXPECT_FALSE(kb.KeyPressed());
  EXPECT_EQ(p.ElapsedMs(), 7u * 700u) << "0x7D: a pause of 7 x 700 ms";
  ASSERT_TRUE(kb.KeyPressed());
  EXPECT_EQ(kb.ReadKey().Code(), 0xC2) << "0xAB: a character key whose code reads as cursor down";
  EXPECT_THROW(kb.KeyPressed(), ScriptExhausted);
}

}  // namespace
}  // namespace misadose::fuzz
