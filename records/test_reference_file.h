// A made-up reference list for the tests of the reader and of the screen:
// every line of "sortref.cdf" names its own number.
#pragma once

#include <cstdint>
#include <string>

#include "records/layout.h"
#include "tests/support/scratch_dir.h"

namespace misadose::testing {

// Line i of the list (counted from 1), 76 characters.
inline std::string RefLine(std::uint32_t i) {
  std::string s = "Nobody A" + std::to_string(i) + ". Placeholder title number " + std::to_string(i) +
                  ". Imaginary J Tests. 0000;" + std::to_string(i) + ".";
  s.resize(layout::sortref::kLineWidth, ' ');
  return s;
}

// The whole file: every line the layout has, each ending in CR LF.
inline std::string ReferenceFile() {
  namespace lay = layout::sortref;
  Bytes file;
  for (std::uint32_t i = 1; i <= lay::kLines; ++i) {
    file.Put(lay::LineAt(i), RefLine(i));
    file.Put(lay::LineAt(i) + lay::kLineWidth, "\r\n");
  }
  return file.str();
}

}  // namespace misadose::testing
