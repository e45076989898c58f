#include "navigation/topic_menu.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "navigation/catalogue.h"
#include "text/fields.h"

namespace misadose {

namespace {

// Screen row of topic 1 in the topic window.
constexpr u16 kFirstTopicRow = 11;
constexpr u16 kLastTopicRow = kFirstTopicRow + kTopicCount - 1;

constexpr std::array<std::string_view, kTopicCount> kTopicTexts = {
    "Case characteristics",   "Reported toxicities and complications",
    "Reported interventions", "Suggested management",
    "Case references",        "Nonenglish references",
};

// Writes the topic of a screen row in the topic window.
void PutTopic(Ui& ui, u16 row, std::uint8_t attr) {
  if (row < kFirstTopicRow || row > kLastTopicRow) return;
  ui.screen.PutString(kTopicTexts[row - kFirstTopicRow], static_cast<u16>(row - kFirstTopicRow), 1, attr);
}

}  // namespace

void TopicMenu(Ui& ui, u16 classRow, u16 kindRow, u16& topicPos, u16& topic, u16& incident, Window& titleWindow) {
  Window helpBox = ui.windows.OpenWindow(20, 17, 22, 62, true, "");
  ui.screen.PutString("The cursor keys scroll. [Enter] selection.", 0, 1, kAttrBright);

  Chars<80> title{};
  IncidentTitle(classRow, kindRow, title, incident);
  const u16 length = static_cast<u16>(Length(title));
  titleWindow =
      ui.windows.OpenWindow(6, static_cast<u16>(37 - length / 2), 8, static_cast<u16>(42 + length / 2), true, "");
  ui.screen.PutString(title, 0, 2, kAttrBright);

  Window topicWindow = ui.windows.OpenWindow(10, 20, 17, 60, true, "ESC returns");
  for (u16 row = kFirstTopicRow; row <= kLastTopicRow; ++row) PutTopic(ui, row, kAttrNormal);
  // A position beyond the list would leave the cursor on the last line and
  // the highlight nowhere; it is held to the list.
  const u16 start = std::min<u16>(topicPos, kTopicCount - 1);
  ui.screen.SetWindowCursor(start, 0);
  PutTopic(ui, static_cast<u16>(kFirstTopicRow + start), kAttrSelected);

  for (;;) {
    do {
      ui.status.ShowStatusLine();
    } while (!ui.keyboard.KeyPressed());
    const std::uint8_t key = ui.keyboard.ReadKey();
    u16 row = 0, col = 0;
    ui.screen.GetCursor(row, col);
    if (key == KeyUp || key == KeyDown) PutTopic(ui, row, kAttrNormal);
    switch (key) {
      case KeyUp:
        row = row == kFirstTopicRow ? kLastTopicRow : static_cast<u16>(row - 1);
        break;
      case KeyDown:
        row = row == kLastTopicRow ? kFirstTopicRow : static_cast<u16>(row + 1);
        break;
      case KeyEnter:
        ui.windows.RemoveWindow(helpBox);
        ui.windows.RemoveWindow(topicWindow);
        ui.windows.RemoveWindow(titleWindow);
        titleWindow = ui.windows.OpenWindow(1, 37, 3, static_cast<u16>(41 + length), true, "");
        ui.screen.PutString(title, 0, 2, kAttrBright);
        topic = static_cast<u16>(row - kFirstTopicRow + 1);
        topicPos = static_cast<u16>(row - kFirstTopicRow);
        return;
      case KeyEsc:
        ui.windows.RemoveWindow(helpBox);
        ui.windows.RemoveWindow(topicWindow);
        topic = kTopicEsc;
        return;
      default:
        break;
    }
    ui.screen.SetCursor(row, col);
    PutTopic(ui, row, kAttrSelected);
  }
}

}  // namespace misadose
