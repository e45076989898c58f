// The case record: "cases.cdf" read and shown by the case topic, which
// reads it again on every visit.
#include <cstddef>
#include <cstdint>

#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 1);
  fuzz::TopicRig rig(c, {layout::cases::kFile});
  rig.Run(true, [&](int incident, bool) {
    VisitTopic(rig.ui, rig.files, rig.heap, Topic::kCases, incident, true, rig.shelf);
  });
  return 0;
}
