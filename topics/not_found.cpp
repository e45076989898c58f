#include "topics/not_found.h"

#include <algorithm>
#include <string>

#include "console/modal.h"
#include "console/windows.h"

namespace misadose {

namespace {
constexpr int kNoticeTop = 10, kNoticeBottom = 12;
constexpr int kNoticeSeconds = 4;
}  // namespace

void ShowFileNotFound(Ui& ui, std::string_view name) {
  std::string message = "File not found:  \"" + std::string(name) + "\"";
  // The box holds the message with a blank column each side; a name too
  // long for the screen is cut at the box's edge.
  const int width = std::min(static_cast<int>(message.size()) + 4, kCols);
  const int left = 40 - width / 2;
  ScopedWindow box(ui.windows, Rect{kNoticeTop, left, kNoticeBottom, left + width - 1}, true);
  ui.screen.PutString(message, 0, 1, kAttrBright);
  WaitSecondsShowingTime(ui, kNoticeSeconds);
}

void ShowMissingFiles(Ui& ui, const MissingFiles& missing) {
  for (std::string_view name : missing) ShowFileNotFound(ui, name);
}

}  // namespace misadose
