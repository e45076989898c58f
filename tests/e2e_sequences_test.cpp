// Every form of a key that terminals send, read as that key or as nothing,
// never as ESC: two runs of the program side by side, one given each form
// under test, the other the key it stands for in a form known to work (or
// nothing); after each, both must show the same picture and still run.
// Random control sequences change nothing, and pasted text is typed into
// Find's query and ignored everywhere else.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"
#include "tests/support/twins.h"

namespace misadose::testing {
namespace {

enum class Acts { kUp, kDown, kHome, kEnd, kPgUp, kPgDn, kF1, kF3, kNothing };

struct Form {
  std::string_view bytes;
  Acts acts;
};

// The forms of xterm, the VT220, rxvt, the Linux console, screen and tmux,
// with and without modifiers.
constexpr Form kForms[] = {
    {"\x1b[A", Acts::kUp},      {"\x1bOA", Acts::kUp},      {"\x1b[1;5A", Acts::kUp},   {"\x1b[1;2A", Acts::kUp},
    {"\x1bO5A", Acts::kUp},     {"\x1b[a", Acts::kUp},      {"\x1b[B", Acts::kDown},    {"\x1bOB", Acts::kDown},
    {"\x1b[1;3B", Acts::kDown}, {"\x1bOb", Acts::kDown},    {"\x1b[1~", Acts::kHome},   {"\x1b[7~", Acts::kHome},
    {"\x1b[H", Acts::kHome},    {"\x1bOH", Acts::kHome},    {"\x1b[1;5H", Acts::kHome}, {"\x1b[7$", Acts::kHome},
    {"\x1b[7^", Acts::kHome},   {"\x1b[1;2~", Acts::kHome}, {"\x1b[4~", Acts::kEnd},    {"\x1b[8~", Acts::kEnd},
    {"\x1b[F", Acts::kEnd},     {"\x1bOF", Acts::kEnd},     {"\x1b[1;5F", Acts::kEnd},  {"\x1b[8$", Acts::kEnd},
    {"\x1b[4;2~", Acts::kEnd},  {"\x1b[5~", Acts::kPgUp},   {"\x1b[5;2~", Acts::kPgUp}, {"\x1b[5^", Acts::kPgUp},
    {"\x1b[6~", Acts::kPgDn},   {"\x1b[6;5~", Acts::kPgDn}, {"\x1b[6$", Acts::kPgDn},   {"\x1b[[A", Acts::kF1},
    {"\x1b[11~", Acts::kF1},    {"\x1bOP", Acts::kF1},      {"\x1b[1;2P", Acts::kF1},   {"\x1b[[C", Acts::kF3},
    {"\x1b[13~", Acts::kF3},    {"\x1bOR", Acts::kF3},      {"\x1b[1;5R", Acts::kF3},   {"\x1b[13;2~", Acts::kF3},
    // Keys no screen acts on here: the arrows across, Insert, Delete,
    // Shift-Tab, F2, F4 to F12, focus reports.
    {"\x1b[C", Acts::kNothing}, {"\x1b[D", Acts::kNothing}, {"\x1bOC", Acts::kNothing}, {"\x1bOD", Acts::kNothing},
    {"\x1b[1;5C", Acts::kNothing}, {"\x1b[2~", Acts::kNothing}, {"\x1b[3~", Acts::kNothing},
    {"\x1b[3;5~", Acts::kNothing}, {"\x1b[Z", Acts::kNothing}, {"\x1b[[B", Acts::kNothing},
    {"\x1b[12~", Acts::kNothing}, {"\x1bOQ", Acts::kNothing}, {"\x1b[[D", Acts::kNothing},
    {"\x1b[14~", Acts::kNothing}, {"\x1bOS", Acts::kNothing}, {"\x1b[[E", Acts::kNothing},
    {"\x1b[15~", Acts::kNothing}, {"\x1b[17~", Acts::kNothing}, {"\x1b[18~", Acts::kNothing},
    {"\x1b[19~", Acts::kNothing}, {"\x1b[20~", Acts::kNothing}, {"\x1b[21~", Acts::kNothing},
    {"\x1b[23~", Acts::kNothing}, {"\x1b[24~", Acts::kNothing}, {"\x1b[I", Acts::kNothing},
    {"\x1b[O", Acts::kNothing},
};

// The key in a form the program has always read.
std::string_view KnownForm(Acts a) {
  switch (a) {
    case Acts::kUp: return "\x1b[A";
    case Acts::kDown: return "\x1b[B";
    case Acts::kHome: return "\x1b[H";
    case Acts::kEnd: return "\x1b[F";
    case Acts::kPgUp: return "\x1b[5~";
    case Acts::kPgDn: return "\x1b[6~";
    case Acts::kF1: return "\x1bOP";
    case Acts::kF3: return "\x1bOR";
    case Acts::kNothing: return "";
  }
  return "";
}

std::string Shown(std::string_view bytes) {
  std::string s;
  for (char c : bytes) s += c == '\x1b' ? std::string("ESC ") : std::string(1, c);
  return s;
}

enum class Where { kMainMenu, kTopicMenu, kList };

struct Place {
  const char* name;
  Where where;
};
void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

PtyOptions Options() {
  PtyOptions o;
  o.env["MISADOSE_DATA"] = SampleDataDir();
  o.workDir = SampleDataDir();
  return o;
}

::testing::AssertionResult Reach(PtyTerminal& t, Where where) {
  if (!PassFrontMatter(t)) return ::testing::AssertionFailure() << "no main screen\n" << t.Dump();
  if (where == Where::kMainMenu) return ::testing::AssertionSuccess();
  if (auto r = ChooseIncident(t, "podophyllin", "injection"); !r) return r;
  if (where == Where::kTopicMenu) return ::testing::AssertionSuccess();
  return ChooseTopic(t, "Case references");
}

class EveryForm : public ::testing::TestWithParam<Place> {};

TEST_P(EveryForm, ActsAsItsKeyOrChangesNothing) {
  const Where where = GetParam().where;
  PtyTerminal known(Options()), tried(Options());
  ASSERT_TRUE(Reach(known, where));
  ASSERT_TRUE(Reach(tried, where));
  Twins twins{known, tried};
  ASSERT_TRUE(twins.Settle()) << twins.Describe();

  auto both = [&](std::string_view bytes) {
    known.Send(bytes);
    tried.Send(bytes);
  };
  for (const Form& f : kForms) {
    const std::string what = Shown(f.bytes);
    // From a place where the key shows: the moves up from the end, the
    // moves down from the start.
    if (f.acts == Acts::kUp || f.acts == Acts::kHome || f.acts == Acts::kPgUp) both("\x1b[F");
    if (f.acts == Acts::kDown || f.acts == Acts::kEnd || f.acts == Acts::kPgDn) both("\x1b[H");
    ASSERT_TRUE(twins.Settle()) << "before " << what << "\n" << twins.Describe();
    const std::string before = twins.PictureA();

    known.Send(KnownForm(f.acts));
    tried.Send(f.bytes);
    const bool moves = f.acts != Acts::kNothing && f.acts != Acts::kF3;
    const bool findHere = f.acts == Acts::kF3;  // in the menus and over the list alike
    if (moves || findHere) {
      ASSERT_TRUE(twins.SettleChanged(before)) << what << " did not act as its key\n" << twins.Describe();
    } else {
      ASSERT_TRUE(twins.Settle()) << what << " did not act as its key\n" << twins.Describe();
      EXPECT_EQ(twins.PictureA(), before) << what;
    }
    // Close what the key opened: the key help, or Find.
    if (f.acts == Acts::kF1) both(" ");
    if (findHere) both("\x1b");
    ASSERT_TRUE(twins.Settle()) << "after " << what << "\n" << twins.Describe();
  }
  EXPECT_FALSE(known.exitStatus());
  EXPECT_FALSE(tried.exitStatus());
}

INSTANTIATE_TEST_SUITE_P(E2e, EveryForm,
                         ::testing::Values(Place{"MainMenu", Where::kMainMenu}, Place{"TopicMenu", Where::kTopicMenu},
                                           Place{"List", Where::kList}),
                         [](const ::testing::TestParamInfo<Place>& p) { return std::string(p.param.name); });

// Random ECMA-48 sequences whose final byte no key uses.
std::string RandomSequences(std::mt19937& random, int count) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::string_view finals = "GIJKLNTUVWXY]\\_`efghijklmnopqrstuvwxyz{|}";
  std::string out;
  for (int n = 0; n < count; ++n) {
    const bool csi = pick(0, 1) == 0;
    out += csi ? "\x1b[" : "\x1bO";
    // Digits and separators, now and then a private marker; SS3 always
    // gets a parameter, as its bare finals include the keypad's keys.
    const int params = csi ? pick(0, 6) : pick(1, 4);
    for (int i = 0; i < params; ++i) out += static_cast<char>(pick(0, 9) == 0 ? pick(0x3C, 0x3F) : pick(0x30, 0x3B));
    if (pick(0, 4) == 0) out += static_cast<char>(pick(0x20, 0x23));
    out += finals[static_cast<std::size_t>(pick(0, static_cast<int>(finals.size()) - 1))];
  }
  return out;
}

bool HighlightOn(const PtyTerminal& t, int row) {
  for (int r = 7; r <= 17; ++r) {
    if ((Attrs(t, r, 3, 1) == "R") != (r == row)) return false;
  }
  return true;
}

TEST(RandomSequences, ChangeNothingInTheMainMenuNorInFind) {
  std::mt19937 random(1226);
  PtyTerminal t(Options());
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 7); }, "the highlight on the first line"));
  for (int batch = 0; batch < 10; ++batch) {
    const std::string sent = RandomSequences(random, 30);
    t.Send(sent);
    // The key after them moves the highlight one line: none of them was
    // a key, none swallowed the Down.
    t.Send("\x1b[B");
    const int row = 8 + batch;
    ASSERT_TRUE(Shows(t, [&](const PtyTerminal& s) { return HighlightOn(s, row) && s.UnreadInput() == 0; },
                      "the highlight one line down"))
        << Shown(sent);
    t.WaitQuiet(milliseconds(50), milliseconds(2000));
    ASSERT_TRUE(HighlightOn(t, row)) << Shown(sent) << "\n" << t.Dump();
    ASSERT_FALSE(t.exitStatus()) << Shown(sent);
  }

  // In Find, where every character is typed: nothing of them is.
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, 5, 2, "Find: _"));
  for (int batch = 0; batch < 10; ++batch) {
    const std::string sent = RandomSequences(random, 30);
    t.Send(sent + "z");
    ASSERT_TRUE(ShowsAt(t, 5, 2, "Find: z_")) << Shown(sent);
    t.Send("\x7f");
    ASSERT_TRUE(ShowsAt(t, 5, 2, "Find: _")) << Shown(sent);
  }
  EXPECT_FALSE(t.exitStatus());
}

TEST(Paste, IsTypedIntoTheFindQueryItsLineEndsAsBlanks) {
  PtyTerminal t(Options());
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  t.Send("/");
  ASSERT_TRUE(ShowsAt(t, 5, 2, "Find: _"));
  t.Paste("intrathecal\r\noverdose\r");
  ASSERT_TRUE(ShowsAt(t, 5, 2, "Find: intrathecal overdose _"));
  // The line ends chose nothing: Find still waits, with its matches.
  t.WaitQuiet(milliseconds(80), milliseconds(2000));
  EXPECT_TRUE(ShowsAt(t, 5, 2, "Find: intrathecal overdose _"));
  EXPECT_NE(t.Text(6, 2, 20).find(" match"), std::string::npos) << t.Dump();
  EXPECT_EQ(t.Text(6, 2, 8).find("No match"), std::string::npos) << t.Dump();
  // Typed keys act again after the paste: Enter opens the first match.
  t.Send("\x7f\r");
  EXPECT_TRUE(Shows(t, [](const PtyTerminal& s) { return s.Text(5, 2, 5) != "Find:"; }, "Find closed")) << t.Dump();
  EXPECT_FALSE(t.exitStatus());
}

TEST(Paste, IsIgnoredInTheMenus) {
  PtyTerminal t(Options());
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return HighlightOn(s, 7); }, "the main menu"));
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  const std::string main = Picture(t, 1, 24);
  t.Paste("\r\n/methotrexate\r\x1b[B\x1b\r");
  t.WaitFor([](const PtyTerminal& s) { return s.UnreadInput() == 0; }, milliseconds(2000));
  t.WaitQuiet(milliseconds(100), milliseconds(2000));
  EXPECT_EQ(Picture(t, 1, 24), main) << t.Dump();
  EXPECT_FALSE(t.exitStatus());

  // In the topic menu too; keys still act after it.
  ASSERT_TRUE(ChooseIncident(t, "podophyllin", "injection"));
  t.WaitQuiet(milliseconds(60), milliseconds(2000));
  const std::string topics = Picture(t, 1, 24);
  t.Paste("1\r\r\n");
  t.WaitFor([](const PtyTerminal& s) { return s.UnreadInput() == 0; }, milliseconds(2000));
  t.WaitQuiet(milliseconds(100), milliseconds(2000));
  EXPECT_EQ(Picture(t, 1, 24), topics) << t.Dump();
  t.Send("\x1b");
  EXPECT_TRUE(Shows(t, ShowsMainScreen, "the main menu after ESC"));
  EXPECT_FALSE(t.exitStatus());
}

}  // namespace
}  // namespace misadose::testing
