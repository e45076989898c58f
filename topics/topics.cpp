#include "topics/topics.h"

namespace misadose {

void ProgramTopics::Show(Topic topic, int incident, bool load, TopicShelf& shelf) {
  Open(topic, incident, load, shelf, std::nullopt);
}

void ProgramTopics::ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at) {
  Open(topic, incident, load, shelf, at);
}

void ProgramTopics::Open(Topic topic, int incident, bool load, TopicShelf& shelf, std::optional<TopicPlace> at) {
  switch (topic) {
    case Topic::kCases:
      CasesTopic(ui_, files_, incident, at);
      break;
    case Topic::kToxicities:
      ToxicitiesTopic(ui_, files_, incident, load, shelf.toxicities, at);
      break;
    case Topic::kInterventions:
      InterventionsTopic(ui_, files_, incident, load, shelf.interventions, at);
      break;
    case Topic::kManagement:
      ManagementTopic(ui_, files_, incident, load, shelf.management, at);
      break;
    case Topic::kReferences:
      ReferencesTopic(ui_, files_, load, shelf.references, at);
      break;
    case Topic::kNonEnglish:
      NonEnglishTopic(ui_, files_, heap_, load, shelf.nonEnglish, at);
      break;
  }
}

}  // namespace misadose
