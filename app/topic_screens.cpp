/*
 * Passes each topic call on to the function that runs that screen, adding the Ui. Nothing is kept
 * here between calls: lines, counts and menus are the caller's, handed on by reference, and
 * firstCall goes through unchanged.
 */
#include "app/topic_screens.h"

#include "topics/topics.h"

namespace misadose {

// The one topic with neither buffers nor firstCall.
void ProgramTopics::Cases(std::uint16_t incident) { CasesTopic(ui_, incident); }

void ProgramTopics::Toxicities(std::uint16_t incident, bool firstCall, ToxLines& lines, std::uint16_t& lineCount) {
  ToxicitiesTopic(ui_, incident, firstCall, lines, lineCount);
}

void ProgramTopics::Interventions(std::uint16_t incident, bool firstCall, Indications& indications, TherapyLines& lines,
                                  std::uint16_t& indicationCount, TherapyRanges& ranges) {
  InterventionsTopic(ui_, incident, firstCall, indications, lines, indicationCount, ranges);
}

void ProgramTopics::Management(std::uint16_t incident, bool firstCall, ManagementCounts& counts, ManagementMenu& menu,
                               ManagementTexts& texts) {
  ManagementTopic(ui_, incident, firstCall, counts, menu, texts);
}

// Takes no incident, and neither does NonEnglish, so what the caller holds for these two does not
// depend on the incident chosen.
void ProgramTopics::References(ReferenceLines& lines, bool firstCall) { ReferencesTopic(ui_, lines, firstCall); }

void ProgramTopics::NonEnglish(NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                               NonEnglishIntro& intro, bool firstCall) {
  NonEnglishTopic(ui_, citations, abstracts, counts, intro, firstCall);
}

}  // namespace misadose
