// The Markdown form, for the common forges (CommonMark with tables): the
// screens' lines in fenced blocks, which keep their columns, tables for
// the case characteristics and the management menu, and everything else
// escaped so that no character of the data is taken for markup.
#include <algorithm>
#include <string_view>

#include "records/layout.h"
#include "records/time_scale.h"
#include "report/document.h"
#include "report/writers.h"
#include "text/codepage437.h"

namespace misadose::report {

namespace {

namespace ts = timescale;

// Text as Markdown shows it literally: each character that could start
// markup behind a backslash.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\`*_[]<>|&~#!{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The anchor the forges give a heading: lower case, blanks as hyphens,
// other punctuation dropped.
std::string Slug(std::string_view heading) {
  std::string out;
  for (char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) != 0 || c == '-' || c == '_' || u >= 0x80) {
      out += static_cast<char>(std::tolower(u));
    } else if (c == ' ') {
      out += '-';
    }
  }
  return out;
}

class MarkdownWriter {
 public:
  explicit MarkdownWriter(std::string& out) : out_(out) {}

  void Report(const ReportText& report) {
    if (report.all) {
      Line("# " + Escaped(AllIncidentsTitle()));
    } else {
      const IncidentText& one = report.incidents.front();
      Line("# " + Escaped(one.title));
      Blank();
      Line(Escaped(IncidentOf(one.incident) + ", MISADOSE"));
    }
    Blank();
    Warning();
    if (report.all) Contents(report);
    const std::string topicLevel = report.all ? "### " : "## ";
    for (const IncidentText& incident : report.incidents) {
      if (report.all) {
        Blank();
        Line("## " + Escaped(IncidentHeading(incident)));
      }
      Cases(topicLevel, incident.cases);
      Toxicities(topicLevel, incident.toxicities);
      Interventions(topicLevel, incident.interventions);
      Management(topicLevel, incident.management);
      if (report.all) {
        for (const TopicDescriptor& shared : SharedTopics()) {
      const Topic t = shared.id;
          TopicHeading(topicLevel, t);
          Line(Escaped(SharedTopicNote(t)));
        }
      } else {
        References(topicLevel, report.shared.references, true);
        NonEnglish(topicLevel, report.shared.nonEnglish, true);
      }
    }
    if (report.all) {
      References("## ", report.shared.references, false);
      NonEnglish("## ", report.shared.nonEnglish, false);
    }
  }

 private:
  // A heading that is a link target has its runs of blanks made one: a
  // Markdown heading shows them as one anyway, and the forges' anchors and
  // pandoc's differ on them ("a--b" against "a-b").
  static std::string IncidentHeading(const IncidentText& incident) {
    std::string heading = "Incident " + std::to_string(incident.incident) + ": ";
    for (char c : incident.title) {
      if (c != ' ' || !heading.ends_with(' ')) heading += c;
    }
    return heading;
  }

  // "## " to "### ".
  static std::string Deeper(const std::string& level) { return "#" + level; }

  void Line(std::string_view text) {
    out_.append(text);
    out_ += '\n';
  }
  // An empty line, unless one ends the text already.
  void Blank() {
    if (!out_.ends_with("\n\n")) out_ += '\n';
  }

  // Lines as they are, in a fence no line of theirs can close.
  void Block(const std::vector<std::string>& lines) {
    std::size_t longest = 0;
    for (const std::string& line : lines) {
      std::size_t run = 0;
      for (char c : line) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
      }
    }
    const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
    Blank();
    Line(fence + "text");
    for (const std::string& line : lines) {
      const std::size_t end = line.find_last_not_of(' ');
      Line(end == std::string::npos ? std::string_view() : std::string_view(line).substr(0, end + 1));
    }
    Line(fence);
  }

  void TopicHeading(const std::string& level, Topic topic) {
    Blank();
    Line(level + std::to_string(Describe(topic).Number()) + ". " + Escaped(TopicName(topic)));
    Blank();
  }
  void Missing(const TopicNotices& topic) {
    for (std::string_view file : topic.missing) {
      Line(Escaped(NotFoundLine(file)));
      Blank();
    }
    for (const std::string& line : topic.damaged) {
      Line(Escaped(line));
      Blank();
    }
  }

  void Warning() {
    Line("> **" + std::string(kWarningHeading) + "**");
    for (const std::string& p : Paragraphs(DisclaimerLines())) {
      Line(">");
      Line("> " + Escaped(p));
    }
    Line(">");
    Line("> " + Escaped(kSyntheticNote));
  }

  void Contents(const ReportText& report) {
    Blank();
    Line("**Contents**");
    Blank();
    for (const IncidentText& incident : report.incidents) {
      Line("- [" + Escaped(IncidentHeading(incident)) + "](#" + Slug(IncidentHeading(incident)) + ")");
    }
    for (const TopicDescriptor& shared : SharedTopics()) {
      const Topic t = shared.id;
      Line("- [" + Escaped(TopicName(t)) + "](#" + Slug(TopicName(t)) + ") (the same for every incident)");
    }
  }

  void Cases(const std::string& level, const CasesTopicText& cases) {
    TopicHeading(level, Topic::kCases);
    Missing(cases);
    if (!cases.read) return;
    // The window gives most items two lines; a column each keeps them
    // apart without markup the forges may strip.
    Line("| Characteristic | Value | Second line |");
    Line("|---|---|---|");
    for (const CaseItemText& item : cases.items) {
      Line("| " + Escaped(item.label) + " | " + Escaped(item.first) + " | " + Escaped(item.second) + " |");
    }
    Blank();
    Line("**Comments**");
    if (cases.comments.empty()) return;
    Block(cases.comments);
  }

  void Toxicities(const std::string& level, const ToxicitiesTopicText& tox) {
    TopicHeading(level, Topic::kToxicities);
    Missing(tox);
    if (tox.lines.empty()) return;
    std::vector<std::string> lines = {std::string(ts::kToxicityHeading),
                                      std::string(layout::tox::kTimelineAt + 1, ' ') + cp437::ToUtf8(ts::kScale.view())};
    for (const std::string& line : tox.lines) lines.push_back(line.empty() ? line : " " + line);
    lines.push_back("");
    lines.push_back(std::string(ts::kToxicityLegendSymbols, ' ') +
                    cp437::ToUtf8(ts::kToxicityLegend.view().substr(ts::kToxicityLegendSymbols)));
    Block(lines);
  }

  void Interventions(const std::string& level, const InterventionsTopicText& therapy) {
    TopicHeading(level, Topic::kInterventions);
    Missing(therapy);
    if (!therapy.noneReported.empty()) Line(Escaped(therapy.noneReported));
    const std::string indent(layout::therapy::kTimelineAt, ' ');
    for (const IndicationText& indication : therapy.indications) {
      Blank();
      Line(Deeper(level) + "Indication: " + Escaped(indication.name));
      std::vector<std::string> lines = {indent + cp437::ToUtf8(ts::kTherapyHeading.view()),
                                        indent + cp437::ToUtf8(ts::kScale.view())};
      lines.insert(lines.end(), indication.lines.begin(), indication.lines.end());
      lines.push_back(" " + cp437::ToUtf8(ts::kTherapyLegend.view()));
      Block(lines);
    }
  }

  void Management(const std::string& level, const ManagementTopicText& management) {
    TopicHeading(level, Topic::kManagement);
    Missing(management);
    if (!management.missing.empty() && management.measures.empty()) return;
    Line("| Suggested Management | When to consider |");
    Line("|---|---|");
    for (const MeasureText& m : management.measures) Line("| " + Escaped(m.name) + " | " + Escaped(m.when) + " |");
    for (const MeasureText& m : management.measures) {
      Blank();
      Line(Deeper(level) + Escaped(m.name));
      if (!m.text.empty()) Block(m.text);
    }
  }

  void References(const std::string& level, const ReferencesTopicText& refs, bool numbered) {
    if (numbered) {
      TopicHeading(level, Topic::kReferences);
    } else {
      Blank();
      Line(level + Escaped(TopicName(Topic::kReferences)));
      Blank();
    }
    Missing(refs);
    std::vector<std::string> lines = refs.lines;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (!lines.empty()) Block(lines);
  }

  void NonEnglish(const std::string& level, const NonEnglishTopicText& nonEnglish, bool numbered) {
    if (numbered) {
      TopicHeading(level, Topic::kNonEnglish);
    } else {
      Blank();
      Line(level + Escaped(TopicName(Topic::kNonEnglish)));
      Blank();
    }
    Missing(nonEnglish);
    for (const std::string& p : Paragraphs(nonEnglish.intro)) {
      Line(Escaped(p));
      Blank();
    }
    const std::size_t n = nonEnglish.references.size();
    for (std::size_t i = 0; i < n; ++i) {
      const NonEnglishReferenceText& ref = nonEnglish.references[i];
      Blank();
      Line(Deeper(level) + "Reference " + std::to_string(i + 1) + " of " + std::to_string(n));
      if (!ref.citation.empty()) Block(ref.citation);
      if (ref.abstract.empty()) continue;
      Blank();
      Line("Abstract:");
      Block(ref.abstract);
    }
  }

  std::string& out_;
};

}  // namespace

void WriteMarkdown(const ReportText& report, std::string& out) { MarkdownWriter(out).Report(report); }

}  // namespace misadose::report
