/*
 * Tells which screen is showing from the outlines of the open windows, reading the screen's text
 * where outlines are not enough. Recognize tries ByOutline on the top window, then gives the
 * topmost titled one to ByTitle, which turns to ShowsDisclaimer for two pages under one title.
 * Nothing is kept between calls, so the window list and the platform must be of the same moment.
 */
#include "soak/screens.h"

#include "frontmatter/intro_pages.h"
#include "frontmatter/title_screen.h"
#include "text/fields.h"

namespace misadose::soak {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool ShowsDisclaimer(const HeadlessPlatform& p) {
  // Both pages begin "The information in this program is"; their first
  // lines differ after that.
  std::string_view first = Text(DisclaimerPage()[0]);
  // Drops the blanks that pad the line, so that only its words have to be found.
  first = first.substr(0, first.find_last_not_of(' ') + 1);
  for (int row = 1; row <= 4; ++row) {
    if (p.Text(row).find(first) != std::string::npos) return true;
  }
  return false;
}

// The untitled windows that are screens of their own when on top.
ScreenId ByOutline(const WindowOutline& w, const HeadlessPlatform& p) {
  const Rect& r = w.outer;
  if (!w.title.empty()) return ScreenId::kUnknown;
  // The agents of some kinds stand in a box of these rows too.
  if (r.top == 10 && r.bottom == 12 && p.Text(11).find("File not found:  ") != std::string::npos) {
    return ScreenId::kFileNotFound;
  }
  // The whole rectangle must match, so a window moved or resized in the program has to be changed
  // here too.
  if (r == Rect{13, 0, 24, 79}) return ScreenId::kAbstract;
  if (r == Rect{5, 7, 17, 72}) return ScreenId::kNonEnglishIntro;
  return ScreenId::kUnknown;
}

ScreenId ByTitle(const WindowOutline& w, const HeadlessPlatform& p) {
  const std::string_view t = w.title;
  if (t == "Main Menu") return ScreenId::kMainMenu;
  if (t == "Find") return ScreenId::kFind;
  if (t == "Keys") return ScreenId::kKeyHelp;
  if (t == "Incident") return ScreenId::kIncidentMenu;
  if (t == "ESC returns") return ScreenId::kTopicMenu;
  if (t == kMakersNotice) return ShowsDisclaimer(p) ? ScreenId::kDisclaimer : ScreenId::kGuide;
  if (StartsWith(t, "Case characteristics")) return ScreenId::kCases;
  if (StartsWith(t, "Reported toxicities")) return ScreenId::kToxicities;
  if (StartsWith(t, "Indications")) return ScreenId::kIndications;
  if (StartsWith(t, "Reported interventions")) return ScreenId::kTherapyChart;
  // This title and the next differ only in the capital M, so the comparison must heed case.
  if (StartsWith(t, "Suggested Management")) return ScreenId::kManagementMenu;
  if (StartsWith(t, "Suggested management")) return ScreenId::kManagementText;
  if (StartsWith(t, "References")) return ScreenId::kReferences;
  if (StartsWith(t, "Nonenglish references")) return ScreenId::kNonEnglishList;
  return ScreenId::kUnknown;
}

}  // namespace

std::string_view Name(ScreenId s) {
  // In the order of ScreenId, whose value is the index; a new screen needs its name at the same
  // place.
  static constexpr std::array<std::string_view, kScreenCount> kNames = {
      "title screen",
      "disclaimer",
      "guide",
      "main menu",
      "incident menu",
      "topic menu",
      "cases",
      "toxicities",
      "indications",
      "therapy chart",
      "management menu",
      "management text",
      "references",
      "non-English intro",
      "non-English list",
      "abstract",
      "file-not-found notice",
      "Find",
      "key help",
      "unrecognised",
  };
  return kNames[static_cast<std::size_t>(s)];
}

ScreenId Recognize(const std::vector<WindowOutline>& windows, const HeadlessPlatform& p) {
  if (windows.empty()) return ScreenId::kTitle;
  // Comes first because an untitled window can be a screen itself, while the loop below passes
  // over untitled ones.
  if (ScreenId s = ByOutline(windows.back(), p); s != ScreenId::kUnknown) return s;
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if (w->title.empty()) continue;
    // The first titled window decides, even when ByTitle does not know it; the windows beneath are
    // not tried.
    return ByTitle(*w, p);
  }
  return ScreenId::kUnknown;
}

}  // namespace misadose::soak
