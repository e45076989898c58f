/*
 * Runs the topic menu from a script of keys and mouse events on a headless screen and checks its
 * layout, the topic it returns and the life of the title box. The script is queued before Run and
 * played by it, with Then checks reading the screen while the menu is open. What is left on the
 * screen afterwards depends on the returned title box, so several tests compare the background
 * twice, once with the box held and once after it is gone.
 */
#include "navigation/topic_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tests/support/menu_screen.h"

namespace misadose {
namespace {

using testing::Pad;
using testing::Repeat;
using testing::TitledEdge;

// In menu order, so topic number t, the digit that chooses it, is entry t - 1 and stands on row 10
// + t.
const std::vector<std::string> kTopics = {
    "Case characteristics",   "Reported toxicities and complications",
    "Reported interventions", "Suggested management",
    "Case references",        "Nonenglish references",
};

// Keeps the title box beside the number, so a test decides when the box closes: it stays open as
// long as the Result does.
struct Result {
  int topic = 0;  // 1 to 6; 0 after ESC
  ScopedWindow titleBox;
};

// Topic values count from 0, hence the + 1. The box is moved out of the outcome, which is
// destroyed on return and would otherwise close it. A request for Find yields topic 0 as ESC does,
// so tests of Find call Run themselves.
Result RunTopicMenu(testing::MenuScreen& s, int incident, int topicPos) {
  TopicMenuOutcome o = TopicMenu(incident, topicPos).Run(s.ui);
  if (TopicChosen* c = std::get_if<TopicChosen>(&o)) return Result{static_cast<int>(c->topic) + 1, std::move(c->titleBox)};
  if (TopicMenuBack* b = std::get_if<TopicMenuBack>(&o)) return Result{0, std::move(b->titleBox)};
  return Result{};
}

// The highlighted topic (1 to 6), or 0 if none or more than one is, or a
// line shows anything else.
int HighlightedTopic(const HeadlessPlatform& p) {
  int found = 0;
  for (int t = 1; t <= 6; ++t) {
    const std::string& text = kTopics[static_cast<std::size_t>(t - 1)];
    // The 39 columns between the side edges: one blank, the text and the rest up to 38. The
    // longest topic has 37 characters, so the unsigned subtraction stays above 0.
    const std::string attrs = p.Attrs(10 + t, 21, 39);
    if (attrs == "." + std::string(text.size(), 'R') + std::string(38 - text.size(), '.')) {
      if (found != 0) return 0;
      found = t;
    } else if (attrs != std::string(39, '.')) {
      return 0;
    }
  }
  return found;
}

TEST(TopicMenu, TheTitleBoxTheTopicsAndTheHelpBox) {
  testing::MenuScreen s;
  HeadlessPlatform& p = s.p;
  p.Then([&] {
    std::string picture = TitledEdge("ESC returns", 39);
    for (const std::string& t : kTopics) picture += "\n║ " + Pad(t, 38) + "║";
    picture += "\n╚" + Repeat("═", 39) + "╝";
    EXPECT_EQ(p.Rows(10, 17, 20, 41), picture);
    EXPECT_EQ(p.Text(21, 17, 46), "║ The cursor keys scroll. [Enter] selection. ║");
    EXPECT_EQ(p.Attrs(21, 19, 42), std::string(42, '#'));
    EXPECT_EQ(HighlightedTopic(p), 1);
    // The title has 24 characters, so the box starts at column 37 - 12 = 25 and the text three
    // columns further in, after the edge and two blanks.
    EXPECT_EQ(p.Attrs(7, 37 - 12 + 3, 24), std::string(24, '#')) << "the title in bright";
  });
  p.Key(keys::kEsc);
  Result r = RunTopicMenu(s, 3, 0);
  EXPECT_EQ(r.topic, 0);
}

TEST(TopicMenu, TheCentredTitleBoxFitsTheTitle) {
  struct Case {
    int incident;
    std::string title;
    int leftBlanks, rightBlanks;
  };
  // Halving the length drops the remainder, so an odd title has one blank less on its right. 33
  // characters give columns 21 to 58, 36 inside: 2 + 33 + 1. With 24 it is columns 25 to 54, 28
  // inside: 2 + 24 + 2.
  const Case cases[] = {
      {1, "methotrexate intrathecal overdose", 2, 1},       // 33 characters
      {3, "dactinomycin IV overdose", 2, 2},                // 24
      {8, "pyrimidine analog intrathecal overdose", 2, 2},  // 38, the longest
      {19, "podophyllin injection", 2, 1},                  // 21
  };
  for (const Case& c : cases) {
    testing::MenuScreen s;
    const int length = static_cast<int>(c.title.size());
    const int left = 37 - length / 2, right = 42 + length / 2;
    s.p.Then([&] {
      const int width = right - left + 1;
      EXPECT_EQ(s.p.Text(6, left, width), "╔" + Repeat("═", width - 2) + "╗") << c.title;
      EXPECT_EQ(s.p.Text(7, left, width), "║" + std::string(static_cast<std::size_t>(c.leftBlanks), ' ') + c.title +
                                              std::string(static_cast<std::size_t>(c.rightBlanks), ' ') + "║")
          << c.title;
      EXPECT_EQ(s.p.Text(8, left, width), "╚" + Repeat("═", width - 2) + "╝") << c.title;
      // Background on both sides shows that the box is no wider than worked out.
      EXPECT_EQ(s.p.Text(7, left - 1, 1) + s.p.Text(7, right + 1, 1), "▒▒") << c.title;
    });
    s.p.Key(keys::kEsc);
    RunTopicMenu(s, c.incident, 0);
  }
}

TEST(TopicMenu, TheArrowsWrapAndTheStartLineIsHighlighted) {
  struct Case {
    int topicPos;
    std::vector<KeyStroke> strokes;
    int topic;
  };
  // Six lines, so six Downs come full circle. The start position 9 is past the last line and is
  // held to it, topic 6.
  const Case cases[] = {
      {0, {keys::kUp}, 6},
      {5, {keys::kDown}, 1},
      {3, {}, 4},
      {0, {keys::kDown, keys::kDown}, 3},
      {2, {keys::kUp, keys::kUp, keys::kUp}, 6},
      {0, std::vector<KeyStroke>(6, keys::kDown), 1},
      {9, {}, 6},
  };
  for (const Case& c : cases) {
    testing::MenuScreen s;
    for (KeyStroke k : c.strokes) s.p.Key(k);
    int seen = 0;
    s.p.Then([&] { seen = HighlightedTopic(s.p); });
    s.p.Key(keys::kEnter);
    Result r = RunTopicMenu(s, 6, c.topicPos);
    EXPECT_EQ(seen, c.topic) << "from " << c.topicPos << " with " << c.strokes.size() << " keys";
    EXPECT_EQ(r.topic, c.topic);
  }
}

TEST(TopicMenu, EnterMovesTheTitleBoxToTheTopRight) {
  struct Case {
    int incident;
    std::string title;
  };
  for (const Case& c : {Case{8, "pyrimidine analog intrathecal overdose"}, Case{15, "cyclosporin:  all incidents"}}) {
    testing::MenuScreen s;
    const ScreenCells background = s.p.Cells();
    // Four Downs from the first line reach the fifth topic. The box checked afterwards belongs to
    // the Result, since Run has already returned.
    s.p.Keys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
    Result r = RunTopicMenu(s, c.incident, 0);
    EXPECT_EQ(r.topic, 5);
    const int right = 41 + static_cast<int>(c.title.size());
    const int width = right - 37 + 1;
    EXPECT_EQ(s.p.Rows(1, 3, 37, width),
              "╔" + Repeat("═", width - 2) + "╗\n║  " + c.title + " ║\n╚" + Repeat("═", width - 2) + "╝");
    EXPECT_EQ(s.p.Attrs(2, 40, static_cast<int>(c.title.size())), std::string(c.title.size(), '#'));
    if (c.incident == 8) {
      EXPECT_EQ(right, 79) << "the longest title reaches the last column";
    }
    EXPECT_TRUE(r.titleBox.IsOpen());
    EXPECT_EQ(s.ui.windows.windowDepth(), 2) << "only the title box stays";
    // The box takes rows 1 to 3 and row 0 is the running status line, so the comparison starts at
    // row 4.
    EXPECT_TRUE(std::equal(s.p.Cells().begin() + 4 * kCols, s.p.Cells().end(), background.begin() + 4 * kCols))
        << "rows 4 to 24 show the background again";
    r.titleBox.Remove();
    EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), background));
  }
}

TEST(TopicMenu, EscChoosesNoTopicWithTheCentredTitleBoxStillOpen) {
  testing::MenuScreen s;
  const ScreenCells background = s.p.Cells();
  s.p.Keys({keys::kDown, keys::kEsc});
  Result r = RunTopicMenu(s, 10, 2);
  EXPECT_EQ(r.topic, 0);
  EXPECT_TRUE(r.titleBox.IsOpen());
  EXPECT_EQ(s.ui.windows.windowDepth(), 2);
  // The title has 35 characters, so the box spans columns 20 to 59 and is still where the menu
  // showed it.
  EXPECT_EQ(s.p.Text(7, 20, 40), "║  anthracycline intrathecal injection ║");
  // Starts at row 9, just below the centred box, which ends on row 8.
  EXPECT_TRUE(std::equal(s.p.Cells().begin() + 9 * kCols, s.p.Cells().end(), background.begin() + 9 * kCols))
      << "the help box and the topics are gone";
  r.titleBox.Remove();
  EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), background));
}

TEST(TopicMenu, TheTitleBoxGoesWithTheChoice) {
  testing::MenuScreen s;
  const ScreenCells background = s.p.Cells();
  s.p.Key(keys::kEnter);
  { Result r = RunTopicMenu(s, 4, 0); }
  // The Result died with its block, and its title box with it, so nothing but the background
  // window is left.
  EXPECT_EQ(s.ui.windows.windowDepth(), 1);
  EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), background));
}

TEST(TopicMenu, OtherKeysChangeNothing) {
  testing::MenuScreen s;
  ScreenCells shown{};
  s.p.Key(keys::kDown);
  s.p.Then([&] { shown = s.p.Cells(); });
  // '0' and '7' lie directly outside the digits that choose a topic. The Enter that follows must
  // still give topic 2, where the Down before them put the highlight.
  for (KeyStroke k : {keys::kLeft, keys::kRight, keys::Char('0'), keys::Char('7'), keys::Char('?'), keys::F(10)}) {
    s.p.Key(k);
    s.p.Then([&] { EXPECT_TRUE(s.p.Cells() == shown) << int{k.ch} << "/" << int{k.scan}; });
  }
  s.p.Key(keys::kEnter);
  Result r = RunTopicMenu(s, 2, 0);
  EXPECT_EQ(r.topic, 2);
}

}  // namespace
}  // namespace misadose

namespace misadose {
namespace {

TEST(TopicMenuNewKeys, PagingKeysTheWheelAClickAndFind) {
  struct Case {
    std::vector<Input> inputs;
    int topic;  // chosen with the Enter that follows (or the click)
  };
  using A = MouseEvent::Action;
  // Every case starts on the second topic, so 2 is the answer when an input is ignored. The click
  // on row 15 is on topic 5 and needs no Enter; row 17 is the bottom edge.
  const Case cases[] = {
      {{keys::kPgDn, keys::kEnter}, 6},
      {{keys::kEnd, keys::kPgDn, keys::kEnter}, 6},
      {{keys::kEnd, keys::kHome, keys::kEnter}, 1},
      {{keys::kPgUp, keys::kEnter}, 1},
      {{MouseEvent{A::kWheelDown, 12, 30}, keys::kEnter}, 3},
      {{MouseEvent{A::kWheelDown, 2, 30}, keys::kEnter}, 2},  // off the menu: nothing
      {{MouseEvent{A::kClick, 15, 50}}, 5},
      {{MouseEvent{A::kClick, 17, 50}, keys::kEnter}, 2},  // on the frame: nothing
  };
  for (const Case& c : cases) {
    testing::MenuScreen s;
    for (const Input& in : c.inputs) {
      if (in.mouse) {
        s.p.Mouse(*in.mouse);
      } else {
        s.p.Key(in.key);
      }
    }
    Result r = RunTopicMenu(s, 4, 1);
    EXPECT_EQ(r.topic, c.topic) << c.inputs.size() << " inputs";
  }
  for (KeyStroke k : {keys::Char('/'), keys::F(3)}) {
    testing::MenuScreen s;
    const ScreenCells background = s.p.Cells();
    s.p.Keys({keys::kDown, k});
    TopicMenu menu(4, 2);
    const TopicMenuOutcome o = menu.Run(s.ui);
    EXPECT_TRUE(std::holds_alternative<FindAsked>(o));
    EXPECT_FALSE(std::holds_alternative<TopicChosen>(o));
    EXPECT_EQ(menu.Line(), 3);
    EXPECT_EQ(s.ui.windows.windowDepth(), 1) << "Find shows over the background alone: no title box";
    EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), background));
  }
}

// The menu keeps its highlight from one showing to the next: after a topic
// it shows again on the topic chosen, after Find where Find was asked for.
TEST(TopicMenuNewKeys, TheMenuShowsAgainWhereItWasLeft) {
  testing::MenuScreen s;
  TopicMenu menu(4);
  // A digit chooses without Enter and moves the highlight too, so the next showing starts on the
  // fourth topic. The block around the first run ends the outcome, and with it the title box,
  // before the menu shows again.
  s.p.Key(keys::Char('4'));
  {
    TopicMenuOutcome o = menu.Run(s.ui);
    ASSERT_TRUE(std::holds_alternative<TopicChosen>(o));
    EXPECT_EQ(std::get<TopicChosen>(o).topic, Topic::kManagement);
  }
  int seen = 0;
  s.p.Then([&] { seen = HighlightedTopic(s.p); });
  // Up goes from the fourth topic to the third, and the letter then ends the run. It has to arrive
  // in the request as typed, a capital.
  s.p.Keys({keys::kUp, keys::Char('Q')});
  const TopicMenuOutcome find = menu.Run(s.ui);
  ASSERT_TRUE(std::holds_alternative<FindAsked>(find));
  EXPECT_EQ(std::get<FindAsked>(find).typed, 'Q');
  EXPECT_EQ(seen, 4) << "on the topic just left";
  s.p.Then([&] { seen = HighlightedTopic(s.p); });
  // Enter with no move before it, so the topic returned is the one the request for Find left
  // highlighted.
  s.p.Key(keys::kEnter);
  TopicMenuOutcome again = menu.Run(s.ui);
  EXPECT_EQ(seen, 3);
  ASSERT_TRUE(std::holds_alternative<TopicChosen>(again));
  EXPECT_EQ(std::get<TopicChosen>(again).topic, Topic::kInterventions);
  EXPECT_EQ(menu.Incident(), 4);
}

}  // namespace
}  // namespace misadose
