#include "navigation/main_menu.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "text/fields.h"

namespace misadose {

namespace {

constexpr std::size_t kClassCount = kLastClassRow - kFirstClassRow + 1;
constexpr std::size_t kKindCount = 10;
constexpr std::size_t kAgentCount = 15;

// By class row, from row 7.
constexpr std::array<std::string_view, kClassCount> kClassLines = {
    "methotrexate",       "dactinomycin",   "nitrogen mustards", "platinum compounds",
    "pyrimidine analogs", "anthracyclines", "vinca alkaloids",   "purine analogs",
    "cyclosporin",        "allopurinol",    "podophyllin",
};

// By incident kind, from kind 1; the order is the order kinds are listed in.
constexpr std::array<std::string_view, kKindCount> kKindTexts = {
    "intrathecal overdose", "oral poisoning", "IV overdose",  "oral overdose", "intrathecal injection",
    "systemic absorption",  "injection",      "IV poisoning", "IM overdose",   "IM poisoning",
};

// By agent number, from agent 1. The last two are indented under the one
// before them.
constexpr std::array<std::string_view, kAgentCount> kAgentTexts = {
    "chlorambucil",     "melphalan",   "cisplatin",      "cytarabine",  "5-azacytidine",
    "daunorubicin",     "doxorubicin", "mitoxantrone",   "vincristine", "vinblastine",
    "6-mercaptopurine", "adjunct",     "prototype for:", "  etoposide", "  teniposide",
};

// A set of kinds or agents: bit k for number k.
constexpr std::uint16_t Set(std::initializer_list<int> members) {
  std::uint16_t bits = 0;
  for (int m : members) bits = static_cast<std::uint16_t>(bits | (1u << m));
  return bits;
}

struct ClassOffer {
  std::uint16_t kinds;
  std::uint16_t count;
};

// The kinds offered for each class line, by class row from row 7.
constexpr std::array<ClassOffer, kClassCount> kOffers = {{
    {Set({1, 2}), 2},
    {Set({3}), 1},
    {Set({2, 3, 4}), 3},
    {Set({3}), 1},
    {Set({1, 3}), 2},
    {Set({3, 5}), 2},
    {Set({3, 5}), 2},
    {Set({2}), 1},
    {Set({2, 4, 8, 9, 10}), 5},
    {Set({2}), 1},
    {Set({2, 6, 7}), 3},
}};

consteval bool CountsMatchSets() {
  for (const ClassOffer& o : kOffers) {
    if (std::popcount(o.kinds) != o.count) return false;
  }
  return true;
}
static_assert(CountsMatchSets());

// The agents named for a class row and kind row; a kind row of 0 stands for
// every kind of the class.
struct AgentEntry {
  u16 classRow;
  u16 kindRow;
  std::uint16_t agents;
};

constexpr std::array<AgentEntry, 14> kAgentEntries = {{
    {9, 9, Set({1})},
    {9, 10, Set({2})},
    {9, 11, Set({1})},
    {10, 0, Set({3})},
    {11, 11, Set({4})},
    {11, 12, Set({5})},
    {12, 12, Set({8})},
    {12, 13, Set({6, 7})},
    {13, 13, Set({9, 10})},
    {13, 14, Set({9})},
    {14, 0, Set({11})},
    {15, 0, Set({12})},
    {16, 0, Set({12})},
    {17, 0, Set({13, 14, 15})},
}};

std::uint16_t AgentSet(u16 classRow, u16 kindRow) {
  for (const AgentEntry& e : kAgentEntries) {
    if (e.classRow == classRow && (e.kindRow == 0 || e.kindRow == kindRow)) return e.agents;
  }
  return 0;
}

// Menu texts are held in 80-character fields, trailing blanks removed.
Chars<80> MenuText(std::string_view text) {
  Chars<80> field{};
  Assign(field, text);
  TrimRight(field);
  return field;
}

bool IsClassRow(u16 row) { return row >= kFirstClassRow && row <= kLastClassRow; }

// Writes the class line of a screen row in the menu window.
void PutClassLine(Ui& ui, u16 row, std::uint8_t attr) {
  if (!IsClassRow(row)) return;
  ui.screen.PutString(MenuText(kClassLines[row - kFirstClassRow]), static_cast<u16>(row - kFirstClassRow), 2, attr);
}

// Waits for a key, keeping the clock running; `row` is the cursor row of
// the last polling pass.
void PollForKey(Ui& ui, u16& row) {
  u16 col = 0;
  do {
    ui.status.ShowStatusLine();
    ui.screen.GetCursor(row, col);
  } while (!ui.keyboard.KeyPressed());
}

}  // namespace

void MainMenu(Ui& ui, std::uint8_t& key, u16& classRow, u16& kindRow, u16 startPos) {
  Window helpBox = ui.windows.OpenWindow(21, 17, 23, 62, true, "");
  ui.screen.PutString("The cursor keys scroll. [Enter] selection.", 0, 1, kAttrBright);
  Window exitBox = ui.windows.OpenWindow(21, 0, 23, 15, true, "");
  ui.screen.PutString("ESC exits.", 0, 2, kAttrBright);
  Window menu = ui.windows.OpenWindow(6, 0, 18, 23, true, "Main Menu");
  for (u16 row = kFirstClassRow; row <= kLastClassRow; ++row) PutClassLine(ui, row, kAttrNormal);

  // A start position beyond the list would leave the cursor on the last
  // line and the highlight nowhere; it is held to the list.
  startPos = std::min<u16>(startPos, kClassCount - 1);
  ui.screen.SetWindowCursor(startPos, 1);
  PutClassLine(ui, static_cast<u16>(kFirstClassRow + startPos), kAttrSelected);

  for (;;) {
    u16 row = 0;
    PollForKey(ui, row);
    key = ui.keyboard.ReadKey();
    if (key == KeyUp || key == KeyDown) PutClassLine(ui, row, kAttrNormal);
    switch (key) {
      case KeyUp:
        row = row == kFirstClassRow ? kLastClassRow : static_cast<u16>(row - 1);
        break;
      case KeyDown:
        row = row == kLastClassRow ? kFirstClassRow : static_cast<u16>(row + 1);
        break;
      case KeyEnter: {
        u16 chosen = 0;
        ChooseIncidentKind(ui, row, chosen);
        if (chosen != 0) {
          classRow = row;
          kindRow = chosen;
          key = KeyEnter;
          ui.windows.RemoveWindow(exitBox);
          ui.windows.RemoveWindow(helpBox);
          ui.windows.RemoveWindow(menu);
          return;
        }
        break;
      }
      case KeyEsc:
        ui.windows.RemoveWindow(helpBox);
        ui.windows.RemoveWindow(exitBox);
        ui.windows.RemoveWindow(menu);
        key = KeyEsc;
        return;
      default:
        break;
    }
    ui.screen.SetCursor(row, 1);
    PutClassLine(ui, row, kAttrSelected);
  }
}

void ChooseIncidentKind(Ui& ui, u16 classRow, u16& kindRow) {
  std::array<Chars<80>, kKindCount> kinds{};
  u16 n = 0;
  std::size_t maxLen = 0;
  std::uint16_t offered = IsClassRow(classRow) ? kOffers[classRow - kFirstClassRow].kinds : 0;
  for (std::size_t k = 1; k <= kKindCount; ++k) {
    if ((offered & (1u << k)) == 0) continue;
    kinds[n] = MenuText(kKindTexts[k - 1]);
    maxLen = std::max(maxLen, Length(kinds[n]));
    ++n;
  }
  if (n == 0) {  // not a class line: nothing to choose
    kindRow = 0;
    return;
  }
  auto putKind = [&](u16 row, std::uint8_t attr) {
    if (row >= classRow && row < classRow + n) {
      ui.screen.PutString(kinds[row - classRow], static_cast<u16>(row - classRow), 1, attr);
    }
  };

  Window escBox = ui.windows.OpenWindow(21, 0, 23, 15, true, "");
  ui.screen.PutString("ESC returns.", 0, 1, kAttrBright);
  // The first kind stands level with the chosen class line.
  Window kindWindow = ui.windows.OpenWindow(static_cast<u16>(classRow - 1), 25, static_cast<u16>(classRow + n),
                                            static_cast<u16>(28 + maxLen), true, "Incident");
  for (u16 j = 0; j < n; ++j) putKind(static_cast<u16>(classRow + j), kAttrNormal);
  ui.screen.SetWindowCursor(0, 0);
  putKind(classRow, kAttrSelected);

  const u16 last = static_cast<u16>(classRow + n - 1);
  bool agentsShown = false;
  Window agents{};
  for (;;) {
    u16 row = 0, col = 0;
    for (;;) {
      ui.status.ShowStatusLine();
      ui.screen.GetCursor(row, col);
      if (classRow >= 9 && classRow <= kLastClassRow && !agentsShown) {
        ShowAgents(ui, classRow, row, agents, static_cast<u16>(30 + maxLen));
        agentsShown = true;
      }
      if (ui.keyboard.KeyPressed()) break;
    }
    std::uint8_t key = ui.keyboard.ReadKey();
    if (agentsShown && n > 1) {
      if (classRow <= 14) {
        // These classes name different agents for different kinds: the
        // window is built again for the new kind in the next pass.
        ui.windows.RemoveWindow(agents);
        agentsShown = false;
      } else {
        // The agents are the same for every kind: keep the window and go
        // back to the kind list without repainting.
        ui.windows.SelectWindow(kindWindow, false);
      }
      ui.screen.GetCursor(row, col);
    }
    const bool moves = (key == KeyUp || key == KeyDown) && n > 1;
    if (moves) putKind(row, kAttrNormal);
    switch (key) {
      case KeyUp:
        if (!moves) break;
        if (row > classRow && row <= last) {
          --row;
        } else if (row == classRow) {
          row = last;
        }
        break;
      case KeyDown:
        if (!moves) break;
        if (row >= classRow && row < last) {
          ++row;
        } else if (row == last) {
          row = classRow;
        }
        break;
      case KeyEnter:
        ui.windows.RemoveWindow(kindWindow);
        ui.windows.RemoveWindow(escBox);
        kindRow = row;
        if (agentsShown) ui.windows.RemoveWindow(agents);
        return;
      case KeyEsc:
        ui.windows.RemoveWindow(kindWindow);
        ui.windows.RemoveWindow(escBox);
        if (agentsShown) ui.windows.RemoveWindow(agents);
        kindRow = 0;
        return;
      default:
        break;
    }
    if (moves) {
      ui.screen.SetCursor(row, 0);
      putKind(row, kAttrSelected);
    }
  }
}

void ShowAgents(Ui& ui, u16 classRow, u16 kindRow, Window& w, u16 left) {
  const std::uint16_t set = AgentSet(classRow, kindRow);
  std::array<Chars<80>, kAgentCount> list{};
  u16 count = 0;
  std::size_t maxLen = 0;
  for (std::size_t a = 1; a <= kAgentCount; ++a) {
    if ((set & (1u << a)) == 0) continue;
    list[count] = MenuText(kAgentTexts[a - 1]);
    maxLen = std::max(maxLen, Length(list[count]));
    ++count;
  }
  w = ui.windows.OpenWindow(static_cast<u16>(classRow - 1), left, static_cast<u16>(classRow + count),
                            static_cast<u16>(left + maxLen + 3), true, "");
  for (u16 i = 0; i < count; ++i) ui.screen.PutString(list[i], i, 1, kAttrNormal);
}

}  // namespace misadose
