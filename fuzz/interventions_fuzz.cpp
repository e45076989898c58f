// The therapy block and its index: "therapy.cdx" and "therapy.cdf" read by
// the interventions topic into the indications, their ranges and the
// shell's lines, kept between visits; each indication charted.
#include <cstddef>
#include <cstdint>

#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 2);
  fuzz::TopicRig rig(c, {layout::therapy::kIndex.name, layout::therapy::kIndex.dataName},
                     fuzz::TopicRig::Lent::kTherapyLines);
  rig.Run(true, [&](std::uint16_t incident, bool first) {
    InterventionsTopic(rig.ui, incident, first, rig.kept.indications, rig.buffers.therapyLines,
                       rig.kept.indicationCount, rig.kept.indicationRanges);
  });
  return 0;
}
