#include "records/cases.h"

#include <string>

#include "records/record_file.h"

namespace misadose {

namespace {

namespace cases = layout::cases;
using CaseLine = Chars<kCaseLineWidth>;

// Where the right-hand item of a two-item line starts.
constexpr std::size_t kRightColumn = 34;
constexpr std::size_t kDeathsColumn = 50;

void OneItem(CaseLine& line, std::string_view item) { Assign(line, item); }

// The right item starts at its column, or right after a left item that
// already reaches it; text beyond the line's end is cut.
void TwoItems(CaseLine& line, std::string_view left, std::string_view right, std::size_t rightAt = kRightColumn) {
  Assign(line, left);
  PadTo(line, rightAt);
  Append(line, right);
}

std::string Join(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

}  // namespace

std::string_view CaseRecord::Pair(cases::Pair item, int line) const {
  return Text(pairs.at(static_cast<std::size_t>(item)).at(static_cast<std::size_t>(line)));
}

std::optional<CaseRecord> ReadCases(const DataFiles& files, int incident) {
  files.Refresh();
  RecordFile file(files, cases::kFile);
  if (!file.IsOpen()) return std::nullopt;
  CaseRecord r;
  // The fields are read in file order; the number of deaths follows the
  // last paired field directly.
  const std::uint32_t record = cases::RecordAt(static_cast<std::uint32_t>(incident));
  file.SetFilePos(record + cases::kNumberOfCases.offset);
  file.ReadField(r.numberOfCases);
  TrimBoth(r.numberOfCases);
  for (int item = 0; item < cases::kPairCount; ++item) {
    for (int line = 0; line < 2; ++line) {
      auto& field = r.pairs[static_cast<std::size_t>(item)][static_cast<std::size_t>(line)];
      file.SetFilePos(record + cases::PairField(static_cast<cases::Pair>(item), line + 1).offset);
      file.ReadField(field);
      TrimBoth(field);
    }
  }
  file.ReadField(r.numberOfDeaths);
  TrimBoth(r.numberOfDeaths);

  // At most six comment lines; nothing after an empty line is read.
  for (int j = 0; j < r.comments.size(); ++j) {
    auto& comment = r.comments[j];
    file.SetFilePos(record + cases::kCommentsAt + cases::kCommentWidth * static_cast<std::uint32_t>(j));
    ClearField(comment);
    file.ReadField(comment);
    TrimRight(comment);
    if (Length(comment) == 0) break;
    r.commentCount = j + 1;
  }
  return r;
}

CaseLines BuildCaseLines(const CaseRecord& r) {
  using enum cases::Pair;
  CaseLines lines{};
  OneItem(lines[0], Join("Number of cases: ", Text(r.numberOfCases)));
  TwoItems(lines[2], Join("Age (mean/yr): ", r.Pair(kAge, 0)), Join("Weight (mean/kg): ", r.Pair(kWeight, 0)));
  TwoItems(lines[3], r.Pair(kAge, 1), r.Pair(kWeight, 1));
  TwoItems(lines[5], Join("Dose (mean/mg): ", r.Pair(kDose, 0)),
           Join("Normalized dose (mean/mg/kg): ", r.Pair(kNormalizedDose, 0)));
  TwoItems(lines[6], r.Pair(kDose, 1), r.Pair(kNormalizedDose, 1));
  OneItem(lines[8], Join("Time to discovery (mean/h): ", r.Pair(kDiscovery, 0)));
  OneItem(lines[9], r.Pair(kDiscovery, 1));
  OneItem(lines[11], Join("Prior exposure to drug (mean/wk): ", r.Pair(kPriorExposure, 0)));
  OneItem(lines[12], r.Pair(kPriorExposure, 1));
  TwoItems(lines[14], Join("Time to death (mean/days): ", r.Pair(kDeath, 0)),
           Join("Number of deaths: ", Text(r.numberOfDeaths)), kDeathsColumn);
  OneItem(lines[15], r.Pair(kDeath, 1));
  return lines;
}

}  // namespace misadose
