// The incident titles, in number order, to label the incidents of a source
// file for the people who maintain it. Only comments carry them: the data
// files are keyed by number alone.
#pragma once

#include <array>
#include <string_view>

#include "topics/layout.h"

namespace misadose::data {

inline constexpr std::array<std::string_view, layout::kIncidents> kIncidentTitles = {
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

}  // namespace misadose::data
