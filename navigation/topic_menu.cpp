/*
 * Shows the topics of one incident and turns the key or click that ends the menu into an outcome.
 * Run opens its windows, lets a modal loop move the highlight and note a topic or a request for
 * Find, and builds the outcome after the loop. The windows are scoped and close when Run returns;
 * a title box alone lives on, owned by the outcome.
 */
#include "navigation/topic_menu.h"

#include <array>
#include <string_view>
#include <utility>

#include "console/modal.h"
#include "navigation/find_keys.h"
#include "records/topic_table.h"
#include "text/fields.h"

namespace misadose {

namespace {

constexpr Rect kHelpBox{20, 17, 22, 62};
// One row for each topic of the table between the frame's edges.
constexpr Rect kTopicWindow{10, 20, 10 + kTopicCount + 1, 60};
// With six topics the window ends on row 17, three rows above the help box. Adding topics moves
// the bottom down, and this stops the build before they overlap.
static_assert(kTopicWindow.bottom < kHelpBox.top, "the topics stay clear of the help box");
constexpr int kTopicCol = 1;
constexpr int kTitleCol = 2;

// The title box, centred above the topics while the menu shows, and at
// the top right beside the title bar while a topic runs.
constexpr Rect CentredTitleBox(int length) { return Rect{6, 37 - length / 2, 8, 42 + length / 2}; }
// Length + 5 columns: two edges, two blanks before the title and one after. The longest title, 38
// characters, ends at column 79, the last one.
constexpr Rect TopRightTitleBox(int length) { return Rect{1, 37, 3, 41 + length}; }
static_assert(TopRightTitleBox(kLongestIncidentTitle).right < kCols);

constexpr std::array<std::string_view, 8> kHelp = {
    "Up, Down     move the highlight",
    "PgUp, Home   the first topic; PgDn, End the last",
    "The wheel    moves as Up and Down do",
    "Enter        the topic (or a click on it)",
    "1 to 6       the topic of that number",
    "/ or F3      Find a drug, a class, a kind or any word",
    "A letter     Find, with that letter typed",
    "ESC          back to the main menu",
};

// Trimmed because both title boxes take their width from the length of this text.
Chars<80> Title(int incident) {
  Chars<80> title{};
  Assign(title, IncidentTitle(incident));
  TrimRight(title);
  return title;
}

// Row and column count from inside the frame, and no window is named, so the topics window must be
// the one being written to.
void PutTopic(Ui& ui, int i, std::uint8_t attr) {
  ui.screen.PutString(TopicTable()[static_cast<std::size_t>(i)].menuName, i, kTopicCol, attr);
}

}  // namespace

TopicMenuOutcome TopicMenu::Run(Ui& ui) {
  ScopedWindow hint = FindHintLine(ui);
  ScopedWindow helpBox(ui.windows, kHelpBox, true);
  ui.screen.PutString("The cursor keys scroll. [Enter] selection.", 0, 1, kAttrBright);

  const Chars<80> title = Title(incident_);
  const int length = static_cast<int>(Length(title));
  ScopedWindow titleBox(ui.windows, CentredTitleBox(length), true);
  ui.screen.PutString(title, 0, kTitleCol, kAttrBright);

  ScopedWindow topics(ui.windows, kTopicWindow, true, "ESC returns");
  for (int i = 0; i < kTopicCount; ++i) PutTopic(ui, i, kAttrNormal);
  PutTopic(ui, pick_.Selected(), kAttrSelected);

  std::optional<Topic> chosen;
  std::optional<FindAsked> find;
  // The lines that take clicks, rows 11 to 16 without the frame; the whole window is passed beside
  // it.
  const Rect topicLines{kTopicWindow.top + 1, kTopicWindow.left + 1, kTopicWindow.top + kTopicCount,
                        kTopicWindow.right - 1};
  RunModal(
      ui,
      [&](const Input& in) {
        const std::optional<KeyStroke> input =
            MenuInput(pick_, in, kTopicWindow, topicLines, [&](int i, std::uint8_t attr) { PutTopic(ui, i, attr); });
        if (!input) return Step::kStay;
        const KeyStroke key = *input;
        if (AsksForFind(key) || TypedLetter(key)) {
          find = FindAsked{TypedLetter(key)};
          return Step::kDone;
        }
        // '4' gives index 3, while '0' and '7' fall outside and are ignored.
        if (key.ch >= '1' && key.ch < '1' + kTopicCount) {
          // The topic of that number, as the highlight moved to it and Enter.
          const int from = pick_.Selected();
          pick_.Select(key.ch - '1');
          // Plain first, then selected: when the digit names the line already highlighted, the
          // second call must win.
          PutTopic(ui, from, kAttrNormal);
          PutTopic(ui, pick_.Selected(), kAttrSelected);
          chosen = TopicTable()[static_cast<std::size_t>(pick_.Selected())].id;
          return Step::kDone;
        }
        switch (key.Code()) {
          case KeyEnter:
            chosen = TopicTable()[static_cast<std::size_t>(pick_.Selected())].id;
            return Step::kDone;
          // Leaves both chosen and find empty, which leads to the last return.
          case KeyEsc:
            return Step::kDone;
          default:
            return Step::kStay;
        }
      },
      kHelp);
  if (chosen) {
    // The centred title goes before TopicTitleBox opens its successor, so the two never show
    // together.
    helpBox.Remove();
    topics.Remove();
    titleBox.Remove();
    return TopicChosen{*chosen, TopicTitleBox(ui, incident_)};
  }
  if (find) {
    titleBox.Remove();
    return *find;
  }
  // Moving hands the open box to the caller; otherwise it would close here with the other windows.
  return TopicMenuBack{std::move(titleBox)};
}

ScopedWindow TopicTitleBox(Ui& ui, int incident) {
  const Chars<80> title = Title(incident);
  ScopedWindow box(ui.windows, TopRightTitleBox(static_cast<int>(Length(title))), true);
  ui.screen.PutString(title, 0, kTitleCol, kAttrBright);
  return box;
}

}  // namespace misadose
