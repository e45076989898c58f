#include "topics/topics.h"

namespace misadose {

void ProgramTopics::Show(Topic topic, int incident, bool load, TopicShelf& shelf) {
  switch (topic) {
    case Topic::kCases:
      CasesTopic(ui_, files_, incident);
      break;
    case Topic::kToxicities:
      ToxicitiesTopic(ui_, files_, incident, load, shelf.toxicities);
      break;
    case Topic::kInterventions:
      InterventionsTopic(ui_, files_, incident, load, shelf.interventions);
      break;
    case Topic::kManagement:
      ManagementTopic(ui_, files_, incident, load, shelf.management);
      break;
    case Topic::kReferences:
      ReferencesTopic(ui_, files_, load, shelf.references);
      break;
    case Topic::kNonEnglish:
      NonEnglishTopic(ui_, files_, heap_, load, shelf.nonEnglish);
      break;
  }
}

}  // namespace misadose
