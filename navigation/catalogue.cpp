/*
 * Maps a pair of menu rows, or an incident number, to an entry of one fixed table. Both lookups
 * scan it from the top and stop at the first match. The lookup by rows writes into the caller's
 * array and number; the lookup by number returns a view of the table's own literal, which stays
 * valid for the whole run.
 */
#include "navigation/catalogue.h"

#include <array>

#include "text/fields.h"

namespace misadose {

namespace {

// A kind row of 0 means the class row alone selects the entry.
constexpr std::uint16_t kAnyKind = 0;

struct CatalogueEntry {
  std::uint16_t incident;
  std::string_view title;
  std::uint16_t classRow;
  std::uint16_t kindRow;
};

// Class rows 8, 10, 14, 15 and 16 have one entry each, so their kind can be ignored; an entry
// placed after a kAnyKind one of the same class would never be reached.
constexpr std::array<CatalogueEntry, kIncidentCount> kCatalogue = {{
    {1, "methotrexate intrathecal overdose", 7, 7},
    {2, "methotrexate oral poisoning", 7, 8},
    {3, "dactinomycin IV overdose", 8, kAnyKind},
    {4, "nitrogen mustard oral overdose", 9, 11},
    {5, "nitrogen mustard oral poisoning", 9, 9},
    {6, "nitrogen mustard IV overdose", 9, 10},
    {7, "platinum compound IV overdose", 10, kAnyKind},
    {8, "pyrimidine analog intrathecal overdose", 11, 11},
    {9, "pyrimidine analog IV overdose", 11, 12},
    {10, "anthracycline intrathecal injection", 12, 13},
    {11, "anthracycline IV overdose", 12, 12},
    {12, "vinca alkaloid IV overdose", 13, 13},
    {13, "vinca alkaloid intrathecal injection", 13, 14},
    {14, "purine analog oral poisoning", 14, kAnyKind},
    {15, "cyclosporin:  all incidents", 15, kAnyKind},
    {16, "allopurinol oral poisoning", 16, kAnyKind},
    {17, "podophyllin oral poisoning", 17, 17},
    {18, "podophyllin systemic absorption", 17, 18},
    {19, "podophyllin injection", 17, 19},
}};

consteval std::size_t LongestTitle() {
  std::size_t n = 0;
  for (const CatalogueEntry& e : kCatalogue) n = e.title.size() > n ? e.title.size() : n;
  return n;
}
static_assert(LongestTitle() == kLongestIncidentTitle);

}  // namespace

void IncidentTitle(std::uint16_t classRow, std::uint16_t kindRow, std::span<char> title, std::uint16_t& incident) {
  ClearField(title);
  for (const CatalogueEntry& e : kCatalogue) {
    if (e.classRow != classRow) continue;
    if (e.kindRow != kAnyKind && e.kindRow != kindRow) continue;
    Append(title, e.title);
    incident = e.incident;
    break;
  }
  // A cut can leave a blank at the end: 13 characters hold "cyclosporin: ", which becomes
  // "cyclosporin:".
  TrimRight(title);
}

std::string_view TitleOfIncident(std::uint16_t incident) {
  for (const CatalogueEntry& e : kCatalogue) {
    if (e.incident == incident) return e.title;
  }
  return {};
}

}  // namespace misadose
