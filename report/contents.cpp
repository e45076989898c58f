#include "report/contents.h"

#include <algorithm>

#include "records/cases.h"
#include "records/catalogue.h"
#include "records/interventions.h"
#include "records/layout.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
#include "records/shown_lines.h"
#include "report/document.h"
#include "records/topic_table.h"
#include "records/time_scale.h"
#include "records/toxicities.h"
#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose::report {

namespace {

// A line with its timeline at `at`, as far as the window shows it.
TimedLine Timed(const ShownLine& line, std::size_t at) {
  const std::string_view text = line.Shown();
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

using In = TopicPlace::In;

std::vector<std::string> DamagedLines(const TopicLines& topic) {
  std::vector<std::string> lines;
  for (const DamageNote& note : topic.damage) lines.push_back(DamagedLine(note));
  return lines;
}

CasesTopicText CasesTopic(const TopicLines& topic, const std::optional<CaseRecord>& record) {
  CasesTopicText out;
  out.missing = topic.missing;
  out.damaged = DamagedLines(topic);
  if (!record) return out;
  out.read = true;
  for (const ShownLine& line : topic.lines) {
    if (line.place.in == In::kLines) {
      out.lines.at(static_cast<std::size_t>(line.place.line)) = Shown(line.Shown());
    } else {
      out.comments.push_back(Shown(line.Shown()));
    }
  }
  for (const CaseItem& item : CaseItems(*record)) {
    out.items.push_back({std::string(item.label), Shown(item.first), Shown(item.second)});
  }
  return out;
}

ToxicitiesTopicText ToxicitiesTopic(const TopicLines& topic) {
  ToxicitiesTopicText out;
  out.missing = topic.missing;
  out.damaged = DamagedLines(topic);
  const std::vector<ShownLine>& lines = topic.lines;
  for (const ShownLine& line : lines) out.lines.push_back(Shown(line.Shown()));
  const int count = static_cast<int>(lines.size());
  if (count < 2) return out;
  // Each entry: its first line, its text lines, an empty line; the list
  // ends with an empty line and the end line.
  const int entriesEnd = count - 2;
  for (int i = 0; i < entriesEnd;) {
    ToxicityEntryText entry;
    entry.first = Timed(lines[static_cast<std::size_t>(i++)], layout::tox::kTimelineAt);
    while (i < entriesEnd && !lines[static_cast<std::size_t>(i)].text.empty()) {
      entry.more.push_back(out.lines[static_cast<std::size_t>(i++)]);
    }
    ++i;
    out.entries.push_back(std::move(entry));
  }
  out.endLine = out.lines.back();
  return out;
}

InterventionsTopicText InterventionsTopic(const TopicLines& topic) {
  InterventionsTopicText out;
  out.missing = topic.missing;
  out.damaged = DamagedLines(topic);
  std::vector<std::vector<const ShownLine*>> charts;
  for (const ShownLine& line : topic.lines) {
    if (line.place.in == In::kIndication) {
      IndicationText indication;
      indication.name = Shown(line.Shown());
      out.indications.push_back(std::move(indication));
      charts.emplace_back();
    } else if (!charts.empty()) {
      out.indications.back().lines.push_back(Shown(line.Shown()));
      charts.back().push_back(&line);
    }
  }
  if (out.indications.empty() && out.missing.empty() && !topic.page.empty()) out.noneReported = Shown(topic.page[0]);
  // Each therapy: its three lines and an empty one.
  constexpr std::size_t kLines = layout::therapy::kLinesPerRecord;
  for (std::size_t k = 0; k < charts.size(); ++k) {
    IndicationText& indication = out.indications[k];
    for (std::size_t j = 0; j + kLines <= charts[k].size(); j += kLines + 1) {
      TherapyText therapy;
      therapy.first = Timed(*charts[k][j], layout::therapy::kTimelineAt);
      for (std::size_t m = 1; m < kLines; ++m) therapy.more.push_back(indication.lines[j + m]);
      indication.therapies.push_back(std::move(therapy));
    }
  }
  return out;
}

ManagementTopicText ManagementTopic(const TopicLines& topic) {
  ManagementTopicText out;
  out.missing = topic.missing;
  out.damaged = DamagedLines(topic);
  for (const ShownLine& line : topic.lines) {
    if (line.place.in == In::kMenu) {
      // The menu's lines in pairs: a measure, and when it applies.
      if (line.place.line % 2 == 0) {
        out.measures.push_back(MeasureText{Shown(line.Shown()), {}, {}});
      } else if (!out.measures.empty()) {
        out.measures.back().when = Shown(line.Shown());
      }
    } else {
      const std::size_t measure = static_cast<std::size_t>(line.place.part - 1);
      if (measure < out.measures.size()) out.measures[measure].text.push_back(Shown(line.Shown()));
    }
  }
  return out;
}

ReferencesTopicText ReferencesTopic(const TopicLines& topic) {
  ReferencesTopicText out;
  out.missing = topic.missing;
  out.damaged = DamagedLines(topic);
  for (const ShownLine& line : topic.lines) out.lines.push_back(Shown(line.Shown()));
  return out;
}

NonEnglishTopicText NonEnglishTopic(const TopicLines& topic) {
  NonEnglishTopicText out;
  out.missing = topic.missing;
  out.damaged = DamagedLines(topic);
  if (!out.missing.empty()) return out;
  // The page ends with a blank line and its prompt.
  for (std::size_t i = 0; i + 2 < topic.page.size(); ++i) out.intro.push_back(Shown(topic.page[i]));
  DropTrailingBlanks(out.intro);
  out.references.resize(kNonEnglishReferences);
  for (const ShownLine& line : topic.lines) {
    NonEnglishReferenceText& reference = out.references.at(static_cast<std::size_t>(line.place.part));
    (line.place.in == In::kCitation ? reference.citation : reference.abstract).push_back(Shown(line.Shown()));
  }
  for (NonEnglishReferenceText& reference : out.references) DropTrailingBlanks(reference.citation);
  return out;
}

// Read as a visit reads: the files judged too, for what the topic says
// of a damaged one.
TopicLines Read(Topic topic, const DataFiles& files, int incident, ReportShelf& shelf) {
  MissingFiles missing = ReadTopic(Describe(topic), files, incident, shelf.shelf(), shelf.heap());
  return ShownLinesOf(topic, incident, shelf.shelf(), std::move(missing));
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
  const TopicShelf& read = shelf.shelf();
  out.cases = CasesTopic(Read(Topic::kCases, files, incident, shelf), read.cases);
  out.toxicities = ToxicitiesTopic(Read(Topic::kToxicities, files, incident, shelf));
  out.interventions = InterventionsTopic(Read(Topic::kInterventions, files, incident, shelf));
  out.management = ManagementTopic(Read(Topic::kManagement, files, incident, shelf));
  return out;
}

SharedText ReadShared(const DataFiles& files, ReportShelf& shelf) {
  SharedText out;
  out.references = ReferencesTopic(Read(Topic::kReferences, files, 0, shelf));
  out.nonEnglish = NonEnglishTopic(Read(Topic::kNonEnglish, files, 0, shelf));
  return out;
}

}  // namespace misadose::report
