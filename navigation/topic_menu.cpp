#include "navigation/topic_menu.h"

#include "console/modal.h"
#include "console/pick_list.h"
#include "text/fields.h"

namespace misadose {

namespace {

constexpr Rect kHelpBox{20, 17, 22, 62};
constexpr Rect kTopicWindow{10, 20, 17, 60};
constexpr int kTopicCol = 1;
constexpr int kTitleCol = 2;

// The title box, centred above the topics while the menu shows, and at
// the top right beside the title bar while a topic runs.
constexpr Rect CentredTitleBox(int length) { return Rect{6, 37 - length / 2, 8, 42 + length / 2}; }
constexpr Rect TopRightTitleBox(int length) { return Rect{1, 37, 3, 41 + length}; }
static_assert(TopRightTitleBox(kLongestIncidentTitle).right < kCols);

void PutTopic(Ui& ui, int i, std::uint8_t attr) {
  ui.screen.PutString(TopicName(static_cast<Topic>(i)), i, kTopicCol, attr);
}

}  // namespace

TopicChoice TopicMenu(Ui& ui, int incident, int startLine) {
  ScopedWindow helpBox(ui.windows, kHelpBox, true);
  ui.screen.PutString("The cursor keys scroll. [Enter] selection.", 0, 1, kAttrBright);

  Chars<80> title{};
  Assign(title, IncidentTitle(incident));
  TrimRight(title);
  const int length = static_cast<int>(Length(title));
  TopicChoice choice;
  choice.titleBox = ScopedWindow(ui.windows, CentredTitleBox(length), true);
  ui.screen.PutString(title, 0, kTitleCol, kAttrBright);

  ScopedWindow topics(ui.windows, kTopicWindow, true, "ESC returns");
  for (int i = 0; i < kTopicCount; ++i) PutTopic(ui, i, kAttrNormal);
  PickList pick(kTopicCount, startLine, PickList::Ends::kWrap);
  PutTopic(ui, pick.Selected(), kAttrSelected);

  RunModal(ui, [&](KeyStroke key) {
    const int from = pick.Selected();
    if (pick.Move(key)) {
      PutTopic(ui, from, kAttrNormal);
      PutTopic(ui, pick.Selected(), kAttrSelected);
      return Step::kStay;
    }
    switch (key.Code()) {
      case KeyEnter:
        choice.topic = static_cast<Topic>(pick.Selected());
        return Step::kDone;
      case KeyEsc:
        return Step::kDone;
      default:
        return Step::kStay;
    }
  });
  if (choice.topic) {
    helpBox.Remove();
    topics.Remove();
    choice.titleBox.Remove();
    choice.titleBox = ScopedWindow(ui.windows, TopRightTitleBox(length), true);
    ui.screen.PutString(title, 0, kTitleCol, kAttrBright);
  }
  return choice;
}

}  // namespace misadose
