/*
 * Checks the catalogue against a second, hand-written copy of its contents. The first test walks
 * the real tables in menu order and compares them row by row with kLookups, so a change to a
 * class, kind, number, title or agent has to be made in both places. The other tests cover the
 * totals, numbers outside the range, the comparison of agents and the topic names.
 */
#include "records/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace misadose {
namespace {

// One row of the flattened catalogue: a class and kind as the menus spell them, and what choosing
// them yields. The agents are a vector because std::span has no equality operator.
struct Lookup {
  std::string_view drugClass, kind;
  int incident;
  std::string_view title;
  std::vector<std::string_view> agents;
};

// Every kind of every class, in menu order, with what it leads to.
const Lookup kLookups[] = {
    {"methotrexate", "intrathecal overdose", 1, "methotrexate intrathecal overdose", {}},
    {"methotrexate", "oral poisoning", 2, "methotrexate oral poisoning", {}},
    {"dactinomycin", "IV overdose", 3, "dactinomycin IV overdose", {}},
    {"nitrogen mustards", "oral poisoning", 5, "nitrogen mustard oral poisoning", {"chlorambucil"}},
    {"nitrogen mustards", "IV overdose", 6, "nitrogen mustard IV overdose", {"melphalan"}},
    {"nitrogen mustards", "oral overdose", 4, "nitrogen mustard oral overdose", {"chlorambucil"}},
    {"platinum compounds", "IV overdose", 7, "platinum compound IV overdose", {"cisplatin"}},
    {"pyrimidine analogs", "intrathecal overdose", 8, "pyrimidine analog intrathecal overdose", {"cytarabine"}},
    {"pyrimidine analogs", "IV overdose", 9, "pyrimidine analog IV overdose", {"5-azacytidine"}},
    {"anthracyclines", "IV overdose", 11, "anthracycline IV overdose", {"mitoxantrone"}},
    {"anthracyclines", "intrathecal injection", 10, "anthracycline intrathecal injection",
     {"daunorubicin", "doxorubicin"}},
    {"vinca alkaloids", "IV overdose", 12, "vinca alkaloid IV overdose", {"vincristine", "vinblastine"}},
    {"vinca alkaloids", "intrathecal injection", 13, "vinca alkaloid intrathecal injection", {"vincristine"}},
    {"purine analogs", "oral poisoning", 14, "purine analog oral poisoning", {"6-mercaptopurine"}},
    {"cyclosporin", "oral poisoning", 15, "cyclosporin:  all incidents", {"adjunct"}},
    {"cyclosporin", "oral overdose", 15, "cyclosporin:  all incidents", {"adjunct"}},
    {"cyclosporin", "IV poisoning", 15, "cyclosporin:  all incidents", {"adjunct"}},
    {"cyclosporin", "IM overdose", 15, "cyclosporin:  all incidents", {"adjunct"}},
    {"cyclosporin", "IM poisoning", 15, "cyclosporin:  all incidents", {"adjunct"}},
    {"allopurinol", "oral poisoning", 16, "allopurinol oral poisoning", {"adjunct"}},
    {"podophyllin", "oral poisoning", 17, "podophyllin oral poisoning", {"prototype for:", "  etoposide", "  teniposide"}},
    {"podophyllin", "systemic absorption", 18, "podophyllin systemic absorption",
     {"prototype for:", "  etoposide", "  teniposide"}},
    {"podophyllin", "injection", 19, "podophyllin injection", {"prototype for:", "  etoposide", "  teniposide"}},
};

// Flattens the catalogue into rows first, so that order is tested along with content: moving an
// offer within its class makes the rows differ.
TEST(Catalogue, EveryKindOfEveryClassLeadsToItsIncidentTitleAndAgents) {
  std::vector<Lookup> seen;
  for (const DrugClass& c : DrugClasses()) {
    for (const Offer& o : c.offers) {
      seen.push_back(Lookup{c.name, KindName(o.kind), o.incident, IncidentTitle(o.incident),
                            std::vector<std::string_view>(o.agents.begin(), o.agents.end())});
    }
  }
  // Stops the test on a different count, since the loop below indexes both lists with the same i.
  ASSERT_EQ(seen.size(), std::size(kLookups));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const Lookup& want = kLookups[i];
    // Reports the row number, as the class name itself may be what is wrong; the later checks name
    // the expected class.
    EXPECT_EQ(seen[i].drugClass, want.drugClass) << i;
    EXPECT_EQ(seen[i].kind, want.kind) << want.drugClass;
    EXPECT_EQ(seen[i].incident, want.incident) << want.drugClass << " " << want.kind;
    EXPECT_EQ(seen[i].title, want.title) << want.drugClass << " " << want.kind;
    EXPECT_EQ(seen[i].agents, want.agents) << want.drugClass << " " << want.kind;
  }
}

// The set drops repeated numbers: kLookups has 23 rows, and the five for cyclosporin share
// incident 15, which leaves 19.
TEST(Catalogue, ElevenClassesReachAllNineteenIncidents) {
  EXPECT_EQ(DrugClasses().size(), static_cast<std::size_t>(kClassCount));
  std::set<int> incidents;
  // Takes the numbers from the expected rows, which the test above holds equal to the real
  // catalogue.
  for (const Lookup& l : kLookups) incidents.insert(l.incident);
  EXPECT_EQ(incidents.size(), static_cast<std::size_t>(kIncidentCount));
  // 0 and 20 are the nearest numbers outside the valid range of 1 to 19.
  for (int outside : {0, -1, 20, 65535}) EXPECT_EQ(IncidentTitle(outside), "") << outside;
}

// Among the classes left out, nitrogen mustards differ by melphalan, and the vinca alkaloids list
// two agents for one kind but one for the other.
TEST(Catalogue, OnlyTheClassesWhoseKindsShareTheirAgentsKeepOneAgentsWindow) {
  std::vector<std::string_view> same;
  for (const DrugClass& c : DrugClasses()) {
    // A class with one kind trivially agrees with itself, so dactinomycin and others like it are
    // skipped to keep the expected list to real comparisons.
    if (c.offers.size() > 1 && c.SameAgentsForEveryKind()) same.push_back(c.name);
  }
  EXPECT_EQ(same, (std::vector<std::string_view>{"methotrexate", "cyclosporin", "podophyllin"}))
      << "methotrexate names no agents for either kind";
}

TEST(Catalogue, TopicsInMenuOrder) {
  EXPECT_EQ(TopicName(Topic::kCases), "Case characteristics");
  EXPECT_EQ(TopicName(Topic::kToxicities), "Reported toxicities and complications");
  EXPECT_EQ(TopicName(Topic::kNonEnglish), "Nonenglish references");
  // The last enumerator's value plus one is the number of topics, so a topic inserted before it
  // without raising kTopicCount fails here.
  EXPECT_EQ(static_cast<int>(Topic::kNonEnglish) + 1, kTopicCount);
}

}  // namespace
}  // namespace misadose
