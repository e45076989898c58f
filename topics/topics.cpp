#include "topics/topics.h"

#include <array>

#include "records/topic_table.h"
#include "topics/damage_line.h"
#include "topics/not_found.h"

namespace misadose {

namespace {

// The screens' side of the topic table: each topic's screen, drawing its
// shown lines.
struct TopicScreen {
  Topic id;
  void (*show)(Ui& ui, const TopicLines& lines, std::optional<TopicPlace> at);
};

constexpr std::array<TopicScreen, kTopicCount> kScreens = {{
    {Topic::kCases, CasesTopic},
    {Topic::kToxicities, ToxicitiesTopic},
    {Topic::kInterventions, InterventionsTopic},
    {Topic::kManagement, ManagementTopic},
    {Topic::kReferences, ReferencesTopic},
    {Topic::kNonEnglish, NonEnglishTopic},
}};

}  // namespace

void ShowTopic(Ui& ui, const TopicLines& lines, std::optional<TopicPlace> at) {
  for (const TopicScreen& screen : kScreens) {
    if (screen.id == lines.topic) screen.show(ui, lines, at);
  }
}

void VisitTopic(Ui& ui, const DataFiles& files, BlockHeap& heap, Topic topic, int incident, bool load,
                TopicShelf& shelf, std::optional<TopicPlace> at) {
  MissingFiles missing;
  if (load) missing = ReadTopic(Describe(topic), files, incident, shelf, heap);
  ShowMissingFiles(ui, missing);
  const TopicLines lines = ShownLinesOf(topic, incident, shelf, std::move(missing));
  const DamageLine damaged(ui, lines.damage);
  ShowTopic(ui, lines, at);
}

void ProgramTopics::Show(Topic topic, int incident, bool load, TopicShelf& shelf) {
  VisitTopic(ui_, files_, heap_, topic, incident, load, shelf);
}

void ProgramTopics::ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at) {
  VisitTopic(ui_, files_, heap_, topic, incident, load, shelf, at);
}

}  // namespace misadose
