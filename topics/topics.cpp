/*
 * Runs one visit to a topic: reads its files onto the shelf when asked, announces those that would
 * not open, then passes the shown lines to the screen paired with the topic in a table. Both
 * ProgramTopics methods go through VisitTopic and differ only in whether a place is given.
 */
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
  Ended (*show)(Ui& ui, const TopicLines& lines, std::optional<TopicPlace> at, FindOver* find);
};

constexpr auto kScreens = std::to_array<TopicScreen>({
    {Topic::kCases, CasesTopic},
    {Topic::kToxicities, ToxicitiesTopic},
    {Topic::kInterventions, InterventionsTopic},
    {Topic::kManagement, ManagementTopic},
    {Topic::kReferences, ReferencesTopic},
    {Topic::kNonEnglish, NonEnglishTopic},
});
static_assert(EachTopicOnce(kScreens, [](const TopicScreen& s) { return s.show != nullptr; }),
              "each topic needs its screen, once");

}  // namespace

Ended ShowTopic(Ui& ui, const TopicLines& lines, std::optional<TopicPlace> at, FindOver* find) {
  for (const TopicScreen& screen : kScreens) {
    if (screen.id == lines.topic) return screen.show(ui, lines, at, find);
  }
  // Reached only when no row matches lines.topic; the caller sees the same result as after ESC.
  return Ended::kBack;
}

Ended VisitTopic(Ui& ui, const DataFiles& files, BlockHeap& heap, Topic topic, int incident, bool load,
                 TopicShelf& shelf, std::optional<TopicPlace> at, FindOver* find) {
  MissingFiles missing;
  // Without load, missing stays empty and the shelf is shown as the caller passed it.
  if (load) missing = ReadTopic(Describe(topic), files, incident, shelf, heap);
  // Has to precede the next statement, which moves missing away.
  ShowMissingFiles(ui, missing);
  const TopicLines lines = ShownLinesOf(topic, incident, shelf, std::move(missing));
  // Named so that it lives until ShowTopic has returned; a temporary would be destroyed before the
  // screen runs.
  const DamageLine damaged(ui, lines.damage);
  return ShowTopic(ui, lines, at, find);
}

Ended ProgramTopics::Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find) {
  return VisitTopic(ui_, files_, heap_, topic, incident, load, shelf, std::nullopt, find);
}

Ended ProgramTopics::ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at,
                            FindOver* find) {
  return VisitTopic(ui_, files_, heap_, topic, incident, load, shelf, at, find);
}

}  // namespace misadose
