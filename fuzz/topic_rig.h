// What a topic target runs on: the case's files in memory, its keys on the
// script of a headless platform, the program's background and title bar,
// and the buffers the shell and the main loop lend the topics. The topic is
// called again and again, as the main loop would call it, until the keys run
// out; after each visit its windows must be gone and the screen as it was.
// At the end everything the topic allocated is freed as the main loop frees
// it, and the line heap must be empty.
//
// The shell's line blocks start out holding a marker byte instead of NULs,
// as blocks fresh from a heap might hold anything: while no file holds that
// byte, the screen must never show it, or a topic showed a line it never
// filled.
#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/program.h"
#include "console/headless_platform.h"
#include "console/ui.h"
#include "fuzz/fuzz_case.h"
#include "topics/topics.h"

namespace misadose::fuzz {

class TopicRig {
 public:
  // The line blocks a topic is lent, allocated as the shell does at start-up
  // (the others stay unallocated: allocating all 2,730 for every input
  // would cost more than the topic's run).
  enum class Lent { kNothing, kToxLines, kTherapyLines, kManagementTexts };

  TopicRig(const FuzzCase& c, std::initializer_list<std::string_view> names, Lent lent = Lent::kNothing) : case_(c) {
    auto file = c.files.begin();
    for (std::string_view name : names) {
      if (file != c.files.end() && *file) p.PutFile(name, **file);
      if (file != c.files.end()) ++file;
    }
    QueueKeys(p, c.keys);
    switch (lent) {
      case Lent::kNothing:
        break;
      case Lent::kToxLines:
        Lend(buffers.toxLines);
        break;
      case Lent::kTherapyLines:
        Lend(buffers.therapyLines);
        break;
      case Lent::kManagementTexts:
        for (auto& section : buffers.managementTexts) Lend(section);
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
    // As the main loop frees the abstracts, then the shell its blocks.
    FreeAbstracts(ui.heap, buffers.abstractLines, kept.abstractCounts);
    FreeLineBlocks(ui.heap, buffers);  // those allocated
    Require(ui.heap.live() == 0, "every line block allocated is freed");
  }

  // Calls visit(incident, firstCall) until the keys run out. `caches` says
  // whether the topic keeps what it read between visits; a topic that does
  // not is called with firstCall TRUE every time. `rereads` says whether a
  // later visit may read again (the per-incident topics); the reference
  // topics read once per run.
  template <typename Visit>
  void Run(bool rereads, Visit visit) {
    for (int v = 1;; ++v) {
      const bool first = v == 1 || (rereads && case_.ReadsOnVisit(v));
      const std::vector<WindowOutline> windowsBefore = ui.windows.Outlines();
      const ScreenCells before = p.Cells();
      try {
        visit(case_.IncidentOnVisit(v), first);
      } catch (const ScriptExhausted&) {
        return;
      }
      Require(ui.windows.Outlines() == windowsBefore, "the topic removes every window it opened");
      Require(std::equal(before.begin() + kCols, before.end(), p.Cells().begin() + kCols),
              "the screen below the status line is as it was before the topic");
    }
  }

  static constexpr char kUnfilled = '\x04';

  HeadlessPlatform p{HeadlessPlatform::InMemory{}};
  Ui ui{p};
  ShellBuffers buffers;
  TopicMemory kept;  // what the main loop keeps for the topics between visits

 private:
  template <typename Lines>
  void Lend(Lines& lines) {
    for (auto& line : lines) {
      line = ui.heap.Allocate<std::remove_pointer_t<std::remove_reference_t<decltype(line)>>>();
      line->fill(kUnfilled);
    }
  }

  void RequireNothingUnfilled() const {
    const bool shown = std::ranges::any_of(p.Cells(), [](const Cell& c) { return c.ch == kUnfilled; });
    Require(!shown, "the screen shows only lines that were filled");
  }

  const FuzzCase& case_;
};

}  // namespace misadose::fuzz
