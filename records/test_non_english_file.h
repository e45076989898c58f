// A made-up "nonrefs.cdf" for the tests of the reader and of the screen:
// every citation and abstract line names its reference and its line, both
// counted from 1 as in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/layout.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"

namespace misadose::testing {

// Made-up citations and abstracts, 76 characters each.
inline std::string Citation(std::uint32_t ref, std::uint32_t k) {
  return Fit("Invented ref " + std::to_string(ref) + ", citation line " + std::to_string(k) + " (fictitious)",
             layout::nonrefs::kLineWidth);
}
inline std::string AbstractLine(std::uint32_t ref, std::uint32_t k) {
  return Fit("Abstract " + std::to_string(ref) + "." + std::to_string(k) + " of an imaginary paper",
             layout::nonrefs::kLineWidth);
}

// The 38 records one after the other; `written` gives each record's count
// field and as many abstract lines as it says.
inline std::string NonEnglishFile(const std::vector<std::uint16_t>& written) {
  namespace lay = layout::nonrefs;
  Bytes file;
  std::uint32_t record = 0;
  for (std::uint32_t i = 1; i <= lay::kReferences; ++i) {
    const std::uint16_t a = written[i - 1];
    file.Number(record + lay::kAbstractCount.offset, lay::kAbstractCount.width, a);
    file.Put(record + lay::kAbstractCount.width, "\r\n");
    for (std::uint32_t k = 1; k <= lay::kCitationLines; ++k) {
      file.Put(record + lay::kCitationsAt + lay::kLineStride * (k - 1), Citation(i, k) + "\r\n");
    }
    for (std::uint32_t k = 1; k <= a; ++k) {
      file.Put(record + lay::kAbstractAt + lay::kLineStride * (k - 1), AbstractLine(i, k) + "\r\n");
    }
    record += lay::RecordLength(a);
  }
  return file.str();
}

// Abstract counts: 9 lines for reference 1, none for 2, 7 for 3, 2 for 5
// and 1 for 38.
inline std::vector<std::uint16_t> SomeAbstracts() {
  std::vector<std::uint16_t> written(layout::nonrefs::kReferences, 0);
  written[0] = 9;
  written[2] = 7;
  written[4] = 2;
  written[37] = 1;
  return written;
}

// The introduction page, as the topic shows it.
inline const std::vector<std::string> kNonEnglishIntro = {
    "There are a number of references in the nonenglish litera-",
    "ture about mishaps involving antineoplastic agents.  They",
    "include case reports, reports of trials, and reviews of",
    "clinical practice.  This material is presented to provide",
    "additional information, which may be useful for the manage-",
    "ment of a case, or of interest to the professional who",
    "wishes to investigate this issue further.  Some of the",
    "references include English-language abstracts, and those are",
    "also presented in this section.",
    "",
    std::string(17, ' ') + "Press any key to proceed",
};

}  // namespace misadose::testing
