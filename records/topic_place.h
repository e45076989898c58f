// A line of a topic, named the way its reader fills the tables: where Find
// leads and where a topic opens to show that line highlighted.
#pragma once

namespace misadose {

struct TopicPlace {
  enum class In {
    kLines,       // the one list of the case window, the toxicities, the references: line `line`
    kComments,    // the case comments: comment `line`
    kIndication,  // the interventions: the name of indication `part`
    kTherapy,     // the interventions: line `line` of the therapy lines (in indication `part`'s range)
    kMenu,        // the management menu: menu line `line` (measure line / 2)
    kSection,     // the management texts: line `line` of section `part` (measure part - 1)
    kCitation,    // the non-English references: line `line` of reference `part`'s citation
    kAbstract,    // the non-English references: line `line` of reference `part`'s abstract
  };
  In in = In::kLines;
  int part = 0;
  int line = 0;
  friend constexpr bool operator==(const TopicPlace&, const TopicPlace&) = default;
};

}  // namespace misadose
