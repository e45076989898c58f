// Which screen the program shows, told from its window stack (and, for the
// two pages of the front matter that share one window, from the page). The
// soak counts the keys taken on each screen and steers its keys by it.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "console/headless_platform.h"
#include "console/windows.h"

namespace misadose::soak {

enum class ScreenId {
  kTitle,
  kDisclaimer,
  kGuide,
  kMainMenu,
  kIncidentMenu,
  kTopicMenu,
  kCases,
  kToxicities,
  kIndications,
  kTherapyChart,
  kManagementMenu,
  kManagementText,
  kReferences,
  kNonEnglishIntro,
  kNonEnglishList,
  kAbstract,
  kFileNotFound,
  kFind,
  kKeyHelp,
  kUnknown,
};
inline constexpr std::size_t kScreenCount = static_cast<std::size_t>(ScreenId::kUnknown) + 1;

std::string_view Name(ScreenId s);

// The screen of the topmost window that names it; kUnknown when none does.
ScreenId Recognize(const std::vector<WindowOutline>& windows, const HeadlessPlatform& p);

}  // namespace misadose::soak
