#include "topics/topics.h"

#include <array>

#include "records/topic_table.h"
#include "topics/not_found.h"

namespace misadose {

namespace {

// The screens' side of the topic table: each topic's screen, over the part
// of the shelf it shows.
struct TopicScreen {
  Topic id;
  void (*show)(Ui& ui, const TopicShelf& shelf, std::optional<TopicPlace> at);
};

constexpr std::array<TopicScreen, kTopicCount> kScreens = {{
    {Topic::kCases, [](Ui& ui, const TopicShelf& s, std::optional<TopicPlace> at) { CasesTopic(ui, s.cases, at); }},
    {Topic::kToxicities,
     [](Ui& ui, const TopicShelf& s, std::optional<TopicPlace> at) { ToxicitiesTopic(ui, s.toxicities, at); }},
    {Topic::kInterventions,
     [](Ui& ui, const TopicShelf& s, std::optional<TopicPlace> at) { InterventionsTopic(ui, s.interventions, at); }},
    {Topic::kManagement,
     [](Ui& ui, const TopicShelf& s, std::optional<TopicPlace> at) { ManagementTopic(ui, s.management, at); }},
    {Topic::kReferences,
     [](Ui& ui, const TopicShelf& s, std::optional<TopicPlace> at) { ReferencesTopic(ui, s.references, at); }},
    {Topic::kNonEnglish,
     [](Ui& ui, const TopicShelf& s, std::optional<TopicPlace> at) { NonEnglishTopic(ui, s.nonEnglish, at); }},
}};

}  // namespace

void ShowTopic(Ui& ui, Topic topic, const TopicShelf& shelf, std::optional<TopicPlace> at) {
  for (const TopicScreen& screen : kScreens) {
    if (screen.id == topic) screen.show(ui, shelf, at);
  }
}

void VisitTopic(Ui& ui, const DataFiles& files, BlockHeap& heap, Topic topic, int incident, bool load,
                TopicShelf& shelf, std::optional<TopicPlace> at) {
  if (load) ShowMissingFiles(ui, Describe(topic).read(files, incident, shelf, heap));
  ShowTopic(ui, topic, shelf, at);
}

void ProgramTopics::Show(Topic topic, int incident, bool load, TopicShelf& shelf) {
  VisitTopic(ui_, files_, heap_, topic, incident, load, shelf);
}

void ProgramTopics::ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at) {
  VisitTopic(ui_, files_, heap_, topic, incident, load, shelf, at);
}

}  // namespace misadose
