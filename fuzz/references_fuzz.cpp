// The reference list: "sortref.cdf" read once per run by the reference
// topic and scrolled through on every visit.
#include <cstddef>
#include <cstdint>

#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 1);
  fuzz::TopicRig rig(c, {layout::sortref::kFile});
  rig.Run(false, [&](int, bool load) {
    VisitTopic(rig.ui, rig.files, rig.heap, Topic::kReferences, 0, load, rig.shelf);
  });
  return 0;
}
