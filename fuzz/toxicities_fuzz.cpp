// The toxicity block and its index: "tox.cdx" and "tox.cdf" read into the
// shell's lines by the toxicity topic, kept between visits.
#include <cstddef>
#include <cstdint>

#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 2);
  fuzz::TopicRig rig(c, {layout::tox::kIndex.name, layout::tox::kIndex.dataName}, fuzz::TopicRig::Lent::kToxLines);
  rig.Run(true, [&](std::uint16_t incident, bool first) {
    if (first) rig.kept.toxLineCount = 0;  // as the main loop does after each choice
    ToxicitiesTopic(rig.ui, incident, first, rig.buffers.toxLines, rig.kept.toxLineCount);
  });
  return 0;
}
