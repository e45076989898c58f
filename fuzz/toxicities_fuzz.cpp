// The toxicity block and its index: "tox.cdx" and "tox.cdf" read into the
// lent line blocks by the toxicity topic, kept between visits.
#include <cstddef>
#include <cstdint>

#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 2);
  fuzz::TopicRig rig(c, {layout::tox::kIndex.name, layout::tox::kIndex.dataName}, fuzz::TopicRig::Lent::kToxLines);
  rig.Run(true, [&](int incident, bool load) {
    VisitTopic(rig.ui, rig.files, rig.heap, Topic::kToxicities, incident, load, rig.shelf);
  });
  return 0;
}
