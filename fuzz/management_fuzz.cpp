// The management block and its index: "manage.cdx" and "manage.cdf" read by
// the management topic into its menu, counts and the lent text lines,
// kept between visits; each measure's text viewed.
#include <cstddef>
#include <cstdint>

#include "fuzz/topic_rig.h"
#include "records/layout.h"
#include "topics/topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, 2);
  fuzz::TopicRig rig(c, {layout::manage::kIndex.name, layout::manage::kIndex.dataName},
                     fuzz::TopicRig::Lent::kManagementTexts);
  rig.Run(true, [&](int incident, bool load) {
    VisitTopic(rig.ui, rig.files, rig.heap, Topic::kManagement, incident, load, rig.shelf);
  });
  return 0;
}
