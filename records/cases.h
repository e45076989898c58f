// Case characteristics: the summary of the published cases of one
// incident, one record of "cases.cdf", and the lines the case window shows
// of it.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "records/data_files.h"
#include "records/layout.h"
#include "text/fields.h"
#include "text/table.h"

namespace misadose {

struct CaseRecord {
  Chars<layout::cases::kNumberOfCases.width> numberOfCases{};
  // First and second line of each paired field, in the order of
  // layout::cases::Pair.
  std::array<std::array<Chars<layout::cases::kPairWidth>, 2>, layout::cases::kPairCount> pairs{};
  Chars<layout::cases::kNumberOfDeaths.width> numberOfDeaths{};
  Table<Chars<layout::cases::kCommentWidth>, layout::cases::kCommentLines> comments{};
  int commentCount = 0;

  // Line 0 or 1 of a paired field.
  std::string_view Pair(layout::cases::Pair item, int line) const;
};

// Reads the incident's record; nothing when "cases.cdf" cannot be opened.
// The comments are the lines before the first empty one.
std::optional<CaseRecord> ReadCases(const DataFiles& files, int incident);

// The items of the case window in the order it shows them, each with its
// label ("Age (mean/yr)"; the window writes it followed by ": ") and its
// lines: the text after the label, and the line below it (empty for the
// two numbers, which have one line). The reports list them so.
struct CaseItem {
  std::string_view label;
  std::string_view first;
  std::string_view second;
};
inline constexpr int kCaseItemCount = 9;
std::array<CaseItem, kCaseItemCount> CaseItems(const CaseRecord& record);

// The sixteen lines of the case window: each item with its label, two-item
// lines in two columns, a blank line between the groups.
inline constexpr int kCaseLineCount = 16;
inline constexpr int kCaseLineWidth = 78;
using CaseLines = Table<Chars<kCaseLineWidth>, kCaseLineCount>;
CaseLines BuildCaseLines(const CaseRecord& record);

}  // namespace misadose
