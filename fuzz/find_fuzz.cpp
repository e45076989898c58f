// Find over all nine files: the index read through the readers from the
// fuzzed files, the query typed and the matches moved over, and each line
// chosen opened in its topic at that line, as the main loop does (which
// visits read their files is the loop's own rule, LoopState). The key
// bytes are read as fuzz_case.h's findkey says: characters, the moves, and
// whole phrases (routes in two letters, a misspelt drug, a case window's
// label with its value). The incident of each visit is noted as opened, so
// the empty query lists incidents.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "app/main_loop.h"
#include "find/find_window.h"
#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  namespace lay = layout;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 9);
  fuzz::TopicRig rig(c,
                     {lay::kFileNames[0], lay::kFileNames[1], lay::kFileNames[2], lay::kFileNames[3],
                      lay::kFileNames[4], lay::kFileNames[5], lay::kFileNames[6], lay::kFileNames[7],
                      lay::kFileNames[8]},
                     fuzz::TopicRig::Lent::kAll, fuzz::QueueFindKeys);
  FindWindow find(rig.ui, &rig.files);
  ProgramTopics topics(rig.ui, rig.files, rig.heap);
  LoopState state;
  rig.Run(false, [&](int incident, bool) {
    // The incident whose topics run, as the main loop notes it for the
    // empty query's list.
    const std::span<const DrugClass> classes = DrugClasses();
    bool noted = false;
    for (int k = 0; k < static_cast<int>(classes.size()) && !noted; ++k) {
      const std::span<const Offer> offers = classes[static_cast<std::size_t>(k)].offers;
      for (int o = 0; o < static_cast<int>(offers.size()) && !noted; ++o) {
        if (offers[static_cast<std::size_t>(o)].incident != incident) continue;
        FindEntry e;
        e.kind = FindEntry::Kind::kKind;
        e.drugClass = k;
        e.offer = o;
        e.incident = incident;
        find.Opened(e);
        noted = true;
      }
    }
    const std::optional<FindEntry> hit = find.Run();
    if (!hit || hit->IsName()) {
      // Back in a menu, from which Find opens afresh.
      find.Clear();
      return;
    }
    const int at = hit->incident > 0 ? hit->incident : incident;
    topics.ShowAt(hit->topic, at, state.MustLoad(hit->topic, at), rig.shelf, hit->place);
    state.Visited(hit->topic, at);
  });
  return 0;
}
