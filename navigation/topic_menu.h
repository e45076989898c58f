// The topic menu: the incident title in a box above the six kinds of
// information held about the incident. On Enter the title box moves to the
// top right, beside the program's title bar, and stays there while the
// topic screen runs.
#pragma once

#include <cstdint>

#include "console/ui.h"

namespace misadose {

inline constexpr std::uint16_t kTopicCount = 6;
// The topic code returned after ESC.
inline constexpr std::uint16_t kTopicEsc = 27;

// classRow, kindRow: the main menu's choice. topicPos: the line (0 to 5)
// highlighted first; after Enter, the chosen line. topic: 1 to 6 after
// Enter, kTopicEsc after ESC. incident: the incident number of the choice.
// titleWindow: the title box, open on return in both cases (top right after
// Enter, centred after ESC); the caller removes it.
void TopicMenu(Ui& ui, u16 classRow, u16 kindRow, u16& topicPos, u16& topic, u16& incident, Window& titleWindow);

}  // namespace misadose
