// The therapy block and its index: "therapy.cdx" and "therapy.cdf" read by
// the interventions topic into the indications, their ranges and the
// lent line blocks, kept between visits; each indication charted.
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
  rig.Run(true, [&](int incident, bool load) {
    VisitTopic(rig.ui, rig.files, rig.heap, Topic::kInterventions, incident, load, rig.shelf);
  });
  return 0;
}
