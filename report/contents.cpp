#include "report/contents.h"

#include <algorithm>

#include "records/cases.h"
#include "records/catalogue.h"
#include "records/interventions.h"
#include "records/layout.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
#include "records/time_scale.h"
#include "records/toxicities.h"
#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose::report {

namespace {

// A line with its timeline at `at`, as far as the window shows it.
TimedLine Timed(std::span<const char> line, std::size_t at, std::size_t width) {
  std::string_view text = Text(line);
  text = text.substr(0, std::min(text.size(), width));
  TimedLine out;
  out.shown = Shown(text);
  out.label = Shown(text.substr(0, std::min(text.size(), at)));
  if (text.size() > at) {
    const std::string_view bar = text.substr(at, timescale::kScale.size());
    out.bar = ReadBar(bar);
    if (text.size() > at + bar.size()) {
      out.after = Shown(text.substr(at + bar.size()));
      out.after.erase(0, out.after.find_first_not_of(' '));
    }
  }
  return out;
}

// The lines without the blank ones at their end.
void DropTrailingBlanks(std::vector<std::string>& lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
}

CasesTopicText ReadCasesTopic(const DataFiles& files, int incident) {
  CasesTopicText out;
  const std::optional<CaseRecord> record = ReadCases(files, incident);
  if (!record) {
    out.missing.push_back(layout::cases::kFile);
    return out;
  }
  out.read = true;
  const CaseLines lines = BuildCaseLines(*record);
  for (int i = 0; i < lines.size(); ++i) out.lines[static_cast<std::size_t>(i)] = Shown(Text(lines[i]));
  for (const CaseItem& item : CaseItems(*record)) {
    out.items.push_back({std::string(item.label), Shown(item.first), Shown(item.second)});
  }
  for (int j = 0; j < std::clamp(record->commentCount, 0, record->comments.size()); ++j) {
    out.comments.push_back(Shown(Text(record->comments[j])));
  }
  return out;
}

ToxicitiesTopicText ReadToxicitiesTopic(const DataFiles& files, int incident, ToxicityList& list) {
  ToxicitiesTopicText out;
  out.missing = ReadToxicities(files, incident, list);
  const int count = std::clamp(list.count, 0, list.lines.size());
  for (int i = 0; i < count; ++i) out.lines.push_back(Shown(Text(*list.lines[i]), kToxicityLineShown));
  if (count < 2) return out;
  // Each entry: its first line, its text lines, an empty line; the list
  // ends with an empty line and the end line.
  const int entriesEnd = count - 2;
  for (int i = 0; i < entriesEnd;) {
    ToxicityEntryText entry;
    entry.first = Timed(*list.lines[i++], layout::tox::kTimelineAt, kToxicityLineShown);
    while (i < entriesEnd && Length(*list.lines[i]) > 0) {
      entry.more.push_back(out.lines[static_cast<std::size_t>(i++)]);
    }
    ++i;
    out.entries.push_back(std::move(entry));
  }
  out.endLine = out.lines.back();
  return out;
}

InterventionsTopicText ReadInterventionsTopic(const DataFiles& files, int incident, InterventionTable& table) {
  InterventionsTopicText out;
  out.missing = ReadInterventions(files, incident, table);
  const int count = std::clamp(table.count, 0, table.indications.size());
  if (count == 0 && out.missing.empty()) out.noneReported = Shown(Text(table.indications[0]));
  for (int k = 0; k < count; ++k) {
    IndicationText indication;
    indication.name = Shown(Text(table.indications[k]));
    const int first = std::clamp(table.ranges[k].first, 0, table.lines.size());
    const int last = std::clamp(table.ranges[k].last, -1, table.lines.size() - 1);
    for (int j = first; j <= last; ++j) {
      indication.lines.push_back(Shown(Text(*table.lines[j]), kTherapyLineShown));
    }
    // Each therapy: its three lines and an empty one.
    constexpr int kLines = static_cast<int>(layout::therapy::kLinesPerRecord);
    for (int j = first; j + kLines - 1 <= last; j += kLines + 1) {
      TherapyText therapy;
      therapy.first = Timed(*table.lines[j], layout::therapy::kTimelineAt, kTherapyLineShown);
      for (int m = 1; m < kLines; ++m) therapy.more.push_back(indication.lines[static_cast<std::size_t>(j + m - first)]);
      indication.therapies.push_back(std::move(therapy));
    }
    out.indications.push_back(std::move(indication));
  }
  return out;
}

ManagementTopicText ReadManagementTopic(const DataFiles& files, int incident, ManagementTable& table) {
  ManagementTopicText out;
  out.missing = ReadManagement(files, incident, table);
  const int menuLines = std::clamp(table.MenuLines(), 0, kManagementMenuLinesMax);
  for (int i = 0; 2 * i < menuLines; ++i) {
    MeasureText measure;
    measure.name = Shown(Text(table.menu[2 * i]));
    if (2 * i + 1 < menuLines) measure.when = Shown(Text(table.menu[2 * i + 1]));
    const int section = i + 1;
    const int length = std::clamp(table.counts[section], 0, kManagementSectionLines);
    for (int k = 0; k < length; ++k) measure.text.push_back(Shown(Text(*table.texts[section][k])));
    out.measures.push_back(std::move(measure));
  }
  return out;
}

ReferencesTopicText ReadReferencesTopic(const DataFiles& files, ReferenceList& list) {
  ReferencesTopicText out;
  out.missing = ReadReferences(files, list);
  if (!out.missing.empty()) return out;
  for (int i = 0; i < kReferenceLinesShown; ++i) out.lines.push_back(Shown(Text(list.lines[i])));
  return out;
}

NonEnglishTopicText ReadNonEnglishTopic(const DataFiles& files, BlockHeap& heap, NonEnglishList& list) {
  NonEnglishTopicText out;
  FreeAbstracts(heap, list);  // those of an earlier reading
  out.missing = ReadNonEnglish(files, heap, list);
  if (!out.missing.empty()) return out;
  // The page ends with a blank line and its prompt.
  for (std::size_t i = 0; i + 2 < list.intro.size(); ++i) out.intro.push_back(Shown(Text(list.intro[i])));
  DropTrailingBlanks(out.intro);
  for (int i = 0; i < kNonEnglishReferences; ++i) {
    NonEnglishReferenceText reference;
    for (const Line76& line : list.citations[i]) reference.citation.push_back(Shown(Text(line)));
    DropTrailingBlanks(reference.citation);
    for (int k = 0; k < std::clamp(list.abstractLines[i], 0, kAbstractLinesMax); ++k) {
      reference.abstract.push_back(Shown(Text(*list.abstracts[i][k])));
    }
    out.references.push_back(std::move(reference));
  }
  return out;
}

}  // namespace

std::string Shown(std::string_view cp437, std::size_t width) {
  std::string_view text = cp437.substr(0, std::min(cp437.find('\0'), width));
  const std::size_t end = text.find_last_not_of(' ');
  return cp437::ToUtf8(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

ReportShelf::ReportShelf() : shelf_(std::make_unique<TopicShelf>()), blocks_(heap_, *shelf_) {}

IncidentText ReadIncident(const DataFiles& files, int incident, ReportShelf& shelf) {
  IncidentText out;
  out.incident = incident;
  out.title = std::string(IncidentTitle(incident));
  out.cases = ReadCasesTopic(files, incident);
  out.toxicities = ReadToxicitiesTopic(files, incident, shelf.shelf().toxicities);
  out.interventions = ReadInterventionsTopic(files, incident, shelf.shelf().interventions);
  out.management = ReadManagementTopic(files, incident, shelf.shelf().management);
  return out;
}

SharedText ReadShared(const DataFiles& files, ReportShelf& shelf) {
  SharedText out;
  out.references = ReadReferencesTopic(files, shelf.shelf().references);
  out.nonEnglish = ReadNonEnglishTopic(files, shelf.heap(), shelf.shelf().nonEnglish);
  return out;
}

}  // namespace misadose::report
