#include "tools/shown_topics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>

#include "records/block_heap.h"
#include "records/catalogue.h"
#include "records/layout.h"
#include "records/shelf.h"
#include "records/shown_lines.h"
#include "records/time_scale.h"
#include "records/topic_table.h"
#include "text/codepage437.h"

namespace misadose::data {

namespace {

// Code page 437 up to the first NUL and at most `width` characters,
// without trailing blanks, as UTF-8.
std::string Shown(std::string_view cp437, std::size_t width = std::string_view::npos) {
  std::string_view text = cp437.substr(0, std::min(cp437.find('\0'), width));
  const std::size_t end = text.find_last_not_of(' ');
  return cp437::ToUtf8(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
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
ShownLine TimedLine(std::string_view line, std::size_t at, int width, std::string name, std::string section) {
  const std::string_view cp = line.substr(0, std::min(line.size(), static_cast<std::size_t>(std::max(width, 0))));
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

using In = TopicPlace::In;

// What each line of the model belongs to, and which of them carry a
// timeline: the first line of each toxicity entry, the first of each
// therapy's three.
ShownTopic Converted(const TopicLines& model, const TopicDescriptor& topic) {
  ShownTopic out;
  out.incident = model.incident;
  out.heading = model.incident == 0
                    ? std::string(topic.menuName) + " (the same for every incident)"
                    : "Incident " + std::to_string(model.incident) + ": " +
                          std::string(IncidentTitle(model.incident)) + " ─ " + std::string(topic.menuName);
  for (std::string_view file : model.missing) Add(out, "File not found:  \"" + std::string(file) + "\"");

  int toxicity = 0;
  bool entryStarts = true;
  for (std::size_t i = 0; i < model.lines.size(); ++i) {
    const misadose::ShownLine& l = model.lines[i];
    const std::string text = Shown(l.Shown());
    const TopicPlace at = l.place;
    switch (topic.id) {
      case Topic::kToxicities: {
        if (l.closing) {
          Add(out, text);
          break;
        }
        // Each entry: its first line, its text lines, an empty line.
        if (entryStarts) {
          const std::string name = "toxicity " + std::to_string(++toxicity);
          out.lines.push_back(TimedLine(l.text, layout::tox::kTimelineAt, l.shown, name, name));
          entryStarts = false;
          break;
        }
        entryStarts = l.text.empty();
        Add(out, text, "toxicity " + std::to_string(toxicity));
        break;
      }
      case Topic::kInterventions: {
        const std::string indication = "indication " + std::to_string(at.part + 1);
        const std::string section = indication + ": " + Shown(model.Part(In::kIndication, at.part).front().text);
        if (at.in == In::kIndication) {
          Add(out, text, section);
          break;
        }
        // Each therapy: its three lines and an empty one.
        constexpr std::size_t kLines = layout::therapy::kLinesPerRecord;
        const std::span<const misadose::ShownLine> chart = model.Part(In::kTherapy, at.part);
        const std::size_t j = static_cast<std::size_t>(&l - chart.data());
        if (j % (kLines + 1) == 0 && j + kLines - 1 < chart.size()) {
          out.lines.push_back(TimedLine(l.text, layout::therapy::kTimelineAt, l.shown,
                                        indication + " therapy " + std::to_string(j / (kLines + 1) + 1), section));
        } else {
          Add(out, text, section);
        }
        break;
      }
      case Topic::kManagement: {
        if (at.in == In::kMenu) {
          // A measure and when to consider it on one line, as the menu
          // window sets them side by side.
          if (at.line % 2 != 0) break;
          std::string pair = text;
          if (i + 1 < model.lines.size() && model.lines[i + 1].place.in == In::kMenu) {
            const std::string when = Shown(model.lines[i + 1].Shown());
            if (!when.empty()) pair += "  ─  " + when;
          }
          Add(out, pair, "menu");
          break;
        }
        const std::span<const misadose::ShownLine> menu = model.Part(In::kMenu);
        const std::size_t name = 2 * static_cast<std::size_t>(at.part - 1);
        Add(out, text,
            "measure " + std::to_string(at.part) + (name < menu.size() ? ": " + Shown(menu[name].text) : ""));
        break;
      }
      case Topic::kNonEnglish:
        Add(out, text, "reference " + std::to_string(at.part + 1) + (at.in == In::kAbstract ? " abstract" : ""));
        break;
      case Topic::kCases:
        Add(out, text, at.in == In::kComments ? "comments" : "");
        break;
      case Topic::kReferences:
        Add(out, text);
        break;
    }
  }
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
    for (const TopicDescriptor& topic : TopicsOf(TopicScope::kPerIncident)) {
      out.push_back(Converted(ReadShownLines(topic, files, k, *shelf, heap), topic));
    }
  }
  for (const TopicDescriptor& topic : SharedTopics()) {
    out.push_back(Converted(ReadShownLines(topic, files, 0, *shelf, heap), topic));
  }
  return out;
}

}  // namespace misadose::data
