// What the program knows about, before any data file is read: the drug
// classes and single drugs of the main menu, the kinds of incident reported
// for each with the agents concerned, the 19 incidents they lead to, and the
// six topics held about every incident. The incident number is the record
// key of the incident-specific data files, so the numbering is fixed by
// those files.
#pragma once

#include <span>
#include <string_view>

namespace misadose {

inline constexpr int kIncidentCount = 19;
// The longest title (incident 8); the topic menu sizes its title box by it.
inline constexpr int kLongestIncidentTitle = 38;

enum class IncidentKind {
  kIntrathecalOverdose,
  kOralPoisoning,
  kIvOverdose,
  kOralOverdose,
  kIntrathecalInjection,
  kSystemicAbsorption,
  kInjection,
  kIvPoisoning,
  kImOverdose,
  kImPoisoning,
};
inline constexpr int kKindCount = 10;

// "intrathecal overdose", as the "Incident" submenu lists it.
std::string_view KindName(IncidentKind kind);

// One kind of incident offered for a class: the incident it leads to, and
// the lines of the window that names the agents concerned beside it (none
// for a class that is a single drug).
struct Offer {
  IncidentKind kind;
  int incident;
  std::span<const std::string_view> agents;
};

// A drug class or single drug of the main menu and the kinds reported for
// it, in the order the "Incident" submenu lists them.
struct DrugClass {
  std::string_view name;
  std::span<const Offer> offers;
  // True when every kind names the same agents, so that the agents window
  // can stay while the highlight moves.
  bool SameAgentsForEveryKind() const;
};
inline constexpr int kClassCount = 11;

// The classes in the order of the main menu.
std::span<const DrugClass> DrugClasses();

// The title of incident 1 to kIncidentCount ("nitrogen mustard IV
// overdose"); empty for any other number.
std::string_view IncidentTitle(int incident);

// The six kinds of information held about every incident, in the order of
// the topic menu.
enum class Topic { kCases, kToxicities, kInterventions, kManagement, kReferences, kNonEnglish };
inline constexpr int kTopicCount = 6;

// "Reported toxicities and complications", as the topic menu lists it
// (records/topic_table.h describes each topic).
std::string_view TopicName(Topic topic);

}  // namespace misadose
