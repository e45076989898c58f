#include "navigation/topic_menu.h"

#include <array>
#include <string_view>

#include "console/modal.h"
#include "console/pick_list.h"
#include "navigation/find_keys.h"
#include "records/topic_table.h"
#include "text/fields.h"

namespace misadose {

namespace {

constexpr Rect kHelpBox{20, 17, 22, 62};
// One row for each topic of the table between the frame's edges.
constexpr Rect kTopicWindow{10, 20, 10 + kTopicCount + 1, 60};
static_assert(kTopicWindow.bottom < kHelpBox.top, "the topics stay clear of the help box");
constexpr int kTopicCol = 1;
constexpr int kTitleCol = 2;

// The title box, centred above the topics while the menu shows, and at
// the top right beside the title bar while a topic runs.
constexpr Rect CentredTitleBox(int length) { return Rect{6, 37 - length / 2, 8, 42 + length / 2}; }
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

Chars<80> Title(int incident) {
  Chars<80> title{};
  Assign(title, IncidentTitle(incident));
  TrimRight(title);
  return title;
}

void PutTopic(Ui& ui, int i, std::uint8_t attr) {
  ui.screen.PutString(TopicTable()[static_cast<std::size_t>(i)].menuName, i, kTopicCol, attr);
}

}  // namespace

TopicChoice TopicMenu(Ui& ui, int incident, int startLine) {
  ScopedWindow hint = FindHintLine(ui);
  ScopedWindow helpBox(ui.windows, kHelpBox, true);
  ui.screen.PutString("The cursor keys scroll. [Enter] selection.", 0, 1, kAttrBright);

  const Chars<80> title = Title(incident);
  const int length = static_cast<int>(Length(title));
  TopicChoice choice;
  choice.titleBox = ScopedWindow(ui.windows, CentredTitleBox(length), true);
  ui.screen.PutString(title, 0, kTitleCol, kAttrBright);

  ScopedWindow topics(ui.windows, kTopicWindow, true, "ESC returns");
  for (int i = 0; i < kTopicCount; ++i) PutTopic(ui, i, kAttrNormal);
  PickList pick(kTopicCount, startLine, PickList::Ends::kWrap);
  PutTopic(ui, pick.Selected(), kAttrSelected);

  const Rect topicLines{kTopicWindow.top + 1, kTopicWindow.left + 1, kTopicWindow.top + kTopicCount,
                        kTopicWindow.right - 1};
  RunModal(
      ui,
      [&](const Input& in) {
        const std::optional<KeyStroke> input =
            MenuInput(pick, in, kTopicWindow, topicLines, [&](int i, std::uint8_t attr) { PutTopic(ui, i, attr); });
        if (!input) return Step::kStay;
        const KeyStroke key = *input;
        if (AsksForFind(key) || TypedLetter(key)) {
          choice.find = true;
          choice.typed = TypedLetter(key);
          return Step::kDone;
        }
        if (key.ch >= '1' && key.ch < '1' + kTopicCount) {
          // The topic of that number, as the highlight moved to it and Enter.
          const int from = pick.Selected();
          pick.Select(key.ch - '1');
          PutTopic(ui, from, kAttrNormal);
          PutTopic(ui, pick.Selected(), kAttrSelected);
          choice.topic = static_cast<Topic>(pick.Selected());
          return Step::kDone;
        }
        switch (key.Code()) {
          case KeyEnter:
            choice.topic = TopicTable()[static_cast<std::size_t>(pick.Selected())].id;
            return Step::kDone;
          case KeyEsc:
            return Step::kDone;
          default:
            return Step::kStay;
        }
      },
      kHelp);
  choice.line = pick.Selected();
  if (choice.topic) {
    helpBox.Remove();
    topics.Remove();
    choice.titleBox.Remove();
    choice.titleBox = TopicTitleBox(ui, incident);
  } else if (choice.find) {
    choice.titleBox.Remove();
  }
  return choice;
}

ScopedWindow TopicTitleBox(Ui& ui, int incident) {
  const Chars<80> title = Title(incident);
  ScopedWindow box(ui.windows, TopRightTitleBox(static_cast<int>(Length(title))), true);
  ui.screen.PutString(title, 0, kTitleCol, kAttrBright);
  return box;
}

}  // namespace misadose
