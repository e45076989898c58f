#include "records/abbreviations.h"

#include <algorithm>
#include <array>

#include "records/catalogue.h"

namespace misadose {

namespace {

// The words of the catalogue's names each abbreviation finds, at the start
// of a word: a drug's own name, or a word that only its class's name holds.
constexpr std::string_view kMethotrexate[] = {"methotrexate"};
constexpr std::string_view kDactinomycin[] = {"dactinomycin"};
constexpr std::string_view kChlorambucil[] = {"chlorambucil"};
constexpr std::string_view kMelphalan[] = {"melphalan"};
constexpr std::string_view kNitrogenMustards[] = {"nitrogen"};
constexpr std::string_view kCisplatin[] = {"cisplatin"};
constexpr std::string_view kCytarabine[] = {"cytarabine"};
constexpr std::string_view kAzacytidine[] = {"azacytidine"};
constexpr std::string_view kPyrimidineAnalogs[] = {"pyrimidine"};
constexpr std::string_view kAzaEither[] = {"azacytidine", "purine"};
constexpr std::string_view kMitoxantrone[] = {"mitoxantrone"};
constexpr std::string_view kDaunorubicin[] = {"daunorubicin"};
constexpr std::string_view kDoxorubicin[] = {"doxorubicin"};
constexpr std::string_view kVincristine[] = {"vincristine"};
constexpr std::string_view kVinblastine[] = {"vinblastine"};
constexpr std::string_view kMercaptopurine[] = {"mercaptopurine"};
constexpr std::string_view kPurineAnalogs[] = {"purine"};
constexpr std::string_view kCyclosporin[] = {"cyclosporin"};
constexpr std::string_view kEtoposide[] = {"etoposide"};
constexpr std::string_view kTeniposide[] = {"teniposide"};

// Written as on a chart; the drug as the reader is told it. Only
// abbreviations in wide use for these drugs. "AZA" is written for two
// drugs, and finds both. The drugs the catalogue lists by their class only
// are here by their names too, so that their names find the class.
constexpr std::array<search::Abbreviation, 28> kAbbreviations = {{
    {"MTX", "methotrexate", kMethotrexate},
    {"ACT-D", "dactinomycin", kDactinomycin},
    {"CLB", "chlorambucil", kChlorambucil},
    {"L-PAM", "melphalan", kMelphalan},
    {"CPM", "cyclophosphamide", kNitrogenMustards},
    {"CDDP", "cisplatin", kCisplatin},
    {"DDP", "cisplatin", kCisplatin},
    {"ara-C", "cytarabine", kCytarabine},
    {"5-aza", "5-azacytidine", kAzacytidine},
    {"AZA", "azacytidine or azathioprine", kAzaEither},
    {"5-FU", "fluorouracil", kPyrimidineAnalogs},
    {"DHAD", "mitoxantrone", kMitoxantrone},
    {"DNR", "daunorubicin", kDaunorubicin},
    {"DOX", "doxorubicin", kDoxorubicin},
    {"ADR", "doxorubicin", kDoxorubicin},
    {"VCR", "vincristine", kVincristine},
    {"VBL", "vinblastine", kVinblastine},
    {"VLB", "vinblastine", kVinblastine},
    {"6-MP", "6-mercaptopurine", kMercaptopurine},
    {"6-TG", "thioguanine", kPurineAnalogs},
    {"CsA", "cyclosporin", kCyclosporin},
    {"CyA", "cyclosporin", kCyclosporin},
    {"VP-16", "etoposide", kEtoposide},
    {"VM-26", "teniposide", kTeniposide},
    {"cyclophosphamide", "cyclophosphamide", kNitrogenMustards},
    {"fluorouracil", "fluorouracil", kPyrimidineAnalogs},
    {"thioguanine", "thioguanine", kPurineAnalogs},
    {"azathioprine", "azathioprine", kPurineAnalogs},
}};

// The drugs above that the catalogue lists only by their class.
struct Listed {
  std::string_view drug, className;
};
constexpr std::array<Listed, 4> kByClassOnly = {{
    {"cyclophosphamide", "nitrogen mustards"},
    {"fluorouracil", "pyrimidine analogs"},
    {"thioguanine", "purine analogs"},
    {"azathioprine", "purine analogs"},
}};

}  // namespace

std::span<const search::Abbreviation> WardAbbreviations() { return kAbbreviations; }

std::string_view ClassOnly(const search::Abbreviation& a) {
  for (const Listed& l : kByClassOnly) {
    if (l.drug == a.drug) return l.className;
  }
  return {};
}

std::span<const std::string> DrugWords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    const auto addWords = [&](std::string_view name) {
      const std::string folded = search::Fold(name);
      if (!folded.empty() && folded.back() == ':') return;  // a heading of an agents window
      std::size_t i = 0;
      while (i < folded.size()) {
        while (i < folded.size() && !search::IsWordByte(folded[i])) ++i;
        const std::size_t at = i;
        while (i < folded.size() && search::IsWordByte(folded[i])) ++i;
        if (i - at >= 3) out.push_back(folded.substr(at, i - at));
      }
    };
    for (const DrugClass& c : DrugClasses()) {
      addWords(c.name);
      for (const Offer& o : c.offers) {
        for (std::string_view agent : o.agents) addWords(agent);
      }
    }
    for (const search::Abbreviation& a : kAbbreviations) {
      out.push_back(search::Squeezed(search::Fold(a.written)));
      addWords(a.drug);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  return words;
}

bool IsDrugWord(std::string_view folded) {
  const std::span<const std::string> words = DrugWords();
  return std::binary_search(words.begin(), words.end(), folded, std::less<>());
}

}  // namespace misadose
