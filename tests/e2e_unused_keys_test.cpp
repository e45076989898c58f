// Keys no screen uses do nothing: Alt chords (ESC and a character in one
// write, as terminals send them) and Ctrl-\ on every kind of screen leave
// the program running on the same screen, unchanged, as a twin given
// nothing shows it. ESC and a key typed after it stay two keys. Every byte
// the terminal sends is kept: UTF-8 cut across reads, an invalid byte
// dropped alone, the 8-bit CSI in every locale. A paste whose end marker
// is lost ends at the first key typed.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"
#include "tests/support/twins.h"

namespace misadose::testing {
namespace {

constexpr int kQueryRow = 5;

enum class Where { kMainMenu, kIncidentMenu, kTopicMenu, kTopic, kFind };

struct Place {
  const char* name;
  Where where;
  const char* topic = nullptr;
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

PtyOptions Options() {
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = SampleDataDir();
  return o;
}

::testing::AssertionResult Reach(PtyTerminal& t, const Place& place) {
  if (!PassFrontMatter(t)) return ::testing::AssertionFailure() << "no main screen\n" << t.Dump();
  switch (place.where) {
    case Where::kMainMenu:
      return ::testing::AssertionSuccess();
    case Where::kIncidentMenu:
      if (auto r = Choose(t, "podophyllin", 3, 7, 17); !r) return r;
      return Shows(t, [](const PtyTerminal& s) { return s.ScreenText().find("Incident") != std::string::npos; },
                   "the \"Incident\" submenu");
    case Where::kFind:
      t.Send("/");
      if (auto r = ShowsAt(t, kQueryRow, 2, "Find: _"); !r) return r;
      t.Send("podo");
      return ShowsAt(t, kQueryRow, 2, "Find: podo_");
    case Where::kTopicMenu:
    case Where::kTopic:
      break;
  }
  if (auto r = ChooseIncident(t, "podophyllin", "injection"); !r) return r;
  if (place.where == Where::kTopicMenu) return ::testing::AssertionSuccess();
  if (auto r = ChooseTopic(t, place.topic); !r) return r;
  if (std::string_view(place.topic) != "Nonenglish references") return ::testing::AssertionSuccess();
  // Past its introduction, an "any key" page (which Ctrl-\ turns, as it
  // is a key), to the list.
  if (!t.WaitForTextAnywhere("Press any key to proceed", kScreenWait)) {
    return ::testing::AssertionFailure() << "no introduction\n" << t.Dump();
  }
  t.Send(" ");
  return ShowsAt(t, 5, 6, "Nonenglish references");
}

std::string Shown(std::string_view bytes) {
  std::string s;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      s += "ESC ";
    } else if (b >= 0x20 && b < 0x7F) {
      s += c;
    } else {
      s += "<" + std::to_string(b) + ">";
    }
  }
  return s;
}

// Alt with a letter, a capital, a digit, '/', Enter, ESC and a character
// past ASCII; and Ctrl-\.
constexpr std::string_view kUnused[] = {
    "\x1bx", "\x1bQ", "\x1b" "3", "\x1b" "1", "\x1b/", "\x1b\r", "\x1b\x1b", "\x1b\xc3\xa9", "\x1c",
};

class UnusedKeys : public ::testing::TestWithParam<Place> {};

TEST_P(UnusedKeys, LeaveTheScreenAsItWas) {
  PtyTerminal given(Options()), idle(Options());
  ASSERT_TRUE(Reach(given, GetParam()));
  ASSERT_TRUE(Reach(idle, GetParam()));
  Twins twins{given, idle};
  ASSERT_TRUE(twins.Settle()) << twins.Describe();
  const std::string before = twins.PictureA();
  for (std::string_view keys : kUnused) {
    given.Send(keys);
    ASSERT_TRUE(twins.Settle()) << Shown(keys) << " changed the screen or ended the program\n" << twins.Describe();
    EXPECT_EQ(twins.PictureA(), before) << Shown(keys);
  }
  // And the screen still takes its keys.
  given.Send("\x1b[B");
  idle.Send("\x1b[B");
  EXPECT_TRUE(twins.Settle()) << twins.Describe();
  EXPECT_FALSE(given.exitStatus());
  EXPECT_FALSE(idle.exitStatus());
}

INSTANTIATE_TEST_SUITE_P(
    E2e, UnusedKeys,
    ::testing::Values(Place{"MainMenu", Where::kMainMenu}, Place{"IncidentMenu", Where::kIncidentMenu},
                      Place{"TopicMenu", Where::kTopicMenu},
                      Place{"CaseCharacteristics", Where::kTopic, "Case characteristics"},
                      Place{"Toxicities", Where::kTopic, "Reported toxicities and complications"},
                      Place{"Interventions", Where::kTopic, "Reported interventions"},
                      Place{"Management", Where::kTopic, "Suggested management"},
                      Place{"CaseReferences", Where::kTopic, "Case references"},
                      Place{"NonEnglish", Where::kTopic, "Nonenglish references"}, Place{"Find", Where::kFind}),
    [](const ::testing::TestParamInfo<Place>& p) { return std::string(p.param.name); });

// ESC, then a key 100 ms later: ESC acts, then the key, as they do when
// the screen after ESC is awaited before the key.
struct Typed {
  const char* name;
  Place place;
  std::string_view key;
};
void PrintTo(const Typed& t, std::ostream* os) { *os << t.name; }

class EscThenAKey : public ::testing::TestWithParam<Typed> {};

TEST_P(EscThenAKey, AreTwoKeys) {
  const Typed& typed = GetParam();
  PtyTerminal awaited(Options()), typedAhead(Options());
  ASSERT_TRUE(Reach(awaited, typed.place));
  ASSERT_TRUE(Reach(typedAhead, typed.place));
  Twins twins{awaited, typedAhead};
  ASSERT_TRUE(twins.Settle()) << twins.Describe();
  const std::string before = twins.PictureA();

  awaited.Send("\x1b");
  ASSERT_TRUE(awaited.WaitFor([&](const PtyTerminal& s) { return Picture(s, 1, 24) != before; }, kScreenWait))
      << awaited.Dump();
  awaited.WaitQuiet(milliseconds(60), milliseconds(2000));
  awaited.Send(typed.key);

  typedAhead.Send("\x1b");
  typedAhead.PumpFor(milliseconds(100));
  typedAhead.Send(typed.key);

  ASSERT_TRUE(twins.SettleChanged(before)) << twins.Describe();
  EXPECT_NE(twins.PictureB(), before);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, EscThenAKey,
    ::testing::Values(Typed{"FindThenSlash", Place{"Find", Where::kFind}, "/"},
                      Typed{"TopicThenDigit", Place{"Topic", Where::kTopic, "Case characteristics"}, "2"},
                      Typed{"FindThenALetter", Place{"Find", Where::kFind}, "m"}),
    [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

// Bytes as the terminal sends them, in reads a few milliseconds apart,
// at the main menu (where a letter opens Find with it): the query Find
// shows, or the main menu's highlight moved down.
struct Stream {
  const char* name;
  bool utf8;  // the locale's character set: UTF-8, or none (C)
  std::vector<std::string> reads;
  std::string_view query;  // empty: the highlight one line down instead
};
void PrintTo(const Stream& s, std::ostream* os) { *os << s.name; }

bool HighlightOn(const PtyTerminal& t, int row) {
  for (int r = 7; r <= 17; ++r) {
    const CellStyle s = t.StyleAt(r, 3);
    const bool on = Attrs(t, r, 3, 1) == "R" || (s.reverse && !s.bold);
    if (on != (r == row)) return false;
  }
  return true;
}

// Without UTF-8 the frames come from the line-drawing set.
bool ShowsMainScreenInLineDrawing(const PtyTerminal& s) {
  return s.Text(6, 0, 24) == "┌" + Repeat("─", 6) + "Main Menu" + Repeat("─", 7) + "┐" &&
         s.Text(22, 0, 16) == "│  ESC exits.  │" && ShowsStatusLine(s);
}

class ByteStreams : public ::testing::TestWithParam<Stream> {};

TEST_P(ByteStreams, KeepEveryCharacter) {
  const Stream& stream = GetParam();
  PtyOptions o = Options();
  if (!stream.utf8) o.env["LANG"] = o.env["LC_ALL"] = "C";
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t, milliseconds(20'000), stream.utf8 ? ShowsMainScreen : ShowsMainScreenInLineDrawing))
      << t.Dump();
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 7); }, "the highlight on the first line"));
  for (const std::string& read : stream.reads) {
    t.Send(read);
    t.PumpFor(milliseconds(5));
  }
  if (stream.query.empty()) {
    EXPECT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 8); }, "the highlight one line down"));
  } else {
    EXPECT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: " + std::string(stream.query) + "_"));
  }
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  EXPECT_FALSE(t.exitStatus());
}

INSTANTIATE_TEST_SUITE_P(
    E2e, ByteStreams,
    ::testing::Values(Stream{"InvalidByteDroppedAlone", true, {"ab\xff" "cd"}, "abcd"},
                      Stream{"InvalidBytesOfEachKind", true, {"a\xc0\xfe\x80\xed\xa0\x80" "b"}, "ab"},
                      Stream{"CutShortByTheNextByte", true, {"a\xc3" "b"}, "ab"},
                      Stream{"TwoByteCharacterAcrossReads", true, {"caf\xc3", "\xa9"}, "café"},
                      Stream{"ThreeByteCharacterAcrossReads", true, {"a\xe2\x96", "\x92" "b"}, "a▒b"},
                      Stream{"CharacterBeyondTheCodePageAcrossReads", true, {"a\xe2\x82", "\xac" "b"}, "ab"},
                      Stream{"EightBitCsi", true, {"\x9b" "B"}, ""},
                      Stream{"EightBitSs3", true, {"\x8f" "B"}, ""},
                      Stream{"EightBitCsiAcrossReads", true, {"\x9b", "B"}, ""},
                      Stream{"EightBitCsiWithoutUtf8", false, {"\x9b" "B"}, ""},
                      Stream{"EightBitSs3WithoutUtf8", false, {"\x8f" "B"}, ""},
                      Stream{"AsciiWithoutUtf8", false, {"ab", "cd"}, "abcd"}),
    [](const ::testing::TestParamInfo<Stream>& p) { return std::string(p.param.name); });

// A paste whose end marker never comes: the first key typed well after it
// acts as that key; and a start marker within a paste is not typed.
TEST(UnendedPaste, EndsAtTheFirstKeyTyped) {
  PtyTerminal t(Options());
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 7); }, "the main menu"));
  // In the main menu the paste does nothing, and Down after it moves.
  t.Send("\x1b[200~xyz");
  t.PumpFor(milliseconds(300));
  t.Send("\x1b[B");
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 8); }, "Down after the paste"));

  // In Find the text is typed; ESC after it closes Find, and '/' opens it
  // again, empty.
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: _"));
  t.Send("\x1b[200~podo");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: podo_"));
  t.PumpFor(milliseconds(300));
  t.Send("\x1b");
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: _"));

  // Enter after it opens the first match.
  t.Send("\x1b[200~podo");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: podo_"));
  t.PumpFor(milliseconds(300));
  t.Send("\r");
  EXPECT_TRUE(Shows(t, [](const PtyTerminal& s) { return s.Text(kQueryRow, 2, 5) != "Find:"; }, "Find closed"))
      << t.Dump();
  EXPECT_FALSE(t.exitStatus());
}

TEST(UnendedPaste, NestedStartMarkerAndLatin1TextKeepTheEnd) {
  PtyTerminal t(Options());
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: _"));
  t.Paste("po\x1b[200~do");
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: podo_"));
  t.Send(std::string(10, '\x7f'));
  ASSERT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: _"));
  // A Latin-1 byte in the paste is dropped; its end marker still ends it,
  // so the Down after it is Down, not text.
  t.Paste("caf\xe9");
  t.Send("\x1b[B");
  t.Send("x");
  EXPECT_TRUE(ShowsAt(t, kQueryRow, 2, "Find: cafx_"));
  EXPECT_FALSE(t.exitStatus());
}

}  // namespace
}  // namespace misadose::testing
