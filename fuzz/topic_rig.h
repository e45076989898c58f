// What a topic target runs on: the case's files in memory, its keys on the
// script of a headless platform with the status line running on row 0, the
// program's background and title bar, and the shelf the program lends the
// topics with the line heap. The topic is called again and again, as the
// main loop would call it, until the keys run out; after each visit its
// windows must be gone and the screen as it was. At the end everything the
// topic allocated is freed as the program frees it, and the line heap must
// be empty.
//
// The shelf's line blocks start out holding a marker byte instead of NULs,
// as blocks fresh from a heap might hold anything: while no file holds that
// byte, the screen must never show it, or a topic showed a line it never
// filled.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/program.h"
#include "console/headless_platform.h"
#include "console/ui.h"
#include "frontmatter/status_line.h"
#include "fuzz/fuzz_case.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/non_english.h"
#include "records/shelf.h"
#include "topics/topics.h"

namespace misadose::fuzz {

class TopicRig {
 public:
  // The line blocks the topic is lent from the heap, as the program lends
  // them at start-up (the others stay unallocated: allocating all 2,730 for
  // every input would cost more than the topic's run).
  enum class Lent { kNothing, kToxLines, kTherapyLines, kManagementTexts, kAll };

  // `queue` puts the case's keys on the script (QueueKeys, unless a target
  // reads its key bytes otherwise).
  TopicRig(const FuzzCase& c, std::initializer_list<std::string_view> names, Lent lent = Lent::kNothing,
           void (*queue)(HeadlessPlatform&, std::string_view) = QueueKeys)
      : case_(c) {
    auto file = c.files.begin();
    for (std::string_view name : names) {
      if (file != c.files.end() && *file) files.Put(name, **file);
      if (file != c.files.end()) ++file;
    }
    queue(p, c.keys);
    switch (lent) {
      case Lent::kNothing:
        break;
      case Lent::kToxLines:
        Lend(shelf.toxicities.lines);
        break;
      case Lent::kTherapyLines:
        Lend(shelf.interventions.lines);
        break;
      case Lent::kManagementTexts:
        for (auto& section : shelf.management.texts) Lend(section);
        break;
      case Lent::kAll:
        Lend(shelf.toxicities.lines);
        Lend(shelf.interventions.lines);
        for (auto& section : shelf.management.texts) Lend(section);
        break;
    }
    const bool markerInFiles = std::ranges::any_of(
        c.files, [](const std::optional<std::string>& f) { return f && f->find(kUnfilled) != std::string::npos; });
    if (lent != Lent::kNothing && !markerInFiles) {
      // At every key poll: what the screen shows while the topic waits.
      p.onWait = [this](std::uint32_t ms) {
        if (ms == 0) RequireNothingUnfilled();
      };
    }
    DrawBackground(ui);
    DrawTitleBar(ui);
  }
  TopicRig(const TopicRig&) = delete;
  TopicRig& operator=(const TopicRig&) = delete;

  ~TopicRig() {
    // As the program frees them: the abstracts, then the blocks it lent
    // (those allocated; Free passes over the others).
    FreeAbstracts(heap, shelf.nonEnglish);
    Return(shelf.toxicities.lines);
    Return(shelf.interventions.lines);
    for (auto& section : shelf.management.texts) Return(section);
    Require(heap.live() == 0, "every line block allocated is freed");
  }

  // Calls visit(incident, load) until the keys run out. `rereads` says
  // whether a later visit may read again (the per-incident topics, after a
  // new choice in the main menu); the reference topics read once per run.
  // The case topic reads on every visit whatever it is told.
  template <typename Visit>
  void Run(bool rereads, Visit visit) {
    for (int v = 1;; ++v) {
      const bool load = v == 1 || (rereads && case_.ReadsOnVisit(v));
      const std::vector<WindowOutline> windowsBefore = ui.windows.Outlines();
      const ScreenCells before = p.Cells();
      try {
        visit(static_cast<int>(case_.IncidentOnVisit(v)), load);
      } catch (const ScriptExhausted&) {
        return;
      }
      Require(ui.windows.Outlines() == windowsBefore, "the topic removes every window it opened");
      Require(std::equal(before.begin() + kCols, before.end(), p.Cells().begin() + kCols),
              "the screen below the status line is as it was before the topic");
    }
  }

  static constexpr char kUnfilled = '\x04';

  MemoryFiles files;
  HeadlessPlatform p;
  Ui ui{p};
  StatusLine status{ui};  // the clock on row 0, as the program runs it
  BlockHeap heap;
  TopicShelf shelf;  // what the topic reads into and keeps between visits

 private:
  template <typename Lines>
  void Lend(Lines& lines) {
    for (auto& line : lines) {
      line = heap.Allocate<std::remove_pointer_t<std::remove_reference_t<decltype(line)>>>();
      line->fill(kUnfilled);
    }
  }
  template <typename Lines>
  void Return(Lines& lines) {
    for (auto& line : lines) heap.Free(line);
  }

  void RequireNothingUnfilled() const {
    const bool shown = std::ranges::any_of(p.Cells(), [](const Cell& c) { return c.ch == kUnfilled; });
    Require(!shown, "the screen shows only lines that were filled");
  }

  const FuzzCase& case_;
};

}  // namespace misadose::fuzz
