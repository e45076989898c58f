/*
 * Holds the menu data in constexpr tables and answers lookups by enum value or incident number. A
 * choice is followed from a class to one of its offers, and from there to the agents to show and
 * the number that IncidentTitle turns into a title. The views and spans handed out point into
 * static storage, so they stay valid for the whole run. Checks run by the compiler tie the tables
 * together, so an offer with a bad number or a class without offers stops the build.
 */
#include "records/catalogue.h"

#include <array>

namespace misadose {

namespace {

using enum IncidentKind;

// Indexed by the enumerator's value, so the names must keep the order of IncidentKind:
// kIvPoisoning is 7 and finds "IV poisoning". A missing last entry would still compile and leave
// that kind with an empty name.
constexpr std::array<std::string_view, kKindCount> kKindNames = {
    "intrathecal overdose", "oral poisoning", "IV overdose",  "oral overdose", "intrathecal injection",
    "systemic absorption",  "injection",      "IV poisoning", "IM overdose",   "IM poisoning",
};

// Incident n has its title at entry n - 1, so incident 4 reads entry 3, "nitrogen mustard oral
// overdose". Swapping two entries passes the compile-time checks but gives both incidents the
// wrong title.
constexpr std::array<std::string_view, kIncidentCount> kTitles = {
    "methotrexate intrathecal overdose",
    "methotrexate oral poisoning",
    "dactinomycin IV overdose",
    "nitrogen mustard oral overdose",
    "nitrogen mustard oral poisoning",
    "nitrogen mustard IV overdose",
    "platinum compound IV overdose",
    "pyrimidine analog intrathecal overdose",
    "pyrimidine analog IV overdose",
    "anthracycline intrathecal injection",
    "anthracycline IV overdose",
    "vinca alkaloid IV overdose",
    "vinca alkaloid intrathecal injection",
    "purine analog oral poisoning",
    "cyclosporin:  all incidents",
    "allopurinol oral poisoning",
    "podophyllin oral poisoning",
    "podophyllin systemic absorption",
    "podophyllin injection",
};

consteval int LongestTitle() {
  std::size_t n = 0;
  for (std::string_view t : kTitles) n = t.size() > n ? t.size() : n;
  return static_cast<int>(n);
}
// Ties the constant in the header to the table: a new title of 39 characters fails here until the
// constant follows.
static_assert(LongestTitle() == kLongestIncidentTitle);

// The lines of the agents windows. The last two of the podophyllin window
// are indented under the line before them.
constexpr std::string_view kChlorambucil[] = {"chlorambucil"};
constexpr std::string_view kMelphalan[] = {"melphalan"};
constexpr std::string_view kCisplatin[] = {"cisplatin"};
constexpr std::string_view kCytarabine[] = {"cytarabine"};
constexpr std::string_view kAzacytidine[] = {"5-azacytidine"};
constexpr std::string_view kMitoxantrone[] = {"mitoxantrone"};
constexpr std::string_view kDaunorubicinDoxorubicin[] = {"daunorubicin", "doxorubicin"};
constexpr std::string_view kVincristineVinblastine[] = {"vincristine", "vinblastine"};
constexpr std::string_view kVincristine[] = {"vincristine"};
constexpr std::string_view kMercaptopurine[] = {"6-mercaptopurine"};
constexpr std::string_view kAdjunct[] = {"adjunct"};
constexpr std::string_view kPrototype[] = {"prototype for:", "  etoposide", "  teniposide"};

constexpr Offer kMethotrexate[] = {{kIntrathecalOverdose, 1, {}}, {kOralPoisoning, 2, {}}};
constexpr Offer kDactinomycin[] = {{kIvOverdose, 3, {}}};
// The order is that of the submenu, not of the incident numbers: 5, 6, then 4.
constexpr Offer kNitrogenMustards[] = {
    {kOralPoisoning, 5, kChlorambucil}, {kIvOverdose, 6, kMelphalan}, {kOralOverdose, 4, kChlorambucil}};
constexpr Offer kPlatinum[] = {{kIvOverdose, 7, kCisplatin}};
constexpr Offer kPyrimidines[] = {{kIntrathecalOverdose, 8, kCytarabine}, {kIvOverdose, 9, kAzacytidine}};
constexpr Offer kAnthracyclines[] = {{kIvOverdose, 11, kMitoxantrone},
                                     {kIntrathecalInjection, 10, kDaunorubicinDoxorubicin}};
constexpr Offer kVincas[] = {{kIvOverdose, 12, kVincristineVinblastine}, {kIntrathecalInjection, 13, kVincristine}};
constexpr Offer kPurines[] = {{kOralPoisoning, 14, kMercaptopurine}};
// Five kinds lead to one incident, so an incident number may repeat within a class while a kind
// may not.
constexpr Offer kCyclosporin[] = {{kOralPoisoning, 15, kAdjunct},
                                  {kOralOverdose, 15, kAdjunct},
                                  {kIvPoisoning, 15, kAdjunct},
                                  {kImOverdose, 15, kAdjunct},
                                  {kImPoisoning, 15, kAdjunct}};
constexpr Offer kAllopurinol[] = {{kOralPoisoning, 16, kAdjunct}};
constexpr Offer kPodophyllin[] = {
    {kOralPoisoning, 17, kPrototype}, {kSystemicAbsorption, 18, kPrototype}, {kInjection, 19, kPrototype}};

constexpr std::array<DrugClass, kClassCount> kClasses = {{
    {"methotrexate", kMethotrexate},
    {"dactinomycin", kDactinomycin},
    {"nitrogen mustards", kNitrogenMustards},
    {"platinum compounds", kPlatinum},
    {"pyrimidine analogs", kPyrimidines},
    {"anthracyclines", kAnthracyclines},
    {"vinca alkaloids", kVincas},
    {"purine analogs", kPurines},
    {"cyclosporin", kCyclosporin},
    {"allopurinol", kAllopurinol},
    {"podophyllin", kPodophyllin},
}};

// Compares the text of the lines, not the arrays' addresses. Two empty lists are equal, which is
// how methotrexate counts as naming the same agents throughout.
constexpr bool SameLines(std::span<const std::string_view> a, std::span<const std::string_view> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Every kind of every class is listed once within its class, and each of
// the 19 incidents is reached.
consteval bool EveryIncidentReached() {
  // One slot more than there are incidents, so that the number itself is the index; slot 0 is
  // never set.
  std::array<bool, kIncidentCount + 1> reached{};
  for (const DrugClass& c : kClasses) {
    if (c.offers.empty()) return false;
    for (std::size_t i = 0; i < c.offers.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (c.offers[i].kind == c.offers[j].kind) return false;
      }
      const int n = c.offers[i].incident;
      // The range is tested before the number is used as an index into the reached slots.
      if (n < 1 || n > kIncidentCount) return false;
      reached[static_cast<std::size_t>(n)] = true;
    }
  }
  for (int n = 1; n <= kIncidentCount; ++n) {
    if (!reached[static_cast<std::size_t>(n)]) return false;
  }
  return true;
}
static_assert(EveryIncidentReached());

}  // namespace

// A value cast from outside the enum makes at() throw instead of reading past the table.
std::string_view KindName(IncidentKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)); }

// Comparing each offer with the first is enough, because equality carries over between the others.
// A class with a single offer is true.
bool DrugClass::SameAgentsForEveryKind() const {
  for (const Offer& o : offers) {
    if (!SameLines(o.agents, offers.front().agents)) return false;
  }
  return true;
}

std::span<const DrugClass> DrugClasses() { return kClasses; }

std::string_view IncidentTitle(int incident) {
  // Zero has to be caught before the subtraction below, whose result of -1 would become a huge
  // index.
  if (incident < 1 || incident > kIncidentCount) return {};
  return kTitles[static_cast<std::size_t>(incident - 1)];
}


}  // namespace misadose
