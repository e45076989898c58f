// The plain-text form: every window's lines in the columns the window
// shows them in, so that a timeline stands under the scale as on the
// screen.
#include <algorithm>
#include <string_view>
#include <variant>

#include "records/front_pages.h"
#include "records/layout.h"
#include "records/time_scale.h"
#include "report/document.h"
#include "report/writers.h"
#include "text/codepage437.h"

namespace misadose::report {

namespace {

namespace ts = timescale;

// Widths are counted in characters because titles and names are UTF-8: a byte count would make a
// heading's rule too long and a padded column too narrow wherever a letter takes two bytes or
// more.
std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them and they
  // are not counted. "é" is C3 A9: C3 counts, A9 does not, which makes one.
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Holds only a reference to the caller's string and appends to it, so that string must outlive the
// writer and what it already holds is kept.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}

  void Report(const ReportText& report) {
    if (report.all) {
      Heading(AllIncidentsTitle(), '=');
    } else {
      // Without `all`, the report must hold at least one incident: front() of an empty vector is
      // undefined.
      const IncidentText& one = report.incidents.front();
      Heading(one.title, '=');
      Line(IncidentOf(one.incident) + ", MISADOSE");
    }
    Blank();
    Warning();
    if (report.all) Contents(report);
    for (const IncidentText& incident : report.incidents) {
      Blank();
      Blank();
      if (report.all) {
        Heading("Incident " + std::to_string(incident.incident) + ": " + incident.title, '=');
        Blank();
      }
      for (const TopicDescriptor& topic : TopicTable()) {
        TopicHeading(topic);
        // A shared topic keeps its numbered heading under every incident, so the numbering has no
        // gaps. In a report of all, a note stands in for its body, which follows once after the
        // last incident; a report of one prints the body in place.
        if (!topic.Shared()) {
          Body(incident.Of(topic));
        } else if (report.all) {
          Line(SharedTopicNote(topic.id));
        } else {
          Body(report.Shared(topic));
        }
      }
    }
    if (report.all) {
      for (const TopicDescriptor& topic : SharedTopics()) {
        Blank();
        Blank();
        Heading(std::string(topic.menuName), '=');
        Body(report.Shared(topic));
      }
    }
  }

 private:
  void Line(std::string_view text) {
    // Trailing blanks are dropped here for every line built by padding. A text that is empty or
    // all blanks gives npos and leaves just the newline.
    const std::size_t end = text.find_last_not_of(' ');
    if (end != std::string_view::npos) out_.append(text.substr(0, end + 1));
    out_ += '\n';
  }
  void At(std::size_t column, std::string_view text) {
    if (text.empty()) return Line("");
    Line(std::string(column, ' ') + std::string(text));
  }
  void Blank() { out_ += '\n'; }
  void Heading(const std::string& text, char rule) {
    Line(text);
    Line(std::string(CodePoints(text), rule));
  }
  void TopicHeading(const TopicDescriptor& topic) {
    Blank();
    Heading(std::to_string(topic.Number()) + ". " + std::string(topic.menuName), '-');
  }
  // What a topic shows after its heading: a line for each file missing,
  // then its lines in its form.
  void Body(const TopicText& topic) {
    Missing(topic);
    // The variant's alternative picks the Form overload at compile time, so a new kind of body
    // will not build until it has a Form here. The topic goes along because the management form
    // also looks at its missing files.
    std::visit([&](const auto& body) { Form(topic, body); }, topic.body);
  }
  void Missing(const TopicNotices& topic) {
    for (std::string_view file : topic.missing) Line(NotFoundLine(file));
    for (const std::string& line : topic.damaged) Line(line);
  }

  void Warning() {
    Line(std::string(kWarningHeading) + ":");
    for (const std::string& line : DisclaimerLines()) Line(line);
    Blank();
    Wrapped(kSyntheticNote, kIntroLineWidth);
  }

  // Text broken into lines of at most `width` at its blanks.
  void Wrapped(std::string_view text, std::size_t width) {
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      const std::string_view word = text.substr(at, end - at);
      // The 1 is the blank before the word. At width 10, "abcd" and "efghi" make exactly 10 and
      // share a line; a six-letter word would start the next. A word longer than the width stands
      // unbroken on a line of its own. Lengths here are bytes.
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        Line(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
      at = end + 1;
    }
    if (!line.empty()) Line(line);
  }

  void Contents(const ReportText& report) {
    Blank();
    Line("Contents:");
    for (const IncidentText& incident : report.incidents) {
      const std::string number = std::to_string(incident.incident);
      // Right-aligns the number in four columns, so titles start at column 6 for 1 and 19 alike,
      // level with the shared topics below. The subtraction is unsigned: a number of more than
      // four digits would wrap round.
      Line(std::string(4 - number.size(), ' ') + number + ". " + incident.title);
    }
    for (const TopicDescriptor& shared : SharedTopics()) {
      Line("      " + std::string(shared.menuName) + " (the same for every incident)");
    }
  }

  void Form(const TopicText&, const WindowText& cases) {
    // A record that was not read leaves only the notices Body has already written.
    if (!cases.read) return;
    std::size_t last = cases.lines.size();
    while (last > 0 && cases.lines[last - 1].empty()) --last;
    for (std::size_t i = 0; i < last; ++i) Line(cases.lines[i]);
    Blank();
    Line("Comments:");
    for (const std::string& comment : cases.comments) At(1, comment);
  }

  // The toxicity window: its list from column 1, the scale over the
  // timelines at column 31, and the legend's symbols where the window
  // writes them.
  void Form(const TopicText&, const TimedListText& tox) {
    if (tox.lines.empty()) return;
    Line(ts::kToxicityHeading);
    // One column further than the layout's, because the list's lines are themselves moved right by
    // one.
    At(layout::tox::kTimelineAt + 1, cp437::ToUtf8(ts::kScale.view()));
    for (const std::string& line : tox.lines) At(1, line);
    Blank();
    // The legend is cut before it is converted: in code page 437 a byte is a column, while the
    // same offset in UTF-8 could fall inside a symbol.
    At(ts::kToxicityLegendSymbols, cp437::ToUtf8(ts::kToxicityLegend.view().substr(ts::kToxicityLegendSymbols)));
  }

  // Each indication's chart: heading and scale at column 32 over the
  // lines, which start at column 0, and the legend at column 1.
  void Form(const TopicText&, const ChartsText& therapy) {
    if (!therapy.noneReported.empty()) Line(therapy.noneReported);
    for (const ChartText& indication : therapy.charts) {
      Blank();
      Heading("Indication: " + indication.name, '~');
      // No extra column here, unlike the toxicity scale, since these lines are written unshifted.
      At(layout::therapy::kTimelineAt, cp437::ToUtf8(ts::kTherapyHeading.view()));
      At(layout::therapy::kTimelineAt, cp437::ToUtf8(ts::kScale.view()));
      for (const std::string& line : indication.lines) Line(line);
      At(1, cp437::ToUtf8(ts::kTherapyLegend.view()));
    }
  }

  // The menu in its two columns, then each measure's text under its name.
  void Form(const TopicText& topic, const MenuText& management) {
    constexpr std::size_t kWhenAt = 40;
    // With a file missing and no items, the notice stands alone. Items that were read are still
    // listed, whatever is missing.
    if (!topic.missing.empty() && management.items.empty()) return;
    const auto columns = [&](const std::string& left, const std::string& right) {
      std::string line = "  " + left;
      const std::size_t width = CodePoints(line);
      // A 21-letter name with its indent is 23 wide and gets 17 blanks, which puts the condition
      // at column 40. A name of 38 or more gets one blank, so the two never run together.
      line += width < kWhenAt ? std::string(kWhenAt - width, ' ') : std::string(" ");
      Line(line + right);
    };
    columns("Suggested Management", "When to consider");
    for (const MenuItemText& m : management.items) columns(m.name, m.when);
    for (const MenuItemText& m : management.items) {
      Blank();
      Heading(m.name, '~');
      for (const std::string& line : m.text) At(1, line);
    }
  }

  void Form(const TopicText&, const ListText& refs) {
    std::size_t last = refs.lines.size();
    while (last > 0 && refs.lines[last - 1].empty()) --last;
    for (std::size_t i = 0; i < last; ++i) At(1, refs.lines[i]);
  }

  void Form(const TopicText&, const CitationsText& nonEnglish) {
    for (const std::string& line : nonEnglish.intro) Line(line);
    const std::size_t n = nonEnglish.citations.size();
    for (std::size_t i = 0; i < n; ++i) {
      const CitationText& ref = nonEnglish.citations[i];
      Blank();
      Line("Reference " + std::to_string(i + 1) + " of " + std::to_string(n) + ":");
      for (const std::string& line : ref.citation) At(1, line);
      // A citation without an abstract ends here, with no empty "Abstract:" heading.
      if (ref.abstract.empty()) continue;
      Line("Abstract:");
      for (const std::string& line : ref.abstract) At(1, line);
    }
  }

  std::string& out_;
};

}  // namespace

void WriteText(const ReportText& report, std::string& out) { TextWriter(out).Report(report); }

}  // namespace misadose::report
