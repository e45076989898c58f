// The six topic screens. Each reads its data files (on the visits the main
// loop says), shows them in framed windows over the incident title, and
// returns on ESC with every window it opened removed.
#pragma once

#include <cstdint>

#include "console/ui.h"
#include "topics/buffers.h"

namespace misadose {

// Topic 1: the summary of the published cases. Reads "cases.cdf" on every
// visit.
void CasesTopic(Ui& ui, std::uint16_t incident);

// Topic 2: toxicities and complications with their timelines. Loads
// "tox.cdx"/"tox.cdf" into `lines` and sets `lineCount` only when firstCall.
void ToxicitiesTopic(Ui& ui, std::uint16_t incident, bool firstCall, ToxLines& lines, std::uint16_t& lineCount);

// Topic 3: therapies by indication. Loads "therapy.cdx"/"therapy.cdf" only
// when firstCall.
void InterventionsTopic(Ui& ui, std::uint16_t incident, bool firstCall, Indications& indications,
                        TherapyLines& lines, std::uint16_t& indicationCount, TherapyRanges& ranges);

// Topic 4: the management menu and each measure's text. Loads
// "manage.cdx"/"manage.cdf" only when firstCall.
void ManagementTopic(Ui& ui, std::uint16_t incident, bool firstCall, ManagementCounts& counts, ManagementMenu& menu,
                     ManagementTexts& texts);

// Topic 5: the reference list, the same for every incident. Loads
// "sortref.cdf" only when firstCall.
void ReferencesTopic(Ui& ui, ReferenceLines& lines, bool firstCall);

// Topic 6: the non-English references and their abstracts. Loads
// "nonrefs.cdf" only when firstCall, allocating one heap block per abstract
// line (the main loop frees them at the end of the run).
void NonEnglishTopic(Ui& ui, NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                     NonEnglishIntro& intro, bool firstCall);

// Frees the abstract line blocks the non-English topic allocated and sets
// every count to 0. A count is never taken beyond the table, whatever the
// topic left in it.
void FreeAbstracts(BlockHeap& heap, AbstractLines& abstracts, AbstractCounts& counts);

}  // namespace misadose
