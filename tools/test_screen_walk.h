// The whole program run headless on a data set held in memory, under
// seeded random keys weighted by the screen it shows, recording what the
// screen shows at every key poll. Two data sets that show the same give
// the same walk for a seed: the data tool's tests compare a set with the
// one built from its dump.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "console/headless_platform.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/topic_table.h"
#include "soak/random.h"
#include "soak/screens.h"
#include "topics/topics.h"

namespace misadose::data::testing {

using Files = std::map<std::string, std::string, std::less<>>;

struct Walk {
  std::vector<std::uint64_t> screens;                   // the screen and cursor at each key poll, hashed
  std::set<std::pair<int, std::uint16_t>> topicsShown;  // topic and incident (0 for the lists of all)
  std::string picture;                                  // the screen at the poll asked for
};

namespace walk_detail {

inline std::uint64_t Hash(const Display& p) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const Cell& c : p.Cells()) mix(static_cast<std::uint64_t>(c.ch) << 8 | c.attr);
  mix(static_cast<std::uint64_t>(p.CursorRow()) << 8 | static_cast<std::uint64_t>(p.CursorCol()));
  return h;
}

// The program's topic screens, noting which are shown for which incident.
class NotedTopics final : public TopicScreens {
 public:
  NotedTopics(Ui& ui, const DataFiles& files, BlockHeap& heap, Walk& walk) : inner_(ui, files, heap), walk_(walk) {}
  Ended Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find) override {
    const TopicDescriptor& d = Describe(topic);
    walk_.topicsShown.insert({d.Number(), static_cast<std::uint16_t>(d.Shared() ? 0 : incident)});
    return inner_.Show(topic, incident, load, shelf, find);
  }

 private:
  ProgramTopics inner_;
  Walk& walk_;
};

}  // namespace walk_detail

// `keys` keys from `seed`, then ESC until the program ends. `capture`: the
// poll whose screen the walk keeps as text.
inline Walk WalkProgram(const Files& files, std::uint64_t seed, std::uint64_t keys,
                        std::size_t capture = std::numeric_limits<std::size_t>::max()) {
  using soak::ScreenId;
  Walk walk;
  MemoryFiles data;
  for (const auto& [name, bytes] : files) data.Put(name, bytes);
  HeadlessPlatform p;
  p.SetClock(ClockTime{1996, 5, 17, 9, 30, 0, 0});
  Ui ui(p);
  StatusLine status(ui);
  BlockHeap heap;
  walk_detail::NotedTopics topics(ui, data, heap, walk);
  soak::Random rng(seed);
  p.onWait = [&](std::uint32_t ms) {
    if (ms != 0) return;
    if (walk.screens.size() == capture) walk.picture = p.Rows(0, kRows - 1);
    walk.screens.push_back(walk_detail::Hash(p));
  };
  std::uint64_t left = keys;
  int windDown = 0;
  std::function<void()> next = [&] {
    if (left == 0) {
      if (windDown++ < 2000) p.Key(keys::kEsc);
    } else {
      --left;
      const ScreenId s = soak::Recognize(ui.windows.Outlines(), p);
      // Up, down, Enter, ESC; no ESC in the main menu, which would end the walk.
      std::array<std::uint32_t, 4> w = s == ScreenId::kMainMenu       ? std::array<std::uint32_t, 4>{25, 40, 35, 0}
                                       : s == ScreenId::kIncidentMenu ? std::array<std::uint32_t, 4>{25, 30, 35, 10}
                                       : s == ScreenId::kTopicMenu    ? std::array<std::uint32_t, 4>{20, 35, 35, 10}
                                                                      : std::array<std::uint32_t, 4>{20, 60, 12, 3};
      std::uint32_t pick = rng.Below(w[0] + w[1] + w[2] + w[3]);
      const KeyStroke choice = pick < w[0]                 ? keys::kUp
                               : pick < w[0] + w[1]        ? keys::kDown
                               : pick < w[0] + w[1] + w[2] ? keys::kEnter
                                                           : keys::kEsc;
      p.Key(choice);
    }
    p.Then(next);
  };
  p.Then(next);
  try {
    RunProgram(ui, heap, topics);
  } catch (const ScriptExhausted&) {
  }
  return walk;
}

// Empty when the program shows the same on both sets along the walk; else
// where it first shows something else, with both screens.
inline std::string DifferentScreens(const Files& a, const Files& b, std::uint64_t seed, std::uint64_t keys) {
  Walk wa = WalkProgram(a, seed, keys);
  Walk wb = WalkProgram(b, seed, keys);
  std::size_t n = std::min(wa.screens.size(), wb.screens.size());
  std::size_t at = 0;
  while (at < n && wa.screens[at] == wb.screens[at]) ++at;
  if (at == n && wa.screens.size() == wb.screens.size()) return {};
  return "key poll " + std::to_string(at) + " shows\n" + WalkProgram(a, seed, keys, at).picture + "\nand\n" +
         WalkProgram(b, seed, keys, at).picture;
}

}  // namespace misadose::data::testing
