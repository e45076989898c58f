// The web-page form: one self-contained file that needs no script and
// fetches nothing, written so that it is also well-formed XML (every
// element closed, every attribute quoted, only the XML entities). Headings,
// lists and tables carry the structure for a screen reader; the print
// style sheet gives each topic its own pages.
//
// The timelines are inline SVG on a true time axis: logarithmic in
// (1 + hours), so that the scale's marks from 0 h to 60 d stand at their
// times and still spread over the width. A bar's ends are read from the
// columns the screen draws it in (records/timeline.h), so they are as exact as
// those columns are.
#include <cmath>
#include <cstdio>
#include <string_view>
#include <variant>

#include "records/layout.h"
#include "records/time_scale.h"
#include "records/timeline.h"
#include "report/document.h"
#include "report/writers.h"
#include "text/codepage437.h"
#include "text/page_style.h"

namespace misadose::report {

namespace {

namespace ts = timescale;

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

// --- The time axis ---

constexpr double kWidth = 360;     // SVG user units
constexpr double kLeft = 10;       // where 0 h stands
constexpr double kAxisEnd = 334;   // where 60 d stands
constexpr double kBeyondEnd = 354; // where a bar past 60 days ends, with its arrow
constexpr double kBarHeight = 18;
constexpr double kBarY = 12;
constexpr double kAxisHeight = 24;
constexpr double kEndHours = ts::kLabels.back().hours;

// ln(1 + h) for h >= 0, as 2 atanh(z) of the part of 1 + h below 2 and
// the powers of 2 above it, in a few terms of the series. The program links
// no libm: the shared one would be mapped whole for the screens' sake,
// 350 KiB of resident memory for this one function of the reports.
double LogOnePlus(double h) {
  double m = 1 + h;
  int exponent = 0;
  while (m >= 2) {  // at most 11 halvings for 60 days in hours
    m /= 2;
    ++exponent;
  }
  const double z = (m - 1) / (m + 1), z2 = z * z;  // 0 <= z < 1/3
  double term = z, sum = 0;
  for (int k = 1; k <= 41; k += 2) {
    sum += term / k;
    term *= z2;
  }
  constexpr double kLn2 = 0.693147180559945309417;
  return exponent * kLn2 + 2 * sum;
}

double X(double hours) { return kLeft + (kAxisEnd - kLeft) * LogOnePlus(hours) / LogOnePlus(kEndHours); }
double ColumnX(int column) { return X(ColumnTime(column)); }

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

std::string Svg(std::string_view cls, double height, std::string_view aria) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + std::string(cls) + "\" viewBox=\"0 0 " +
         Num(kWidth) + " " + Num(height) + "\" width=\"" + Num(kWidth) + "\" height=\"" + Num(height) +
         "\" role=\"img\" aria-label=\"" + Escaped(aria) + "\">";
}

std::string Line(double x1, double y1, double x2, double y2, std::string_view extra = "") {
  return "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"" +
         std::string(extra) + " />";
}

// The marks the screen draws as characters, drawn as shapes: a start or a
// stop is a stroke across the bar's end.
std::string EndMark(double x, double y) { return Line(x, y - 5, x, y + 5, " class=\"mark\""); }
std::string BeyondMark(double x, double y) {
  return "<polygon points=\"" + Num(x - 6) + "," + Num(y - 4.5) + " " + Num(x + 1) + "," + Num(y) + " " + Num(x - 6) +
         "," + Num(y + 4.5) + "\" />";
}
std::string FatalityMark(double x, double y) {
  return "<polyline class=\"mark\" fill=\"none\" points=\"" + Num(x - 4) + "," + Num(y - 6) + " " + Num(x - 1.5) +
         "," + Num(y - 1.5) + " " + Num(x + 3) + "," + Num(y - 11) + "\" />";
}

std::string AxisDescription() {
  std::string out = "Time axis, logarithmic:";
  for (const ts::Label& label : ts::kLabels) out += " " + std::string(label.text);
  return out;
}

// The scale's marks at their times, labelled as the screen labels them.
std::string AxisSvg() {
  std::string out = Svg("axis", kAxisHeight, AxisDescription());
  out += Line(kLeft, 4, kAxisEnd, 4, " class=\"rule\"");
  for (const ts::Label& label : ts::kLabels) {
    const double x = X(label.hours);
    out += Line(x, 1, x, 8, " class=\"rule\"");
    out += "<text x=\"" + Num(x) + "\" y=\"20\" text-anchor=\"middle\">" + std::string(label.text) + "</text>";
  }
  return out + "</svg>";
}

std::string BarSvg(const Timeline& bar) {
  std::string out = Svg("bar", kBarHeight, bar.Empty() ? "no timeline" : "Timeline: " + TimelineInWords(bar));
  // Faint lines at the marks of the axis above, so that a bar reads
  // against it anywhere on the page.
  for (const ts::Label& label : ts::kLabels) {
    const double x = X(label.hours);
    out += Line(x, 2, x, kBarHeight - 1, " class=\"grid\"");
  }
  for (const TimelineRun& run : bar.runs) {
    const double from = ColumnX(run.from);
    const double to = run.beyond ? kBeyondEnd : ColumnX(run.to);
    if (to > from) out += Line(from, kBarY, to, kBarY, " class=\"run\"");
    if (run.start) out += EndMark(from, kBarY);
    if (run.stop) out += EndMark(to, kBarY);
    if (run.beyond) out += BeyondMark(to, kBarY);
  }
  for (int column : bar.fatalities) out += FatalityMark(ColumnX(column), kBarY);
  return out + "</svg>";
}

// A small picture of one symbol for the legend.
std::string KeySvg(std::string_view shapes) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"key\" viewBox=\"0 0 28 18\" width=\"28\" height=\"18\" "
         "aria-hidden=\"true\">" +
         std::string(shapes) + "</svg>";
}

// --- The page ---

// The rules of a report's own content, after the shared page style.
constexpr std::string_view kStyle = R"(
.lines, .chart, .not-found { font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: .85rem; }
.lines { white-space: pre-wrap; margin: 0 0 .6rem; }
.not-found { white-space: pre-wrap; font-weight: bold; }
.chart { margin: .5rem 0 1rem; }
.chart ul { list-style: none; margin: 0; padding: 0; }
.chart .row, .chart li { display: grid; grid-template-columns: var(--label) minmax(0, 1fr); column-gap: 1ch; align-items: start; padding: .15rem 0; }
.chart.toxicities { --label: 31ch; }
.chart.therapies { --label: 33ch; }
.chart .head { border-bottom: 1px solid #000; align-items: end; }
.chart .label, .chart .more, .chart .end { white-space: pre-wrap; }
.chart .more { grid-column: 1 / -1; }
.chart .end { margin: .6rem 0; }
svg.axis, svg.bar { display: block; width: 100%; max-width: 34rem; height: auto; overflow: visible; }
svg text { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 10px; }
svg .rule, svg .mark, svg .run { stroke: #000; }
svg .rule { stroke-width: 1; }
svg .mark { stroke-width: 1.6; }
svg .run { stroke-width: 2.6; }
svg .grid { stroke: #000; stroke-width: .5; stroke-dasharray: 1 2; }
.legend { list-style: none; padding: 0; margin: .4rem 0; display: flex; flex-wrap: wrap; gap: .2rem 1.6rem; }
.legend svg { vertical-align: middle; }
.axis-note { font-size: .85rem; }
ul.references, ol.nonenglish { list-style: none; padding: 0; }
ul.references > li { margin: 0 0 .6rem; }
ol.nonenglish > li { margin: 0 0 1.2rem; }
.abstract-label { font-weight: bold; margin: .3rem 0 .2rem; }
@media print {
  :root { font-size: 10pt; }
  body { max-width: none; margin: 0; padding: 0; }
  .topic, .incident, .shared { break-before: page; }
  .incident > .topic:first-of-type, .topic.note { break-before: auto; }
  h1, h2, h3, h4, h5 { break-after: avoid; }
  li, tr, .warning, .chart .head { break-inside: avoid; }
  a { color: inherit; text-decoration: none; }
}
)";

class HtmlWriter {
 public:
  explicit HtmlWriter(std::string& out) : out_(out) {}

  void Report(const ReportText& report) {
    all_ = report.all;
    const std::string title = all_ ? AllIncidentsTitle() : report.incidents.front().title;
    Put("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n");
    Put("<title>" + Escaped(title) + " (MISADOSE)</title>\n<style>");
    Put(kPageStyle);
    Put(kStyle);
    Put("</style>\n</head>\n<body>\n<header>\n<h1>" + Escaped(title) + "</h1>\n");
    if (!all_) Put("<p class=\"subtitle\">" + Escaped(IncidentOf(report.incidents.front().incident)) + ", MISADOSE</p>\n");
    Warning();
    Contents(report);
    Put("</header>\n<main>\n");
    for (const IncidentText& incident : report.incidents) Incident(report, incident);
    if (all_) {
      Put("<section class=\"shared\" aria-label=\"The same for every incident\">\n");
      for (const TopicDescriptor& topic : SharedTopics()) {
        OpenSection(std::string(topic.anchor), "h2", std::string(topic.menuName));
        Body("", report.Shared(topic));
        CloseTopic();
      }
      Put("</section>\n");
    }
    Put("</main>\n</body>\n</html>\n");
  }

 private:
  void Put(std::string_view text) { out_.append(text); }
  void Lines(const std::vector<std::string>& lines, std::string_view cls = "lines") {
    if (lines.empty()) return;
    Put("<p class=\"" + std::string(cls) + "\">" + Escaped(Joined(lines)) + "</p>\n");
  }
  void Heading(std::string_view tag, const std::string& id, const std::string& text) {
    Put("<" + std::string(tag) + (id.empty() ? "" : " id=\"" + id + "\"") + ">" + Escaped(text) + "</" +
        std::string(tag) + ">\n");
  }
  void Missing(const TopicNotices& topic) {
    for (std::string_view file : topic.missing) Put("<p class=\"not-found\">" + Escaped(NotFoundLine(file)) + "</p>\n");
    for (const std::string& line : topic.damaged) Put("<p class=\"not-found\">" + Escaped(line) + "</p>\n");
  }

  // Topic sections: h2 in a report of one incident, h3 under each
  // incident's h2 in a report of all.
  std::string TopicTag() const { return all_ ? "h3" : "h2"; }
  std::string SubTag() const { return all_ ? "h4" : "h3"; }
  std::string SubSubTag() const { return all_ ? "h5" : "h4"; }
  static std::string TopicId(const std::string& prefix, const TopicDescriptor& topic) {
    return prefix + std::string(topic.anchor);
  }
  static std::string TopicTitle(const TopicDescriptor& topic) {
    return std::to_string(topic.Number()) + ". " + std::string(topic.menuName);
  }
  // A topic's section is a landmark a screen reader lists by its name: the
  // topic's heading in a report of one incident; with the incident's number
  // in a report of all ("Incident 6: Case characteristics"), where every
  // incident has the same topics.
  void OpenTopic(const std::string& prefix, const TopicDescriptor& topic, std::string_view cls = "topic") {
    const std::string id = TopicId(prefix, topic);
    Put("<section class=\"" + std::string(cls) + "\" " + LandmarkName(id, std::string(topic.menuName)) + ">\n");
    Heading(TopicTag(), id, TopicTitle(topic));
  }
  // A topic's section under a heading of its own, named by the heading.
  void OpenSection(const std::string& id, const std::string& tag, const std::string& title) {
    Put("<section class=\"topic\" aria-labelledby=\"" + id + "\">\n");
    Heading(tag, id, title);
  }
  // What a topic shows after its heading: a line for each file missing,
  // then its lines in its form.
  void Body(const std::string& prefix, const TopicText& topic) {
    Missing(topic);
    std::visit([&](const auto& body) { Form(prefix, topic, body); }, topic.body);
  }
  std::string LandmarkName(const std::string& headingId, const std::string& name) const {
    if (landmarkPrefix_.empty()) return "aria-labelledby=\"" + headingId + "\"";
    return "aria-label=\"" + Escaped(landmarkPrefix_ + name) + "\"";
  }
  void CloseTopic() { Put("</section>\n"); }

  void Warning() {
    Put("<section class=\"warning\" aria-labelledby=\"warning\">\n");
    Heading("h2", "warning", std::string(kWarningHeading));
    for (const std::string& p : Paragraphs(DisclaimerLines())) Put("<p>" + Escaped(p) + "</p>\n");
    Put("<p><strong>" + Escaped(kSyntheticNote) + "</strong></p>\n</section>\n");
  }

  void Contents(const ReportText& report) {
    Put("<nav aria-labelledby=\"contents\">\n");
    Heading("h2", "contents", "Contents");
    Put("<ol>\n");
    if (all_) {
      for (const IncidentText& incident : report.incidents) {
        Put("<li><a href=\"#incident-" + std::to_string(incident.incident) + "\">" + Escaped(incident.title) +
            "</a></li>\n");
      }
      // The lists that are the same for every incident, unnumbered.
      Put("</ol>\n<ul>\n");
      for (const TopicDescriptor& shared : SharedTopics()) {
        Put("<li><a href=\"#" + TopicId("", shared) + "\">" + Escaped(shared.menuName) +
            "</a> (the same for every incident)</li>\n");
      }
      Put("</ul>\n</nav>\n");
      return;
    }
    for (const TopicDescriptor& topic : TopicTable()) {
      Put("<li><a href=\"#" + TopicId("", topic) + "\">" + Escaped(topic.menuName) + "</a></li>\n");
    }
    Put("</ol>\n</nav>\n");
  }

  void Incident(const ReportText& report, const IncidentText& incident) {
    std::string prefix;
    if (all_) {
      const std::string id = "incident-" + std::to_string(incident.incident);
      prefix = id + "-";
      landmarkPrefix_ = "Incident " + std::to_string(incident.incident) + ": ";
      Put("<article class=\"incident\" aria-labelledby=\"" + id + "\">\n");
      Heading("h2", id, "Incident " + std::to_string(incident.incident) + ": " + incident.title);
    }
    for (const TopicDescriptor& topic : TopicTable()) {
      if (!topic.Shared()) {
        OpenTopic(prefix, topic);
        Body(prefix, incident.Of(topic));
      } else if (all_) {
        OpenTopic(prefix, topic, "topic note");
        Put("<p>" + Escaped(topic.menuName) + ": the same for every incident, <a href=\"#" + TopicId("", topic) +
            "\">at the end of this document</a>.</p>\n");
      } else {
        OpenSection(TopicId("", topic), TopicTag(), TopicTitle(topic));
        Body("", report.Shared(topic));
      }
      CloseTopic();
    }
    if (all_) {
      Put("</article>\n");
      landmarkPrefix_.clear();
    }
  }

  void Form(const std::string&, const TopicText&, const WindowText& cases) {
    if (cases.read) {
      Put("<table class=\"cases\">\n<tbody>\n");
      for (const LabelledValue& item : cases.items) {
        Put("<tr><th scope=\"row\">" + Escaped(item.label) + "</th><td>" + Escaped(item.first));
        if (!item.second.empty()) Put("<br />" + Escaped(item.second));
        Put("</td></tr>\n");
      }
      Put("</tbody>\n</table>\n");
      Heading(SubTag(), "", "Comments");
      Lines(cases.comments);
    }
  }

  // The chart of timed lines: a head row with the axis, then one item per
  // line with its label, its bar and the lines that follow it, then the
  // line that ends the list, if any.
  template <typename Item>
  void Chart(std::string_view cls, std::string_view labelHeading, std::string_view barHeading,
             const std::vector<Item>& items, std::string_view endLine = {}) {
    Put("<div class=\"chart " + std::string(cls) + "\">\n<div class=\"row head\"><div class=\"label\">" +
        Escaped(labelHeading) + "</div><div>" + Escaped(barHeading) + AxisSvg() + "</div></div>\n<ul>\n");
    for (const Item& item : items) {
      Put("<li><div class=\"label\">" + Escaped(item.first.label) + "</div><div>" + BarSvg(item.first.bar) + "</div>");
      std::vector<std::string> more;
      if (!item.first.after.empty()) more.push_back(item.first.after);
      more.insert(more.end(), item.more.begin(), item.more.end());
      while (!more.empty() && more.back().empty()) more.pop_back();
      if (!more.empty()) Put("<div class=\"more\">" + Escaped(Joined(more)) + "</div>");
      Put("</li>\n");
    }
    Put("</ul>\n");
    if (!endLine.empty()) Put("<p class=\"end\">" + Escaped(endLine) + "</p>\n");
    Put("</div>\n");
  }

  void Legend() {
    const double y = 9;
    Put("<ul class=\"legend\">\n");
    Put("<li>" + KeySvg(Line(4, y, 24, y, " class=\"run\"") + EndMark(4, y)) + " ├ = start</li>\n");
    Put("<li>" + KeySvg(Line(4, y, 24, y, " class=\"run\"") + EndMark(24, y)) + " ┤ = stop</li>\n");
    Put("<li>" + KeySvg(Line(2, y, 24, y, " class=\"run\"") + BeyondMark(24, y)) + " &gt; = more than 60 days</li>\n");
    Put("<li>" + KeySvg(FatalityMark(14, y + 5)) + " √ = fatality</li>\n");
    Put("</ul>\n<p class=\"axis-note\">The time axis is logarithmic in hours (its distance from 0 h grows with "
        "the logarithm of 1 + hours), so that the marks from 0 h to 60 d stand at their times. Each bar is read "
        "from the 45 columns the screen draws it in, and its ends are as exact as those columns.</p>\n");
  }

  void Form(const std::string&, const TopicText&, const TimedListText& tox) {
    if (!tox.lines.empty()) {
      const std::string_view heading = ts::kToxicityHeading;
      const std::size_t split = heading.find("Mean");
      std::string label(heading.substr(0, split));
      label.erase(label.find_last_not_of(' ') + 1);
      Chart("toxicities", label, heading.substr(split), tox.entries, tox.endLine);
      Legend();
    }
  }

  void Form(const std::string&, const TopicText&, const ChartsText& therapy) {
    if (!therapy.noneReported.empty()) Put("<p>" + Escaped(therapy.noneReported) + "</p>\n");
    for (const ChartText& indication : therapy.charts) {
      Put("<section class=\"indication\">\n");
      Heading(SubTag(), "", indication.name);
      Chart("therapies", "", cp437::ToUtf8(ts::kTherapyHeading.view()), indication.entries);
      Put("</section>\n");
    }
    if (!therapy.charts.empty()) Legend();
  }

  void Form(const std::string& prefix, const TopicText& topic, const MenuText& management) {
    if (topic.missing.empty() || !management.items.empty()) {
      Put("<table class=\"menu\">\n<thead><tr><th scope=\"col\">Suggested Management</th>"
          "<th scope=\"col\">When to consider</th></tr></thead>\n<tbody>\n");
      for (std::size_t i = 0; i < management.items.size(); ++i) {
        const MenuItemText& m = management.items[i];
        Put("<tr><td><a href=\"#" + MeasureId(prefix, i) + "\">" + Escaped(m.name) + "</a></td><td>" +
            Escaped(m.when) + "</td></tr>\n");
      }
      Put("</tbody>\n</table>\n");
    }
    for (std::size_t i = 0; i < management.items.size(); ++i) {
      const MenuItemText& m = management.items[i];
      // Not a landmark of its own: its heading is how a reader finds it.
      Put("<section class=\"measure\">\n");
      Heading(SubTag(), MeasureId(prefix, i), m.name);
      Lines(m.text);
      Put("</section>\n");
    }
  }
  static std::string MeasureId(const std::string& prefix, std::size_t i) {
    return prefix + "measure-" + std::to_string(i + 1);
  }

  void Form(const std::string&, const TopicText&, const ListText& refs) {
    // One item for each group of lines between blank ones.
    std::vector<std::vector<std::string>> groups;
    bool open = false;
    for (const std::string& line : refs.lines) {
      if (line.empty()) {
        open = false;
        continue;
      }
      if (!open) groups.emplace_back();
      open = true;
      groups.back().push_back(line);
    }
    if (!groups.empty()) {
      Put("<ul class=\"references\">\n");
      for (const auto& group : groups) Put("<li class=\"lines\">" + Escaped(Joined(group)) + "</li>\n");
      Put("</ul>\n");
    }
  }

  void Form(const std::string&, const TopicText&, const CitationsText& nonEnglish) {
    for (const std::string& p : Paragraphs(nonEnglish.intro)) Put("<p>" + Escaped(p) + "</p>\n");
    if (!nonEnglish.citations.empty()) {
      Put("<ol class=\"nonenglish\">\n");
      const std::size_t n = nonEnglish.citations.size();
      for (std::size_t i = 0; i < n; ++i) {
        const CitationText& ref = nonEnglish.citations[i];
        // The list numbers the items; each reads as its citation.
        Put("<li>");
        Lines(ref.citation, "lines citation");
        if (!ref.abstract.empty()) {
          Put("<p class=\"abstract-label\">Abstract</p>");
          Lines(ref.abstract, "lines abstract");
        }
        Put("</li>\n");
      }
      Put("</ol>\n");
    }
  }

  std::string& out_;
  bool all_ = false;
  std::string landmarkPrefix_;  // "Incident N: " while an incident of a report of all is written
};

}  // namespace

void WriteHtml(const ReportText& report, std::string& out) { HtmlWriter(out).Report(report); }

}  // namespace misadose::report
