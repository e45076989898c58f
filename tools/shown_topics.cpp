#include "tools/shown_topics.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "records/block_heap.h"
#include "records/cases.h"
#include "records/catalogue.h"
#include "records/layout.h"
#include "records/shelf.h"
#include "records/time_scale.h"
#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose::data {

namespace {

// How much of a line each window shows: a toxicity line from the window's
// column 1, a therapy line from its column 0, in an interior of 78 columns.
constexpr std::size_t kToxicityShown = 77;
constexpr std::size_t kTherapyShown = 78;

// Code page 437 up to the first NUL and at most `width` characters,
// without trailing blanks, as UTF-8.
std::string Shown(std::string_view cp437, std::size_t width = std::string_view::npos) {
  std::string_view text = cp437.substr(0, std::min(cp437.find('\0'), width));
  const std::size_t end = text.find_last_not_of(' ');
  return cp437::ToUtf8(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string Shown(std::span<const char> line, std::size_t width = std::string_view::npos) {
  return Shown(Text(line), width);
}

// The timeline characters read back against the scale; nothing when they
// hold anything but the bar's own characters and blanks.
std::optional<ShownTimes> ReadTimes(std::string_view bar) {
  using namespace timescale;
  ShownTimes times;
  std::optional<ShownTimes::Run> run;
  auto close = [&](std::uint32_t last) {
    if (!run) return;
    run->stop = ColumnHours(last);
    times.runs.push_back(*run);
    run.reset();
  };
  for (std::uint32_t c = 0; c < bar.size(); ++c) {
    const char ch = bar[c];
    if (ch == kStart) {
      close(c - 1);
      run = ShownTimes::Run{ColumnHours(c), 0, true, false};
    } else if (ch == kDuration) {
      if (!run) run = ShownTimes::Run{ColumnHours(c), 0, false, false};
    } else if (ch == kStop || ch == kBeyond) {
      if (!run) run = ShownTimes::Run{ColumnHours(c), 0, false, false};
      run->beyond = ch == kBeyond;
      close(c);
    } else if (ch == kFatality) {
      close(c - 1);
      times.fatalities.push_back(ColumnHours(c));
    } else if (ch == ' ') {
      close(c - 1);
    } else {
      return std::nullopt;
    }
  }
  close(static_cast<std::uint32_t>(bar.size()) - 1);
  return times;
}

// A line whose characters from `at` are a timeline: the text beside the
// timeline as its label, and its times. A line whose timeline characters
// hold other text is a plain line.
ShownLine TimedLine(std::span<const char> line, std::size_t at, std::size_t width, std::string name,
                    std::string section) {
  std::string_view cp = Text(line);
  cp = cp.substr(0, std::min(cp.size(), width));
  ShownLine out;
  out.text = Shown(cp);
  out.section = std::move(section);
  const std::string_view bar = cp.size() > at ? cp.substr(at, timescale::kScale.size()) : std::string_view{};
  const std::optional<ShownTimes> times = ReadTimes(bar);
  if (!times) return out;
  out.timeline = std::move(name);
  out.times = *times;
  out.label = Shown(cp.substr(0, std::min(cp.size(), at)));
  if (cp.size() > at + bar.size()) {
    std::string after = Shown(cp.substr(at + bar.size()));
    after.erase(0, after.find_first_not_of(' '));
    if (!after.empty()) out.label += "  " + after;
  }
  return out;
}

void Add(ShownTopic& topic, std::string text, std::string section = {}) {
  ShownLine line;
  line.text = std::move(text);
  line.section = std::move(section);
  topic.lines.push_back(std::move(line));
}

void AddMissing(ShownTopic& topic, const MissingFiles& missing) {
  for (std::string_view file : missing) Add(topic, "File not found:  \"" + std::string(file) + "\"");
}

std::string Heading(int incident, Topic topic) {
  return "Incident " + std::to_string(incident) + ": " + std::string(IncidentTitle(incident)) + " ─ " +
         std::string(TopicName(topic));
}

ShownTopic Cases(const DataFiles& files, int incident) {
  ShownTopic out{incident, Heading(incident, Topic::kCases), {}};
  const std::optional<CaseRecord> record = ReadCases(files, incident);
  if (!record) {
    AddMissing(out, {layout::cases::kFile});
    return out;
  }
  const CaseLines lines = BuildCaseLines(*record);
  for (int i = 0; i < lines.size(); ++i) Add(out, Shown(lines[i]));
  for (int j = 0; j < std::clamp(record->commentCount, 0, record->comments.size()); ++j) {
    Add(out, Shown(record->comments[j]), "comments");
  }
  return out;
}

ShownTopic Toxicities(const DataFiles& files, int incident, ToxicityList& list) {
  ShownTopic out{incident, Heading(incident, Topic::kToxicities), {}};
  AddMissing(out, ReadToxicities(files, incident, list));
  const int count = std::clamp(list.count, 0, list.lines.size());
  // Each entry: its first line, its text lines, an empty line; the list
  // ends with an empty line and the end line.
  const int entriesEnd = count - 2;
  int entry = 0;
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const std::span<const char> line = *list.lines[i];
    if (i < entriesEnd && first) {
      ++entry;
      const std::string name = "toxicity " + std::to_string(entry);
      out.lines.push_back(TimedLine(line, layout::tox::kTimelineAt, kToxicityShown, name, name));
      first = false;
      continue;
    }
    const bool empty = Length(line) == 0;
    if (i < entriesEnd && empty) first = true;
    Add(out, Shown(line, kToxicityShown), i < entriesEnd ? "toxicity " + std::to_string(entry) : "");
  }
  return out;
}

ShownTopic Interventions(const DataFiles& files, int incident, InterventionTable& table) {
  ShownTopic out{incident, Heading(incident, Topic::kInterventions), {}};
  const MissingFiles missing = ReadInterventions(files, incident, table);
  AddMissing(out, missing);
  const int count = std::clamp(table.count, 0, table.indications.size());
  if (count == 0 && missing.empty()) Add(out, Shown(table.indications[0]));
  constexpr int kLines = static_cast<int>(layout::therapy::kLinesPerRecord);
  for (int k = 0; k < count; ++k) {
    const std::string name = Shown(table.indications[k]);
    const std::string indication = "indication " + std::to_string(k + 1);
    const std::string section = indication + ": " + name;
    Add(out, name, section);
    const int first = std::clamp(table.ranges[k].first, 0, table.lines.size());
    const int last = std::clamp(table.ranges[k].last, -1, table.lines.size() - 1);
    // Each therapy: its three lines and an empty one.
    for (int j = first; j <= last; ++j) {
      const int therapy = (j - first) / (kLines + 1);
      if ((j - first) % (kLines + 1) == 0 && j + kLines - 1 <= last) {
        out.lines.push_back(TimedLine(*table.lines[j], layout::therapy::kTimelineAt, kTherapyShown,
                                      indication + " therapy " + std::to_string(therapy + 1), section));
      } else {
        Add(out, Shown(*table.lines[j], kTherapyShown), section);
      }
    }
  }
  return out;
}

ShownTopic Management(const DataFiles& files, int incident, ManagementTable& table) {
  ShownTopic out{incident, Heading(incident, Topic::kManagement), {}};
  AddMissing(out, ReadManagement(files, incident, table));
  const int menuLines = std::clamp(table.MenuLines(), 0, kManagementMenuLinesMax);
  // The menu first, a measure and when to consider it on a line, as the
  // menu window sets them side by side; then each measure's text.
  for (int i = 0; 2 * i < menuLines; ++i) {
    std::string name = Shown(table.menu[2 * i]);
    const std::string when = 2 * i + 1 < menuLines ? Shown(table.menu[2 * i + 1]) : std::string();
    if (!when.empty()) name += "  ─  " + when;
    Add(out, name, "menu");
  }
  for (int i = 0; 2 * i < menuLines; ++i) {
    const std::string section = "measure " + std::to_string(i + 1) + ": " + Shown(table.menu[2 * i]);
    const int length = std::clamp(table.counts[i + 1], 0, kManagementSectionLines);
    for (int k = 0; k < length; ++k) Add(out, Shown(*table.texts[i + 1][k]), section);
  }
  return out;
}

ShownTopic References(const DataFiles& files, ReferenceList& list) {
  ShownTopic out{0, std::string(TopicName(Topic::kReferences)) + " (the same for every incident)", {}};
  const MissingFiles missing = ReadReferences(files, list);
  AddMissing(out, missing);
  if (!missing.empty()) return out;
  for (int i = 0; i < kReferenceLinesShown; ++i) Add(out, Shown(list.lines[i]));
  return out;
}

ShownTopic NonEnglish(const DataFiles& files, BlockHeap& heap, NonEnglishList& list) {
  ShownTopic out{0, std::string(TopicName(Topic::kNonEnglish)) + " (the same for every incident)", {}};
  FreeAbstracts(heap, list);
  const MissingFiles missing = ReadNonEnglish(files, heap, list);
  AddMissing(out, missing);
  if (!missing.empty()) return out;
  for (int i = 0; i < kNonEnglishReferences; ++i) {
    const std::string reference = "reference " + std::to_string(i + 1);
    for (const Line76& line : list.citations[i]) Add(out, Shown(line), reference);
    const int abstract = std::clamp(list.abstractLines[i], 0, kAbstractLinesMax);
    for (int k = 0; k < abstract; ++k) Add(out, Shown(*list.abstracts[i][k]), reference + " abstract");
  }
  FreeAbstracts(heap, list);
  return out;
}

}  // namespace

std::string FormatTime(double hours) {
  // One decimal at most, and none when it is a whole number.
  auto number = [](double v) {
    const long tenths = std::lround(v * 10);
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10 != 0) s += "." + std::to_string(tenths % 10);
    return s;
  };
  if (hours < 48) return number(hours) + "h";
  return number(hours / 24) + "d";
}

std::string ShownTimes::Describe() const {
  if (Empty()) return "no timeline";
  std::string out;
  for (const Run& run : runs) {
    if (!out.empty()) out += "; ";
    out += "onset " + FormatTime(run.onset) + ", stop " + (run.beyond ? "more than 60d" : FormatTime(run.stop));
  }
  for (double f : fatalities) out += (out.empty() ? "fatality " : "; fatality ") + FormatTime(f);
  return out;
}

std::string ShownLine::Key() const { return Timed() ? label + '\x01' + times.Describe() : text; }

std::string ShownLine::Written() const {
  if (!Timed() || times.Empty()) return text;
  return label + "  [" + times.Describe() + "]";
}

std::vector<ShownTopic> ReadShownTopics(const DataFiles& folder) {
  // Every topic from the one set that stands in the folder now.
  const PinnedFiles files(folder);
  BlockHeap heap;
  auto shelf = std::make_unique<TopicShelf>();
  LineBlocks blocks(heap, *shelf);
  std::vector<ShownTopic> out;
  for (int k = 1; k <= kIncidentCount; ++k) {
    out.push_back(Cases(files, k));
    out.push_back(Toxicities(files, k, shelf->toxicities));
    out.push_back(Interventions(files, k, shelf->interventions));
    out.push_back(Management(files, k, shelf->management));
  }
  out.push_back(References(files, shelf->references));
  out.push_back(NonEnglish(files, heap, shelf->nonEnglish));
  return out;
}

}  // namespace misadose::data
