// The Markdown form, for the common forges (CommonMark with tables): the
// screens' lines in fenced blocks, which keep their columns, tables for
// the case characteristics and the management menu, and everything else
// escaped so that no character of the data is taken for markup.
#include <algorithm>
#include <string_view>
#include <variant>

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
    // The set is all ASCII, so the bytes of a UTF-8 character pass through untouched. The pipe is
    // in it because this text also fills table cells, where a bare one would start a new column:
    // "a|b" comes out as "a\|b".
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
    // The cast to unsigned char comes first because isalnum and tolower are undefined for negative
    // values. Bytes from 0x80 up are kept so that a UTF-8 letter stays whole. "Incident 6: Two
    // doses" gives "incident-6-two-doses": the colon goes, the blank after it becomes the hyphen.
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
      for (const TopicDescriptor& topic : TopicTable()) {
        TopicHeading(topicLevel, topic);
        if (!topic.Shared()) {
          Body(topicLevel, incident.Of(topic));
        } else if (report.all) {
          Line(Escaped(SharedTopicNote(topic.id)));
        } else {
          Body(topicLevel, report.Shared(topic));
        }
      }
    }
    if (report.all) {
      for (const TopicDescriptor& topic : SharedTopics()) {
        Blank();
        Line("## " + Escaped(topic.menuName));
        Blank();
        Body("## ", report.Shared(topic));
      }
    }
  }

 private:
  // A heading that is a link target has its runs of blanks made one: a
  // Markdown heading shows them as one anyway, and the forges' anchors and
  // pandoc's differ on them ("a--b" against "a-b").
  static std::string IncidentHeading(const IncidentText& incident) {
    // The heading starts out ending in a blank, so blanks at the front of the title are dropped by
    // the same test that shortens runs inside it: "  A  B" adds "A B".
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
    // After a finished line this adds the one newline that makes an empty line; a second call in a
    // row adds nothing.
    if (!out_.ends_with("\n\n")) out_ += '\n';
  }

  // Lines as they are, in a fence no line of theirs can close.
  void Block(const std::vector<std::string>& lines) {
    // The fence is one backtick longer than the longest run in the lines, and at least three: a
    // line holding three in a row gets a fence of four, lines with none get three.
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
      // Trailing blanks are cut, and a line of blanks alone becomes an empty one.
      Line(end == std::string::npos ? std::string_view() : std::string_view(line).substr(0, end + 1));
    }
    Line(fence);
  }

  void TopicHeading(const std::string& level, const TopicDescriptor& topic) {
    Blank();
    Line(level + std::to_string(topic.Number()) + ". " + Escaped(topic.menuName));
    Blank();
  }
  // What a topic shows after its heading: a line for each file missing,
  // then its lines in its form.
  void Body(const std::string& level, const TopicText& topic) {
    Missing(topic);
    std::visit([&](const auto& body) { Form(level, topic, body); }, topic.body);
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
      // The bare ">" parts the paragraphs while keeping them in one quote; an empty line would end
      // the quote.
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
      Line("- [" + Escaped(shared.menuName) + "](#" + Slug(shared.menuName) + ") (the same for every incident)");
    }
  }

  void Form(const std::string&, const TopicText&, const WindowText& cases) {
    if (!cases.read) return;
    // The window gives most items two lines; a column each keeps them
    // apart without markup the forges may strip.
    Line("| Characteristic | Value | Second line |");
    Line("|---|---|---|");
    for (const LabelledValue& item : cases.items) {
      Line("| " + Escaped(item.label) + " | " + Escaped(item.first) + " | " + Escaped(item.second) + " |");
    }
    Blank();
    Line("**Comments**");
    if (cases.comments.empty()) return;
    Block(cases.comments);
  }

  void Form(const std::string&, const TopicText&, const TimedListText& tox) {
    if (tox.lines.empty()) return;
    std::vector<std::string> lines = {std::string(ts::kToxicityHeading),
                                      std::string(layout::tox::kTimelineAt + 1, ' ') + cp437::ToUtf8(ts::kScale.view())};
    for (const std::string& line : tox.lines) lines.push_back(line.empty() ? line : " " + line);
    lines.push_back("");
    lines.push_back(std::string(ts::kToxicityLegendSymbols, ' ') +
                    cp437::ToUtf8(ts::kToxicityLegend.view().substr(ts::kToxicityLegendSymbols)));
    Block(lines);
  }

  void Form(const std::string& level, const TopicText&, const ChartsText& therapy) {
    if (!therapy.noneReported.empty()) Line(Escaped(therapy.noneReported));
    const std::string indent(layout::therapy::kTimelineAt, ' ');
    for (const ChartText& indication : therapy.charts) {
      Blank();
      Line(Deeper(level) + "Indication: " + Escaped(indication.name));
      std::vector<std::string> lines = {indent + cp437::ToUtf8(ts::kTherapyHeading.view()),
                                        indent + cp437::ToUtf8(ts::kScale.view())};
      lines.insert(lines.end(), indication.lines.begin(), indication.lines.end());
      lines.push_back(" " + cp437::ToUtf8(ts::kTherapyLegend.view()));
      Block(lines);
    }
  }

  void Form(const std::string& level, const TopicText& topic, const MenuText& management) {
    if (!topic.missing.empty() && management.items.empty()) return;
    Line("| Suggested Management | When to consider |");
    Line("|---|---|");
    for (const MenuItemText& m : management.items) Line("| " + Escaped(m.name) + " | " + Escaped(m.when) + " |");
    for (const MenuItemText& m : management.items) {
      Blank();
      Line(Deeper(level) + Escaped(m.name));
      if (!m.text.empty()) Block(m.text);
    }
  }

  void Form(const std::string&, const TopicText&, const ListText& refs) {
    std::vector<std::string> lines = refs.lines;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (!lines.empty()) Block(lines);
  }

  void Form(const std::string& level, const TopicText&, const CitationsText& nonEnglish) {
    for (const std::string& p : Paragraphs(nonEnglish.intro)) {
      Line(Escaped(p));
      Blank();
    }
    const std::size_t n = nonEnglish.citations.size();
    for (std::size_t i = 0; i < n; ++i) {
      const CitationText& ref = nonEnglish.citations[i];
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

// The text is added after whatever the string already holds; nothing is cleared.
void WriteMarkdown(const ReportText& report, std::string& out) { MarkdownWriter(out).Report(report); }

}  // namespace misadose::report
