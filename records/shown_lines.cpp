/*
 * Turns what a topic's reader left in the shelf into one flat list of shown lines, grouped into
 * numbered sections, so that every topic comes out in the same form. ReadShownLines runs the
 * reader first and then builds through the topic's descriptor; LinesOf hands a Builder to the
 * function that walks the topic's table. The lines hold views of the text, not copies, so the
 * shelf has to outlive them and stay unchanged while they are in use. Counts taken from the tables
 * are clamped to the table sizes before they index anything. SplitTimed and ShownUtf8 prepare
 * single lines for output.
 */
#include "records/shown_lines.h"

#include <algorithm>

#include "records/cases.h"
#include "records/layout.h"
#include "records/time_scale.h"
#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose {

namespace {

// Appends to a TopicLines it does not own. Lines and sections go into separate vectors, joined by
// the section index that Into stores in a line.
class Builder {
 public:
  explicit Builder(TopicLines& out) : out_(out) {}
  TopicLines& out() { return out_; }
  // Room for `more` lines, so that a long topic's lines are not moved as
  // they come.
  void Reserve(std::size_t more) { out_.lines.reserve(out_.lines.size() + more); }
  // The reference returned is good only until the next line is added, which may move the vector.
  // Opening a section in between does not disturb it.
  ShownLine& Line(TopicPlace::In in, int part, int line, std::string_view text, int shown = 80,
                  bool closing = false) {
    out_.lines.push_back(ShownLine{TopicPlace{in, part, line}, text, static_cast<std::int16_t>(shown), closing});
    return out_.lines.back();
  }
  // Opens a section: the lines that follow fall into it (Into).
  int Section(Section::Kind kind, int number, std::optional<std::string_view> name = std::nullopt) {
    // An absent name and an empty one differ: `named` records which it was, and Title writes the
    // colon only for a name that was given.
    out_.sections.push_back(misadose::Section{kind, number, name.value_or(std::string_view{}), name.has_value()});
    return static_cast<int>(out_.sections.size()) - 1;
  }
  ShownLine& Into(int section, ShownLine& line) {
    line.section = static_cast<std::int16_t>(section);
    return line;
  }

 private:
  TopicLines& out_;
};

using In = TopicPlace::In;
using Kind = Section::Kind;

// The case lines are composed here rather than stored in the shelf, so the result shares ownership
// of them through `built`; without it their views would dangle on return. The comments view the
// record itself. An unread record gives no lines and no sections.
void CaseLinesOf(const std::optional<CaseRecord>& read, Builder& b) {
  if (!read) return;
  const CaseRecord& record = *read;
  const auto built = std::make_shared<const CaseLines>(BuildCaseLines(record));
  b.out().built = built;
  const CaseLines& lines = *built;
  b.Reserve(static_cast<std::size_t>(lines.size() + record.comments.size()));
  for (int i = 0; i < lines.size(); ++i) b.Line(In::kLines, 0, i, Text(lines[i]));
  const int comments = b.Section(Kind::kComments, 0);
  for (int j = 0; j < std::clamp(record.commentCount, 0, record.comments.size()); ++j) {
    b.Into(comments, b.Line(In::kComments, 0, j, Text(record.comments[j])));
  }
  for (const CaseItem& item : CaseItems(record)) b.out().values.push_back({item.label, item.first, item.second});
}

void ToxicityLinesOf(const ToxicityList& list, Builder& b) {
  const int count = std::clamp(list.count, 0, list.lines.size());
  b.Reserve(static_cast<std::size_t>(count));
  // The list ends with an empty line and its end line, the same for all.
  // Each entry before them: its first line, which carries its timeline,
  // its text lines, and an empty line.
  int entry = -1;
  bool entryStarts = true;
  // The last two lines are marked closing and join no section: of 10 lines, those at 8 and 9. An
  // empty line still belongs to the entry it ends, and makes the next line open a new one.
  for (int i = 0; i < count; ++i) {
    ShownLine& line = b.Line(In::kLines, 0, i, Text(*list.lines[i]), kToxicityLineShown, i >= count - 2);
    if (line.closing) continue;
    if (entryStarts) {
      // The number is worked out before the section is added, so the first entry is 1.
      entry = b.Section(Kind::kToxicity, static_cast<int>(b.out().sections.size()) + 1);
      line.timelineAt = static_cast<std::int8_t>(layout::tox::kTimelineAt);
      entryStarts = false;
    } else {
      entryStarts = line.text.empty();
    }
    b.Into(entry, line);
  }
}

void TherapyLinesOf(const InterventionTable& table, Builder& b) {
  const int count = std::clamp(table.count, 0, table.indications.size());
  // The ranges follow one another: the last one ends where the lines do.
  const int lines = count > 0 ? std::clamp(table.ranges[count - 1].last + 1, 0, table.lines.size()) : 0;
  b.Reserve(static_cast<std::size_t>(count + lines));
  // Each therapy of a chart: its three lines, the first with its
  // timeline, and an empty one.
  constexpr int kLines = layout::therapy::kLinesPerRecord;
  for (int k = 0; k < count; ++k) {
    const std::string_view name = Text(table.indications[k]);
    const int section = b.Section(Kind::kIndication, k + 1, name);
    b.Into(section, b.Line(In::kIndication, k, 0, name));
    const TherapyRange range = table.ranges[k];
    const int first = std::max(range.first, 0);
    const int last = std::min(range.last, table.lines.size() - 1);
    for (int i = first; i <= last; ++i) {
      ShownLine& line = b.Into(section, b.Line(In::kTherapy, k, i, Text(*table.lines[i]), kTherapyLineShown));
      const int j = i - first;
      // The empty line after a therapy's three is the chart's own.
      line.item = static_cast<std::int8_t>(j % (kLines + 1) < kLines ? j / (kLines + 1) + 1 : 0);
      if (j % (kLines + 1) == 0 && i + kLines - 1 <= last) {
        line.timelineAt = static_cast<std::int8_t>(layout::therapy::kTimelineAt);
      }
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
  // The menu's lines in pairs: a measure, and when to consider it.
  const int menu = b.Section(Kind::kMenu, 0);
  for (int i = 0; i < menuLines; ++i) b.Into(menu, b.Line(In::kMenu, 0, i, Text(table.menu[i]))).valueOfPrevious = i % 2 != 0;
  for (int s = 1; s <= sections; ++s) {
    const int name = 2 * (s - 1);
    const int section = b.Section(Kind::kMeasure, s,
                                  name < menuLines ? std::optional(Text(table.menu[name])) : std::nullopt);
    for (int i = 0; i < length(s); ++i) {
      b.Into(section, b.Line(In::kSection, s, i, Text(*table.texts[s][i])));
    }
  }
}

void ReferenceLinesOf(const ReferenceList& list, Builder& b) {
  b.Reserve(kReferenceLinesShown);
  for (int i = 0; i < kReferenceLinesShown; ++i) b.Line(In::kLines, 0, i, Text(list.lines[i]));
}

// Abstract lines are reached through pointers, and the reader allocates only as many as it counts,
// so no pointer at or past the count may be followed. The abstract's section is opened even when
// it has no lines, which keeps two sections for each reference.
void NonEnglishLinesOf(const NonEnglishList& list, Builder& b) {
  std::size_t count = 0;
  for (int r = 0; r < kNonEnglishReferences; ++r) {
    count += static_cast<std::size_t>(kCitationLines + std::clamp(list.abstractLines[r], 0, kAbstractLinesMax));
  }
  b.Reserve(count);
  for (int r = 0; r < kNonEnglishReferences; ++r) {
    const int citation = b.Section(Kind::kReference, r + 1);
    for (int k = 0; k < kCitationLines; ++k) b.Into(citation, b.Line(In::kCitation, r, k, Text(list.citations[r][k])));
    const int abstract = b.Section(Kind::kAbstract, r + 1);
    for (int k = 0; k < std::clamp(list.abstractLines[r], 0, kAbstractLinesMax); ++k) {
      b.Into(abstract, b.Line(In::kAbstract, r, k, Text(*list.abstracts[r][k])));
    }
  }
}

void NonEnglishPageOf(const NonEnglishList& list, TopicLines& out) {
  for (const auto& row : list.intro) out.page.emplace_back(Text(row));
}

// The result's views point into `part`, so callers must pass the table that lives on, not a
// temporary.
template <typename Part, typename Lines>
TopicLines LinesOf(Topic topic, const Part& part, Lines lines) {
  TopicLines out;
  out.topic = topic;
  Builder b(out);
  lines(part, b);
  return out;
}

// Keeps a line small, as a topic may hold many; a new field that takes it over 40 bytes stops the
// build.
static_assert(sizeof(ShownLine) <= 40);

}  // namespace

std::string Section::Title() const {
  const std::string n = std::to_string(number);
  const std::string withName = named ? ": " + ShownUtf8(name) : std::string();
  switch (kind) {
    case Kind::kComments:
      return "comments";
    case Kind::kToxicity:
      return "toxicity " + n;
    case Kind::kIndication:
      return "indication " + n + withName;
    case Kind::kMenu:
      return "menu";
    case Kind::kMeasure:
      return "measure " + n + withName;
    case Kind::kReference:
      return "reference " + n;
    case Kind::kAbstract:
      return "reference " + n + " abstract";
  }
  return {};
}

// An indication can hold several timelines, so the therapy's number is added, as in "indication 2
// therapy 3". Other kinds are named by their title alone, and `item` is ignored.
std::string Section::TimelineName(int item) const {
  if (kind == Kind::kIndication) return "indication " + std::to_string(number) + " therapy " + std::to_string(item);
  return Title();
}

TimedParts SplitTimed(const ShownLine& line) {
  const std::string_view text = line.Shown();
  const std::size_t at = static_cast<std::size_t>(std::max<int>(line.timelineAt, 0));
  TimedParts out;
  out.label = text.substr(0, std::min(text.size(), at));
  // Text that ends before the timeline column goes wholly into the label, leaving the bar and the
  // rest empty. The test also keeps substr from throwing on a start past the end.
  if (text.size() > at) {
    out.bar = text.substr(at, timescale::kScale.size());
    out.after = text.substr(at + out.bar.size());
  }
  out.timeline = ReadTimeline(out.bar);
  return out;
}

// Cuts at the first NUL or at `width`, whichever comes first, then drops trailing blanks;
// all-blank text gives an empty string. The width is applied before conversion because one code
// page byte can become several in UTF-8.
std::string ShownUtf8(std::string_view cp437, std::size_t width) {
  std::string_view text = cp437.substr(0, std::min(cp437.find('\0'), width));
  const std::size_t end = text.find_last_not_of(' ');
  return cp437::ToUtf8(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

TopicLines ShownLinesOf(const std::optional<CaseRecord>& record) {
  return LinesOf(Topic::kCases, record, CaseLinesOf);
}
TopicLines ShownLinesOf(const ToxicityList& list) { return LinesOf(Topic::kToxicities, list, ToxicityLinesOf); }
TopicLines ShownLinesOf(const InterventionTable& table) {
  TopicLines out = LinesOf(Topic::kInterventions, table, TherapyLinesOf);
  // Each indication adds at least its name line, so there are no lines only when the count is 0.
  // The page then takes the first name slot, which the count does not cover.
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

// A topic shared by all incidents is given incident 0, whichever was asked for. The damage is what
// the shelf noted under the topic's menu row; nothing is judged here.
TopicLines ShownLinesOf(Topic topic, int incident, const TopicShelf& shelf, MissingFiles missing) {
  const TopicDescriptor& d = Describe(topic);
  TopicLines out = d.lines(shelf);
  out.topic = topic;
  out.incident = d.Shared() ? 0 : incident;
  out.missing = std::move(missing);
  out.damage = shelf.damage[static_cast<std::size_t>(Describe(topic).MenuRow())];
  return out;
}

// Finds the first unbroken run of lines with this place, or an empty span if there is none. For
// kTherapy and part 1 that is the second indication's chart without its name line, which is placed
// under kIndication.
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
  // Reading must come first, since the lines are built from what the shelf then holds. Reading
  // into the same shelf again changes the tables that earlier results view.
  MissingFiles missing = topic.read(files, incident, shelf, heap);
  return ShownLinesOf(topic.id, incident, shelf, std::move(missing));
}

}  // namespace misadose
