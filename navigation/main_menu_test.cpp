/*
 * Drives the main menu and its submenu through a scripted HeadlessPlatform and compares the screen
 * and the outcome with tables written out here. The tests queue keys, mouse events and callbacks
 * first and call Run after that, since Run returns only once the script has led the menu to an
 * end. Callbacks fire in their turn among the keys, so they see the screen while the menu waits;
 * checks placed after Run see what is left when its windows are gone. A script therefore has to
 * end the menu, with ESC, a choice or a request for Find.
 */
#include "navigation/main_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "records/catalogue.h"
#include "tests/support/find_over.h"
#include "tests/support/menu_screen.h"
#include "text/fields.h"

namespace misadose {
namespace {

using testing::Pad;
using testing::Repeat;
using testing::TitledEdge;

// In menu order: the name at index i stands on screen row 7 + i, so a row r is looked up as r - 7.
// The names are written out instead of read from DrugClasses(), so a change in the catalogue fails
// here.
const std::vector<std::string> kClassNames = {
    "methotrexate",       "dactinomycin",   "nitrogen mustards", "platinum compounds",
    "pyrimidine analogs", "anthracyclines", "vinca alkaloids",   "purine analogs",
    "cyclosporin",        "allopurinol",    "podophyllin",
};

// Indexed by incident number. Numbers start at 1, so the empty first entry only keeps the index
// and the number equal. Titles are compared exactly, including the two blanks after
// "cyclosporin:".
const std::vector<std::string> kIncidentTitles = {
    "",
    "methotrexate intrathecal overdose",
    "methotrexate oral poisoning",
    "dactinomycin IV overdose",
    "nitrogen mustard oral overdose",
    "nitrogen mustard oral poisoning",
    "nitrogen mustard IV overdose",
    "platinum compound IV overdose",
    "pyrimidine analog intrathecal overdose",
    "pyrimidine analog IV overdose",
    "anthracycline intrathecal injection",
    "anthracycline IV overdose",
    "vinca alkaloid IV overdose",
    "vinca alkaloid intrathecal injection",
    "purine analog oral poisoning",
    "cyclosporin:  all incidents",
    "allopurinol oral poisoning",
    "podophyllin oral poisoning",
    "podophyllin systemic absorption",
    "podophyllin injection",
};

// One kind of one class as the screen shows it. Both rows are screen rows: classRow is 7 plus the
// class index, and kindRow is classRow plus the kind's place in the submenu, because the submenu
// opens level with its class line.
struct TreeRow {
  int classRow;
  int kindRow;
  std::string kind;
  std::vector<std::string> agents;
  int incident;
};

// The kinds of a class must stay in submenu order, since KindsOf takes their order from here.
// Incident numbers need not rise with the rows (nitrogen mustards give 5, 6, 4) nor differ: the
// five cyclosporin kinds all lead to 15. The blanks before "etoposide" and "teniposide" belong to
// the text and count towards the window's width.
const std::vector<TreeRow> kTree = {
    {7, 7, "intrathecal overdose", {}, 1},
    {7, 8, "oral poisoning", {}, 2},
    {8, 8, "IV overdose", {}, 3},
    {9, 9, "oral poisoning", {"chlorambucil"}, 5},
    {9, 10, "IV overdose", {"melphalan"}, 6},
    {9, 11, "oral overdose", {"chlorambucil"}, 4},
    {10, 10, "IV overdose", {"cisplatin"}, 7},
    {11, 11, "intrathecal overdose", {"cytarabine"}, 8},
    {11, 12, "IV overdose", {"5-azacytidine"}, 9},
    {12, 12, "IV overdose", {"mitoxantrone"}, 11},
    {12, 13, "intrathecal injection", {"daunorubicin", "doxorubicin"}, 10},
    {13, 13, "IV overdose", {"vincristine", "vinblastine"}, 12},
    {13, 14, "intrathecal injection", {"vincristine"}, 13},
    {14, 14, "oral poisoning", {"6-mercaptopurine"}, 14},
    {15, 15, "oral poisoning", {"adjunct"}, 15},
    {15, 16, "oral overdose", {"adjunct"}, 15},
    {15, 17, "IV poisoning", {"adjunct"}, 15},
    {15, 18, "IM overdose", {"adjunct"}, 15},
    {15, 19, "IM poisoning", {"adjunct"}, 15},
    {16, 16, "oral poisoning", {"adjunct"}, 16},
    {17, 17, "oral poisoning", {"prototype for:", "  etoposide", "  teniposide"}, 17},
    {17, 18, "systemic absorption", {"prototype for:", "  etoposide", "  teniposide"}, 18},
    {17, 19, "injection", {"prototype for:", "  etoposide", "  teniposide"}, 19},
};

// The kinds the tree lists for a class row, in order.
std::vector<std::string> KindsOf(int classRow) {
  std::vector<std::string> kinds;
  for (const TreeRow& t : kTree) {
    if (t.classRow == classRow) kinds.push_back(t.kind);
  }
  return kinds;
}

// Gives the text width from which the expected window edges are worked out, for kinds and agents
// alike; 0 for an empty list.
std::size_t Longest(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const std::string& s : texts) n = std::max(n, s.size());
  return n;
}

// Attributes of a list line: the selection bar over the text only.
std::string Highlight(std::size_t before, std::size_t text, std::size_t after) {
  // In the strings Attrs returns, '.' is the normal attribute, 'R' the selection bar and '#'
  // bright text. Highlight(3, 12, 9) is the line of "methotrexate": the frame and two blanks,
  // twelve selected letters, then eight blanks and the frame, 24 columns in all.
  return std::string(before, '.') + std::string(text, 'R') + std::string(after, '.');
}

// The highlighted class line, checked over the whole menu column: 0 if
// none is highlighted, or more than one, or a line shows anything else.
int HighlightedClassRow(const HeadlessPlatform& p) {
  // 0 can stand for failure because the class lines occupy rows 7 to 17.
  int found = 0;
  for (int r = 7; r <= 17; ++r) {
    const std::string& name = kClassNames[static_cast<std::size_t>(r - 7)];
    const std::string attrs = p.Attrs(r, 0, 24);
    // The three counts add up to the menu's 24 columns, 3 + size + (21 - size). The subtraction is
    // unsigned, so a name may not be longer than 21 characters; the longest here has 18.
    if (attrs == Highlight(3, name.size(), 21 - name.size())) {
      if (found != 0) return 0;
      found = r;
    } else if (attrs != std::string(24, '.')) {
      return 0;
    }
  }
  // Still 0 if every line was plain.
  return found;
}

// What the menu chose, as the screen rows of the class line and the kind.
struct Outcome {
  bool chosen = false;
  int classRow = 0;
  int kindRow = 0;
  int incident = 0;
};

// Runs a fresh menu from line startPos on the script already queued. ESC and a request for Find
// both come back as an Outcome with chosen false and zero rows, so tests that must tell them apart
// look at the variant themselves.
Outcome RunMainMenu(testing::MenuScreen& s, int startPos) {
  Outcome o;
  const MainMenuOutcome r = MainMenu(startPos).Run(s.ui);
  if (const IncidentChoice* c = std::get_if<IncidentChoice>(&r)) {
    // Turns indexes back into the screen rows kTree uses: class 10 with offer 2 gives class row 17
    // and kind row 19.
    o = Outcome{true, 7 + c->drugClass, 7 + c->drugClass + c->offer, c->Incident()};
  }
  return o;
}

TEST(MainMenu, TheMenuHelpAndExitBoxesWithTheStartLineHighlighted) {
  testing::MenuScreen s;
  HeadlessPlatform& p = s.p;
  // These checks have to run from the script: once Run returns, the windows they look at have been
  // removed.
  p.Then([&] {
    std::string picture = TitledEdge("Main Menu", 22);
    // One frame character, two blanks, 20 columns of name and the other frame character make the
    // 24 columns read above the boxes.
    for (const std::string& name : kClassNames) picture += "\n║  " + Pad(name, 20) + "║";
    picture += "\n╚" + Repeat("═", 22) + "╝";
    EXPECT_EQ(p.Rows(6, 18, 0, 24), picture);
    EXPECT_EQ(p.Rows(21, 23, 17, 46),
              "╔" + Repeat("═", 44) + "╗\n║ The cursor keys scroll. [Enter] selection. ║\n╚" + Repeat("═", 44) + "╝");
    EXPECT_EQ(p.Attrs(22, 19, 42), std::string(42, '#'));
    EXPECT_EQ(p.Text(22, 0, 16), "║  ESC exits.  ║");
    EXPECT_EQ(p.Attrs(22, 3, 10), std::string(10, '#'));
    // Column 16 is the first one right of the exit box, where the background shows through.
    EXPECT_EQ(p.Text(22, 16, 1), "▒");
    EXPECT_EQ(p.Attrs(7, 0, 24), Highlight(3, 12, 9)) << "only the text of the line";
    EXPECT_EQ(HighlightedClassRow(p), 7);
    // The background counts as one, so four opened windows give 5.
    EXPECT_EQ(s.ui.windows.windowDepth(), 5) << "the boxes, the menu and the hint line";
    EXPECT_EQ(p.Text(24, 0, 40), "  F1 keys   / or type a name to find    ");
    // Compared with its own first cell, since the test does not fix which character stands for
    // dim; the next check only rules out the one for bright.
    EXPECT_EQ(p.Attrs(24, 2, 34), std::string(34, p.Attrs(24, 2, 1)[0])) << "one attribute";
    EXPECT_NE(p.Attrs(24, 2, 1), p.Attrs(22, 3, 1)) << "dim, not bright";
    EXPECT_EQ(p.Text(0, 24, 13), "March 7, 1995") << "the status line runs while the menu waits";
  });
  p.Key(keys::kEsc);
  RunMainMenu(s, 0);
}

TEST(MainMenu, TheArrowsMoveTheHighlightAndWrapAtBothEnds) {
  struct Case {
    int startPos;
    std::vector<KeyStroke> strokes;
    int row;
  };
  const Case cases[] = {
      {0, {keys::kUp}, 17},
      {10, {keys::kDown}, 7},
      {0, {keys::kDown}, 8},
      {5, {keys::kUp}, 11},
      {0, {keys::kUp, keys::kUp}, 16},
      {10, {keys::kDown, keys::kDown}, 8},
      {3, {}, 10},
      {6, {keys::kDown, keys::kUp, keys::kUp}, 12},
      {0, std::vector<KeyStroke>(11, keys::kDown), 7},
  };
  for (const Case& c : cases) {
    testing::MenuScreen s;
    for (KeyStroke k : c.strokes) s.p.Key(k);
    // Filled by the callback during RunMainMenu, so it can be compared only after that call. Its
    // start value 0 also fails the comparison if the callback never runs.
    int seenRow = 0;
    s.p.Then([&] { seenRow = HighlightedClassRow(s.p); });
    s.p.Key(keys::kEsc);
    RunMainMenu(s, c.startPos);
    EXPECT_EQ(seenRow, c.row) << "start " << c.startPos << ", " << c.strokes.size() << " keys";
  }
}

TEST(MainMenu, EscChoosesNothingWithEverythingRemoved) {
  testing::MenuScreen s;
  // Taken before any window opens. The comparison at the end leaves out the status line, which the
  // menu keeps running while it waits.
  const ScreenCells before = s.p.Cells();
  s.p.Keys({keys::kDown, keys::kDown, keys::kEsc});
  Outcome o = RunMainMenu(s, 4);
  EXPECT_FALSE(o.chosen);
  EXPECT_EQ(s.ui.windows.windowDepth(), 1);
  EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), before)) << "the background shows again";
}

TEST(MainMenu, OtherKeysChangeNothing) {
  const std::vector<KeyStroke> ignored = {keys::kLeft,     keys::kRight,    keys::Char('a'),  keys::Char('Z'),
                                          keys::F(2),      keys::Char(' '), keys::Char('\t'), keys::kCtrl2,
                                          keys::Char('?'), keys::F(10)};
  // In the main menu, in a submenu whose agents are rebuilt on every key
  // (nitrogen mustards) and in one that keeps its agents (podophyllin).
  struct Where {
    int startPos;
    std::vector<KeyStroke> into;
  };
  for (const Where& w : {Where{4, {}}, Where{2, {keys::kEnter, keys::kDown}}, Where{10, {keys::kEnter, keys::kDown}}}) {
    testing::MenuScreen s;
    for (KeyStroke k : w.into) s.p.Key(k);
    // Recorded when the script reaches the place under test, then held against the screen after
    // each ignored key. The number of windows is compared too, as a window left open behind
    // another might not show in the cells.
    ScreenCells before{};
    std::vector<WindowOutline> windowsBefore;
    s.p.Then([&] {
      before = s.p.Cells();
      windowsBefore = s.ui.windows.Outlines();
    });
    // The test against 'A' skips 'a' and 'Z' but keeps '?', blank and tab, whose codes are lower.
    // In a submenu letters do nothing, so there they are all tried.
    for (KeyStroke k : ignored) {
      // A letter in the main menu itself opens Find.
      if (w.into.empty() && k.ch >= 'A') continue;
      s.p.Key(k);
      s.p.Then([&] {
        EXPECT_TRUE(s.p.Cells() == before) << "start " << w.startPos << ", key " << int{k.ch} << "/" << int{k.scan};
        EXPECT_EQ(s.ui.windows.Outlines().size(), windowsBefore.size()) << "start " << w.startPos;
      });
    }
    // From a submenu the first ESC only leads back to the main menu and a second one ends it.
    s.p.Key(keys::kEsc, static_cast<int>(w.into.empty() ? 1 : 2));
    Outcome o = RunMainMenu(s, w.startPos);
    EXPECT_FALSE(o.chosen);
    EXPECT_TRUE(s.p.ScriptEmpty());
  }
}

// Every line of the menu tree: the submenu's window and its kinds, the
// agents beside the highlighted kind, and what the choice becomes.
TEST(MainMenu, EveryIncidentOfTheMenuTree) {
  // Each row gets a new screen and a whole run of the menu, so nothing carries over from one kind
  // to the next.
  for (const TreeRow& t : kTree) {
    SCOPED_TRACE(kClassNames[static_cast<std::size_t>(t.classRow - 7)] + " / " + t.kind);
    testing::MenuScreen s;
    HeadlessPlatform& p = s.p;
    const ScreenCells background = p.Cells();
    const std::vector<std::string> kinds = KindsOf(t.classRow);
    const int n = static_cast<int>(kinds.size());
    const int maxLen = static_cast<int>(Longest(kinds));
    const int c = t.classRow;
    // The right edge of the kind window, which starts at column 25. For nitrogen mustards the
    // longest kind, "oral poisoning", has 14 letters, so the window spans columns 25 to 42.
    const int right = 28 + maxLen;

    p.Key(keys::kEnter);
    // The submenu opens on its first kind, so the distance between the two rows is the number of
    // Downs needed.
    p.Key(keys::kDown, t.kindRow - t.classRow);
    p.Then([&] {
      // The kind window, level with the class line.
      EXPECT_EQ(p.Text(c - 1, 25, right - 25 + 1), TitledEdge("Incident", right - 26));
      for (int j = 0; j < n; ++j) {
        const std::string& kind = kinds[static_cast<std::size_t>(j)];
        // The width follows the longest kind of the class, not the highlighted one: shorter kinds
        // are padded to it, with one blank before and one after.
        EXPECT_EQ(p.Text(c + j, 25, right - 25 + 1), "║ " + Pad(kind, static_cast<std::size_t>(maxLen + 1)) + "║");
        const bool chosen = c + j == t.kindRow;
        // Read inside the frame only. The bar covers the letters of the highlighted kind, and the
        // padding keeps the normal attribute.
        EXPECT_EQ(p.Attrs(c + j, 26, maxLen + 2),
                  chosen ? Highlight(1, kind.size(), static_cast<std::size_t>(maxLen + 1) - kind.size())
                         : std::string(static_cast<std::size_t>(maxLen + 2), '.'))
            << "kind row " << c + j;
      }
      EXPECT_EQ(p.Text(c + n, 25, right - 25 + 1), "╚" + Repeat("═", right - 26) + "╝");
      // This box covers the main menu's "ESC exits." box, as ESC now leads back instead of ending
      // the menu.
      EXPECT_EQ(p.Text(22, 0, 16), "║ ESC returns. ║");
      EXPECT_EQ(p.Attrs(22, 2, 12), std::string(12, '#'));
      const std::string& name = kClassNames[static_cast<std::size_t>(t.classRow - 7)];
      EXPECT_EQ(p.Attrs(c, 3, static_cast<int>(name.size())), std::string(name.size(), 'R'))
          << "the class line stays highlighted";
      EXPECT_EQ(p.Text(c, right + 1, 1), "▒");

      // One column of background separates the two windows, so the agents start two columns right
      // of the kind window's edge: column 44 when that edge is 42.
      const int left = 30 + maxLen;
      if (t.agents.empty()) {
        for (int r = c - 1; r <= c + n; ++r) {
          for (int col = right + 1; col < kCols; ++col) {
            // The saved cells lie row after row, hence the index r * kCols + col.
            EXPECT_TRUE(p.At(r, col) == background[static_cast<std::size_t>(r * kCols + col)])
                << "no agents window: row " << r << ", column " << col;
          }
        }
        // Leaves the callback only. The Enter below and the checks after the run still apply to
        // kinds without agents.
        return;
      }
      const int count = static_cast<int>(t.agents.size());
      // Computed like the kind window's edge: "chlorambucil" has 12 letters, so a window starting
      // at column 44 ends at 59 and is 16 columns wide.
      const int agentsRight = left + static_cast<int>(Longest(t.agents)) + 3;
      const int width = agentsRight - left + 1;
      EXPECT_EQ(p.Text(c - 1, left, width), "╔" + Repeat("═", width - 2) + "╗");
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(p.Text(c + i, left, width),
                  "║ " + Pad(t.agents[static_cast<std::size_t>(i)], static_cast<std::size_t>(width - 3)) + "║");
        EXPECT_EQ(p.Attrs(c + i, left, width), std::string(static_cast<std::size_t>(width), '.'));
      }
      EXPECT_EQ(p.Text(c + count, left, width), "╚" + Repeat("═", width - 2) + "╝");
      // Both windows start on row c - 1, so the longer list decides the bottom row. Cyclosporin
      // (15 + 5) and podophyllin (17 + 3) reach 20 exactly; the boxes below begin on row 21.
      EXPECT_LE(c + std::max(count, n), 20) << "every window ends above the help boxes";
      EXPECT_LT(agentsRight, kCols);
    });
    p.Key(keys::kEnter);
    Outcome o = RunMainMenu(s, static_cast<int>(t.classRow - 7));
    EXPECT_TRUE(p.ScriptEmpty());
    EXPECT_TRUE(o.chosen);
    EXPECT_EQ(o.classRow, t.classRow);
    // Needed besides the incident number, which is the same for all the cyclosporin kinds and
    // could not show that the wrong one was chosen.
    EXPECT_EQ(o.kindRow, t.kindRow);
    EXPECT_EQ(s.ui.windows.windowDepth(), 1) << "every window of the menus is gone";
    EXPECT_TRUE(testing::SameBelowStatusLine(p.Cells(), background)) << "the background shows again";
    EXPECT_EQ(o.incident, t.incident);
    EXPECT_EQ(IncidentTitle(o.incident), kIncidentTitles[static_cast<std::size_t>(t.incident)]);
  }
}

TEST(MainMenu, ASingleKindIsChosenWithEnterAndTheArrowsDoNothing) {
  // These are the classes with a single row in kTree.
  for (int classRow : {8, 10, 14, 16}) {
    testing::MenuScreen s;
    ScreenCells shown{};
    s.p.Key(keys::kEnter);
    s.p.Then([&] {
      shown = s.p.Cells();
      // The bottom edge directly under the class row proves that there is no second kind.
      EXPECT_EQ(s.p.Text(classRow + 1, 25, 1), "╚") << "a one-line window, class row " << classRow;
    });
    s.p.Keys({keys::kUp, keys::kDown, keys::kDown, keys::kUp, keys::kUp});
    s.p.Then([&] { EXPECT_TRUE(s.p.Cells() == shown) << "class row " << classRow; });
    s.p.Key(keys::kEnter);
    Outcome o = RunMainMenu(s, static_cast<int>(classRow - 7));
    EXPECT_TRUE(o.chosen);
    EXPECT_EQ(o.classRow, classRow);
    EXPECT_EQ(o.kindRow, classRow);
  }
}

TEST(MainMenu, EscInTheSubmenuGoesBackToTheSameClassLine) {
  testing::MenuScreen s;
  ScreenCells menuShown{};
  s.p.Key(keys::kDown);
  s.p.Then([&] { menuShown = s.p.Cells(); });
  // The Down here moves the submenu's highlight and must leave the class line where it was.
  s.p.Keys({keys::kEnter, keys::kDown, keys::kEsc});
  s.p.Then([&] {
    EXPECT_TRUE(s.p.Cells() == menuShown) << "the submenu and its boxes are gone";
    EXPECT_EQ(HighlightedClassRow(s.p), 13);
    // Back to 5 means the hint line, which is removed while the submenu is open, has been opened
    // again.
    EXPECT_EQ(s.ui.windows.windowDepth(), 5);
  });
  s.p.Keys({keys::kEnter, keys::kEsc, keys::kDown});
  s.p.Then([&] { EXPECT_EQ(HighlightedClassRow(s.p), 14) << "the arrows work again after a second ESC"; });
  s.p.Key(keys::kEsc);
  Outcome o = RunMainMenu(s, 5);
  EXPECT_TRUE(s.p.ScriptEmpty());
  EXPECT_FALSE(o.chosen) << "a submenu left with ESC chooses nothing";
}

TEST(MainMenu, AStartPositionBeyondTheListIsHeldToTheLastLine) {
  testing::MenuScreen s;
  s.p.Then([&] { EXPECT_EQ(HighlightedClassRow(s.p), 17); });
  s.p.Keys({keys::kEnter, keys::kEnter});
  // Any start past the last index, 10, ends up on row 17. The two Enters then open that class and
  // take its first kind, so both rows come out as 17.
  Outcome o = RunMainMenu(s, 65529);
  EXPECT_EQ(o.classRow, 17);
  EXPECT_EQ(o.kindRow, 17);
}

}  // namespace
}  // namespace misadose

namespace misadose {
namespace {

// The paging keys and the wheel move the highlight as far as the list
// allows (the paging keys never wrap); the line a click lands on is chosen
// as the highlight and Enter would choose it.
TEST(MainMenuNewKeys, PagingKeysTheWheelAndClicks) {
  struct Case {
    int start;
    std::vector<Input> inputs;
    int row;  // the highlighted class line
  };
  using A = MouseEvent::Action;
  // Mouse events give the row, then the column. The wheel counts anywhere on the menu window,
  // frame included: (6, 0) and (18, 23) are its corners, so the two turns down in that case move
  // from row 7 to 9. A click counts only on the class lines, so one on the title edge at (6, 5)
  // changes nothing.
  const Case cases[] = {
      {0, {keys::kPgDn}, 17},
      {10, {keys::kPgDn}, 17},
      {4, {keys::kEnd}, 17},
      {4, {keys::kPgUp}, 7},
      {10, {keys::kHome}, 7},
      {0, {keys::kEnd, keys::kDown}, 7},  // Down still wraps
      {0, {MouseEvent{A::kWheelDown, 10, 5}, MouseEvent{A::kWheelDown, 6, 0}}, 9},
      {0, {MouseEvent{A::kWheelUp, 18, 23}}, 17},  // over the frame too, and as Up, wrapping
      {3, {MouseEvent{A::kWheelUp, 10, 30}, MouseEvent{A::kWheelDown, 5, 5}}, 10},  // off the menu
      {3, {MouseEvent{A::kClick, 7, 30}, MouseEvent{A::kClick, 6, 5}}, 10},         // off its lines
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
    int row = 0;
    s.p.Then([&] { row = HighlightedClassRow(s.p); });
    s.p.Key(keys::kEsc);
    RunMainMenu(s, c.start);
    EXPECT_EQ(row, c.row) << "from " << c.start << ", " << c.inputs.size() << " inputs";
  }
}

TEST(MainMenuNewKeys, AClickOnALineAndOnAKindChoosesThem) {
  testing::MenuScreen s;
  s.p.Click(12, 10);  // anthracyclines, whose kinds are IV overdose and intrathecal injection
  int kindsOpen = 0;
  s.p.Then([&] { kindsOpen = static_cast<int>(s.ui.windows.Outlines().size()); });
  s.p.Wheel(30, 30, false);  // nowhere
  // The kinds start on row 12, level with the class line, so row 13 is the second one, incident
  // 10.
  s.p.Click(13, 30);         // the second kind
  const Outcome o = RunMainMenu(s, 0);
  // The menu alone opens four windows. With the submenu up the hint is gone, but the ESC box, the
  // kinds and the agents are added, which makes six.
  EXPECT_GT(kindsOpen, 4) << "the kinds opened over the menu";
  ASSERT_TRUE(o.chosen);
  EXPECT_EQ(o.classRow, 12);
  EXPECT_EQ(o.incident, 10);
  EXPECT_EQ(s.ui.windows.windowDepth(), 1);
}

// '/' and F3 ask for Find and say where the highlight stood; the menu's
// windows are gone, as after ESC.
TEST(MainMenuNewKeys, SlashAndF3AskForFind) {
  for (KeyStroke k : {keys::Char('/'), keys::F(3)}) {
    testing::MenuScreen s;
    const ScreenCells background = s.p.Cells();
    s.p.Keys({keys::kDown, keys::kDown, k});
    // Kept as a named object so that its line can be read after Run: 3 plus two Downs is 5.
    MainMenu menu(3);
    const MainMenuOutcome r = menu.Run(s.ui);
    EXPECT_TRUE(std::holds_alternative<FindAsked>(r));
    EXPECT_FALSE(std::holds_alternative<IncidentChoice>(r));
    EXPECT_EQ(menu.Line(), 5);
    EXPECT_EQ(s.ui.windows.windowDepth(), 1);
    EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), background));
  }
  testing::MenuScreen s;
  s.p.Keys({keys::kEsc});
  const MainMenuOutcome esc = MainMenu(2).Run(s.ui);
  EXPECT_TRUE(std::holds_alternative<Back>(esc));
}

// The menu keeps its highlight from one showing to the next, and a letter
// asking for Find is handed on with the request; Highlight moves it for the
// next showing, held to the last line.
TEST(MainMenuNewKeys, TheMenuShowsAgainWhereItWasLeft) {
  testing::MenuScreen s;
  MainMenu menu;
  s.p.Keys({keys::kDown, keys::kDown, keys::Char('m')});
  const MainMenuOutcome first = menu.Run(s.ui);
  ASSERT_TRUE(std::holds_alternative<FindAsked>(first));
  EXPECT_EQ(std::get<FindAsked>(first).typed, 'm');
  int seenRow = 0;
  s.p.Then([&] { seenRow = HighlightedClassRow(s.p); });
  s.p.Keys({keys::kDown, keys::kEsc});
  EXPECT_TRUE(std::holds_alternative<Back>(menu.Run(s.ui)));
  EXPECT_EQ(seenRow, 9) << "the third line, as the first showing left it";
  EXPECT_EQ(menu.Line(), 3);
  menu.Highlight(99);
  s.p.Then([&] { seenRow = HighlightedClassRow(s.p); });
  s.p.Key(keys::kEsc);
  menu.Run(s.ui);
  EXPECT_EQ(seenRow, 17);
  EXPECT_EQ(s.ui.windows.windowDepth(), 1);
}

// Find over the "Incident" submenu: ESC there gives the submenu back and
// it goes on; a match chosen there ends the menu at once (LeftForFind),
// every window gone.
TEST(MainMenuNewKeys, FindOverTheSubmenuGivesItBackOrLeavesAtOnce) {
  for (const Ended answer : {Ended::kBack, Ended::kLeft}) {
    testing::MenuScreen s;
    const ScreenCells background = s.p.Cells();
    testing::FakeFindOver find(s.ui, s.p, answer);
    // Each stays empty unless its callback runs, which the kLeft case relies on.
    std::string submenu, after;
    s.p.Keys({keys::kDown, keys::kDown, keys::kEnter, keys::kDown});
    // Row 0 is left out, since the status line there may change between the two pictures.
    s.p.Then([&] { submenu = s.p.Rows(1, kRows - 1); });
    s.p.Key(keys::F(3));
    // Reached only if the submenu goes on after Find. With kLeft the menu ends at F3, and this
    // callback and the Enter after it stay in the script.
    s.p.Then([&] { after = s.p.Rows(1, kRows - 1); });
    s.p.Keys({keys::kEnter});
    const MainMenuOutcome r = MainMenu().Run(s.ui, &find);
    EXPECT_EQ(find.opened, 1);
    // Find must open over the submenu as it stands, with the second kind highlighted and no window
    // removed first.
    EXPECT_EQ(find.under, submenu);
    EXPECT_EQ(s.ui.windows.windowDepth(), 1);
    EXPECT_TRUE(testing::SameBelowStatusLine(s.p.Cells(), background));
    if (answer == Ended::kLeft) {
      EXPECT_TRUE(std::holds_alternative<LeftForFind>(r));
      EXPECT_TRUE(after.empty()) << "no key is waited for after the match";
    } else {
      ASSERT_TRUE(std::holds_alternative<IncidentChoice>(r)) << "Enter after ESC in Find chooses in the submenu";
      // Class 2 and offer 1 are where the keys before F3 had put the highlights, so the visit to
      // Find moved neither.
      EXPECT_EQ(std::get<IncidentChoice>(r), (IncidentChoice{2, 1}));
      EXPECT_EQ(after, submenu);
    }
  }
}

}  // namespace
}  // namespace misadose
