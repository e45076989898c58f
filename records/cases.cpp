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

// ReadCases on the files of one set, as they stand when it starts.
static std::optional<CaseRecord> ReadCasesInOneSet(const DataFiles& files, int incident) {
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

std::optional<CaseRecord> ReadCases(const DataFiles& files, int incident) {
  return ReadFromOneSet(files, [&] { return ReadCasesInOneSet(files, incident); });
}

std::array<CaseItem, kCaseItemCount> CaseItems(const CaseRecord& r) {
  using enum cases::Pair;
  const auto pair = [&](cases::Pair item, std::string_view label) {
    return CaseItem{label, r.Pair(item, 0), r.Pair(item, 1)};
  };
  return {CaseItem{"Number of cases", Text(r.numberOfCases), {}},
          pair(kAge, "Age (mean/yr)"),
          pair(kWeight, "Weight (mean/kg)"),
          pair(kDose, "Dose (mean/mg)"),
          pair(kNormalizedDose, "Normalized dose (mean/mg/kg)"),
          pair(kDiscovery, "Time to discovery (mean/h)"),
          pair(kPriorExposure, "Prior exposure to drug (mean/wk)"),
          pair(kDeath, "Time to death (mean/days)"),
          CaseItem{"Number of deaths", Text(r.numberOfDeaths), {}}};
}

CaseLines BuildCaseLines(const CaseRecord& r) {
  const std::array<CaseItem, kCaseItemCount> items = CaseItems(r);
  const auto& [number, age, weight, dose, normalized, discovery, prior, death, deaths] = items;
  const auto first = [](const CaseItem& item) { return Join(Join(item.label, ": "), item.first); };
  CaseLines lines{};
  OneItem(lines[0], first(number));
  TwoItems(lines[2], first(age), first(weight));
  TwoItems(lines[3], age.second, weight.second);
  TwoItems(lines[5], first(dose), first(normalized));
  TwoItems(lines[6], dose.second, normalized.second);
  OneItem(lines[8], first(discovery));
  OneItem(lines[9], discovery.second);
  OneItem(lines[11], first(prior));
  OneItem(lines[12], prior.second);
  TwoItems(lines[14], first(death), first(deaths), kDeathsColumn);
  OneItem(lines[15], death.second);
  return lines;
}

}  // namespace misadose
