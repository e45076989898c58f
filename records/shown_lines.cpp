#include "records/shown_lines.h"

#include <algorithm>

#include "records/cases.h"
#include "text/fields.h"

namespace misadose {

namespace {

class Builder {
 public:
  explicit Builder(TopicLines& out) : out_(out) {}
  TopicLines& out() { return out_; }
  // Room for `more` lines, so that a long topic's lines are not moved as
  // they come.
  void Reserve(std::size_t more) { out_.lines.reserve(out_.lines.size() + more); }
  void Line(TopicPlace::In in, int part, int line, std::string_view text, int shown = 80, bool closing = false) {
    out_.lines.push_back(ShownLine{TopicPlace{in, part, line}, text, shown, closing});
  }

 private:
  TopicLines& out_;
};

using In = TopicPlace::In;

void CaseLinesOf(const std::optional<CaseRecord>& read, Builder& b) {
  if (!read) return;
  const CaseRecord& record = *read;
  const auto built = std::make_shared<const CaseLines>(BuildCaseLines(record));
  b.out().built = built;
  const CaseLines& lines = *built;
  b.Reserve(static_cast<std::size_t>(lines.size() + record.comments.size()));
  for (int i = 0; i < lines.size(); ++i) b.Line(In::kLines, 0, i, Text(lines[i]));
  for (int j = 0; j < std::clamp(record.commentCount, 0, record.comments.size()); ++j) {
    b.Line(In::kComments, 0, j, Text(record.comments[j]));
  }
}

void ToxicityLinesOf(const ToxicityList& list, Builder& b) {
  const int count = std::clamp(list.count, 0, list.lines.size());
  b.Reserve(static_cast<std::size_t>(count));
  // The list ends with an empty line and its end line, the same for all.
  for (int i = 0; i < count; ++i) {
    b.Line(In::kLines, 0, i, Text(*list.lines[i]), kToxicityLineShown, i >= count - 2);
  }
}

void TherapyLinesOf(const InterventionTable& table, Builder& b) {
  const int count = std::clamp(table.count, 0, table.indications.size());
  // The ranges follow one another: the last one ends where the lines do.
  const int lines = count > 0 ? std::clamp(table.ranges[count - 1].last + 1, 0, table.lines.size()) : 0;
  b.Reserve(static_cast<std::size_t>(count + lines));
  for (int k = 0; k < count; ++k) {
    b.Line(In::kIndication, k, 0, Text(table.indications[k]));
    const TherapyRange range = table.ranges[k];
    for (int i = std::max(range.first, 0); i <= std::min(range.last, table.lines.size() - 1); ++i) {
      b.Line(In::kTherapy, k, i, Text(*table.lines[i]), kTherapyLineShown);
    }
  }
}

void ManagementLinesOf(const ManagementTable& table, Builder& b) {
  const int menuLines = std::clamp(table.MenuLines(), 0, kManagementMenuLinesMax);
  // The texts the menu reaches: one for each pair of menu lines.
  const int sections = std::min((menuLines + 1) / 2, kManagementSections - 1);
  const auto length = [&](int s) { return std::clamp(table.counts[s], 0, kManagementSectionLines); };
  int count = menuLines;
  for (int s = 1; s <= sections; ++s) count += length(s);
  b.Reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < menuLines; ++i) b.Line(In::kMenu, 0, i, Text(table.menu[i]));
  for (int s = 1; s <= sections; ++s) {
    for (int i = 0; i < length(s); ++i) {
      b.Line(In::kSection, s, i, Text(*table.texts[s][i]));
    }
  }
}

void ReferenceLinesOf(const ReferenceList& list, Builder& b) {
  b.Reserve(kReferenceLinesShown);
  for (int i = 0; i < kReferenceLinesShown; ++i) b.Line(In::kLines, 0, i, Text(list.lines[i]));
}

void NonEnglishLinesOf(const NonEnglishList& list, Builder& b) {
  std::size_t count = 0;
  for (int r = 0; r < kNonEnglishReferences; ++r) {
    count += static_cast<std::size_t>(kCitationLines + std::clamp(list.abstractLines[r], 0, kAbstractLinesMax));
  }
  b.Reserve(count);
  for (int r = 0; r < kNonEnglishReferences; ++r) {
    for (int k = 0; k < kCitationLines; ++k) b.Line(In::kCitation, r, k, Text(list.citations[r][k]));
    for (int k = 0; k < std::clamp(list.abstractLines[r], 0, kAbstractLinesMax); ++k) {
      b.Line(In::kAbstract, r, k, Text(*list.abstracts[r][k]));
    }
  }
}

void NonEnglishPageOf(const NonEnglishList& list, TopicLines& out) {
  for (const auto& row : list.intro) out.page.emplace_back(Text(row));
}

template <typename Part, typename Lines>
TopicLines LinesOf(Topic topic, const Part& part, Lines lines) {
  TopicLines out;
  out.topic = topic;
  Builder b(out);
  lines(part, b);
  return out;
}

}  // namespace

TopicLines ShownLinesOf(const std::optional<CaseRecord>& record) {
  return LinesOf(Topic::kCases, record, CaseLinesOf);
}
TopicLines ShownLinesOf(const ToxicityList& list) { return LinesOf(Topic::kToxicities, list, ToxicityLinesOf); }
TopicLines ShownLinesOf(const InterventionTable& table) {
  TopicLines out = LinesOf(Topic::kInterventions, table, TherapyLinesOf);
  if (out.lines.empty()) out.page.emplace_back(Text(table.indications[0]));
  return out;
}
TopicLines ShownLinesOf(const ManagementTable& table) {
  return LinesOf(Topic::kManagement, table, ManagementLinesOf);
}
TopicLines ShownLinesOf(const ReferenceList& list) { return LinesOf(Topic::kReferences, list, ReferenceLinesOf); }
TopicLines ShownLinesOf(const NonEnglishList& list) {
  TopicLines out = LinesOf(Topic::kNonEnglish, list, NonEnglishLinesOf);
  NonEnglishPageOf(list, out);
  return out;
}

TopicLines ShownLinesOf(Topic topic, int incident, const TopicShelf& shelf, MissingFiles missing) {
  TopicLines out;
  switch (topic) {
    case Topic::kCases:
      out = ShownLinesOf(shelf.cases);
      break;
    case Topic::kToxicities:
      out = ShownLinesOf(shelf.toxicities);
      break;
    case Topic::kInterventions:
      out = ShownLinesOf(shelf.interventions);
      break;
    case Topic::kManagement:
      out = ShownLinesOf(shelf.management);
      break;
    case Topic::kReferences:
      out = ShownLinesOf(shelf.references);
      break;
    case Topic::kNonEnglish:
      out = ShownLinesOf(shelf.nonEnglish);
      break;
  }
  out.incident = Describe(topic).Shared() ? 0 : incident;
  out.missing = std::move(missing);
  out.damage = shelf.damage[static_cast<std::size_t>(Describe(topic).MenuRow())];
  return out;
}

std::span<const ShownLine> TopicLines::Part(TopicPlace::In in, int part) const {
  const auto of = [&](const ShownLine& l) { return l.place.in == in && l.place.part == part; };
  const auto first = std::find_if(lines.begin(), lines.end(), of);
  const auto end = std::find_if_not(first, lines.end(), of);
  // As a pointer and a count, which every standard library it is built with
  // takes (the browser edition's libc++ has no span of two iterators).
  return {lines.data() + (first - lines.begin()), static_cast<std::size_t>(end - first)};
}

TopicLines ReadShownLines(const TopicDescriptor& topic, const DataFiles& files, int incident, TopicShelf& shelf,
                          BlockHeap& heap) {
  MissingFiles missing = topic.read(files, incident, shelf, heap);
  return ShownLinesOf(topic.id, incident, shelf, std::move(missing));
}

}  // namespace misadose
