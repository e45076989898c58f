#include "tools/folder_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "text/codepage437.h"
#include "text/fields.h"
#include "records/record_file.h"

namespace misadose::data {

std::string Describe(const Problem& p) { return p.file + ": " + std::to_string(p.offset) + ": " + p.what; }

namespace {

using Offsets = std::array<std::optional<std::uint32_t>, layout::kIncidents>;

std::string Quoted(std::string_view bytes) { return "'" + cp437::ToUtf8(bytes) + "'"; }

std::string Who(std::uint32_t k) { return "incident " + std::to_string(k); }

bool Blank(std::string_view text) { return text.find_first_not_of(" ", 0) == std::string_view::npos; }

// One data file, read through the program's RecordFile. Its raw bytes are
// kept beside it to see what RecordFile hides: where the file ends, and
// line ends inside a field.
class Source {
 public:
  Source(const DataFiles& files, std::string_view name) : name_(name), file_(files, name) {
    std::unique_ptr<misadose::DataFile> raw = files.Open(name);
    if (!raw || !file_.IsOpen()) {
      Report(0, "cannot be opened: missing, or not a regular file");
      return;
    }
    std::array<char, 8192> block{};
    for (;;) {
      std::size_t n = raw->ReadAt(static_cast<std::uint32_t>(bytes_.size()), block);
      if (n == 0 || bytes_.size() + n > std::numeric_limits<std::uint32_t>::max()) break;
      bytes_.append(block.data(), n);
    }
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool Open() const { return file_.IsOpen(); }
  std::uint64_t Size() const { return bytes_.size(); }
  std::string_view Name() const { return name_; }

  void Report(std::uint64_t offset, std::string what) {
    problems_.push_back({std::string(name_), static_cast<std::uint32_t>(offset), std::move(what)});
  }

  // A field as the program reads it; nothing when it runs past the end of
  // the file.
  std::optional<std::string> Text(std::uint64_t at, std::uint32_t width, const std::string& what) {
    if (at + width > Size()) {
      Report(at, what + " runs past the end of the file (" + std::to_string(Size()) + " bytes)");
      return std::nullopt;
    }
    for (std::uint32_t i = 0; i < width; ++i) {
      char c = bytes_[static_cast<std::size_t>(at + i)];
      if (c == '\n') {
        Report(at + i, what + " holds a line feed: the program skips it and reads a byte past the field");
        break;
      }
      if (c == '\r') {
        Report(at + i, what + " holds a carriage return, which the program reads as " + cp437::ToUtf8(0x1E));
        break;
      }
      if (c == '\0') {
        Report(at + i, what + " holds a NUL byte, which ends its text on the screen");
        break;
      }
    }
    std::string field(width, '\0');
    file_.SetFilePos(static_cast<std::uint32_t>(at));
    file_.ReadField(field);
    return field;
  }

  // A right-aligned decimal field, converted as the program converts it.
  // Nothing when it cannot be read or is not such a number.
  std::optional<std::uint32_t> Number(std::uint64_t at, std::uint32_t width, const std::string& what,
                                      bool trailingBlanks = false,
                                      std::uint32_t max = std::numeric_limits<std::uint16_t>::max()) {
    std::optional<std::string> text = Text(at, width, what);
    if (!text) return std::nullopt;
    std::size_t i = text->find_first_not_of(' ');
    if (i == std::string::npos) {
      Report(at, what + " is blank (the program reads it as 0)");
      return std::nullopt;
    }
    std::size_t digitsEnd = text->find_first_not_of("0123456789", i);
    std::size_t end =
        trailingBlanks && digitsEnd != std::string::npos ? text->find_first_not_of(' ', digitsEnd) : digitsEnd;
    if (digitsEnd == i || end != std::string::npos) {
      Report(at, what + " is not a number: " + Quoted(*text));
      return std::nullopt;
    }
    if (trailingBlanks) TrimRight(*text);
    const std::uint32_t value = ParseUnsigned(*text);
    if (value > max) {
      Report(at, what + " is " + std::to_string(value) + ", more than the program's " + std::to_string(max));
      return std::nullopt;
    }
    return value;
  }

  std::vector<Problem> TakeProblems() {
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
    return std::move(problems_);
  }

 private:
  std::string name_;
  RecordFile file_;
  std::string bytes_;
  std::vector<Problem> problems_;
};

// The paired case fields as the case screen labels them, in file order.
constexpr std::array<std::string_view, layout::cases::kPairCount> kPairNames = {
    "age", "weight", "time to discovery", "dose", "normalized dose", "prior exposure", "time to death"};

std::string Measures(std::uint32_t n) { return std::to_string(n) + (n == 1 ? " measure" : " measures"); }

void ReadCases(Source& f, DataSet& d) {
  using namespace layout::cases;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    CaseRecord& c = d.incidents[k - 1].cases;
    std::uint32_t at = RecordAt(k);
    std::string who = Who(k);
    auto field = [&](layout::Field fl, const std::string& what) {
      return f.Text(at + fl.offset, fl.width, who + ": " + what);
    };
    std::optional<std::string> cases = field(kNumberOfCases, "number of cases");
    if (!cases) return;  // the file ends: later records are not there either
    c.numberOfCases = *cases;
    for (int p = 0; p < kPairCount; ++p) {
      for (int line = 1; line <= 2; ++line) {
        auto text = field(PairField(static_cast<Pair>(p), line),
                          std::string(kPairNames[static_cast<std::size_t>(p)]) + " line " + std::to_string(line));
        if (!text) return;
        c.pairs[static_cast<std::size_t>(p)][static_cast<std::size_t>(line - 1)] = *text;
      }
    }
    auto deaths = field(kNumberOfDeaths, "number of deaths");
    if (!deaths) return;
    c.numberOfDeaths = *deaths;
    // The program shows the comments up to the first empty line.
    bool ended = false;
    for (std::uint32_t j = 1; j <= kCommentLines; ++j) {
      std::uint32_t lineAt = at + kCommentsAt + kCommentWidth * (j - 1);
      auto text = f.Text(lineAt, kCommentWidth, who + ": comment line " + std::to_string(j));
      if (!text) return;
      if (Blank(*text)) {
        ended = true;
      } else if (ended) {
        f.Report(lineAt, who + ": comment line " + std::to_string(j) + " follows an empty one and is never shown");
      } else {
        c.comments.push_back(*text);
      }
    }
  }
}

// Reads the index, checking each offset against the size of the data file.
Offsets ReadIndex(Source& index, const layout::IndexFile& layout, const Source& data) {
  Offsets offsets{};
  if (!index.Open()) return offsets;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    std::uint32_t at = layout.EntryAt(k);
    auto value = index.Number(at, layout.offsetWidth, Who(k) + ": offset", layout.trimTrailing,
                              std::numeric_limits<std::uint32_t>::max());
    if (!value) {
      if (at + layout.offsetWidth > index.Size()) break;  // reported once; the rest lie beyond it
      continue;
    }
    if (data.Open() && *value >= data.Size()) {
      index.Report(at, Who(k) + ": offset " + std::to_string(*value) + " lies outside " + std::string(data.Name()) +
                           " (" + std::to_string(data.Size()) + " bytes)");
      continue;
    }
    offsets[k - 1] = value;
  }
  return offsets;
}

void ReadTox(Source& f, const Offsets& offsets, DataSet& d) {
  using namespace layout::tox;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (!offsets[k - 1]) continue;
    std::uint64_t p = *offsets[k - 1];
    std::string who = Who(k);
    auto n = f.Number(p + kCount.offset, kCount.width, who + ": entry count");
    if (!n) continue;
    if (*n > limits::kToxEntries) {
      f.Report(p + kCount.offset, who + ": " + std::to_string(*n) + " entries may take " + std::to_string(4 * *n + 2) +
                                      " lines; the program holds " + std::to_string(kToxLineCount));
      continue;
    }
    auto& entries = d.incidents[k - 1].toxicities;
    for (std::uint32_t t = 1; t <= *n; ++t) {
      std::uint64_t e = p + kEntriesAt + std::uint64_t{kEntryLength} * (t - 1);
      std::array<std::string, kLinesPerEntry> lines;
      bool complete = true;
      for (std::uint32_t l = 0; l < kLinesPerEntry && complete; ++l) {
        auto text = f.Text(e + kLineWidth * l, kLineWidth,
                           who + ": entry " + std::to_string(t) + " line " + std::to_string(l + 1));
        complete = text.has_value();
        if (text) lines[l] = *text;
      }
      if (!complete) break;
      entries.push_back({lines[0], lines[1], lines[2]});
    }
  }
}

void ReadTherapy(Source& f, const Offsets& offsets, DataSet& d) {
  using namespace layout::therapy;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (!offsets[k - 1]) continue;
    std::uint64_t p = *offsets[k - 1];
    std::string who = Who(k);
    auto count = f.Number(p + kIndicationCount.offset, kIndicationCount.width, who + ": indication count");
    if (!count) continue;
    if (*count > limits::kIndications) {
      f.Report(p + kIndicationCount.offset, who + ": " + std::to_string(*count) + " indications; the program holds " +
                                                std::to_string(limits::kIndications));
      continue;
    }
    auto& indications = d.incidents[k - 1].indications;
    std::uint64_t r = p + kRecordsAt;
    std::size_t therapies = 0;
    for (std::uint32_t i = 1; i <= *count; ++i) {
      std::string which = who + ": indication " + std::to_string(i);
      auto t = f.Number(r + kTherapyCount.offset, kTherapyCount.width, which + " therapy count");
      if (!t) break;
      if (*t == 0) {
        f.Report(r + kTherapyCount.offset, which + " has no therapies: the program would read its record again");
        break;
      }
      therapies += *t;
      if (therapies > limits::kTherapies) {
        f.Report(r + kTherapyCount.offset, which + " brings the therapies to " + std::to_string(therapies) +
                                               ", which take " + std::to_string(4 * therapies) +
                                               " lines; the program holds " + std::to_string(kTherapyLineCount));
        break;
      }
      auto name = f.Text(r + kIndicationName.offset, kIndicationName.width, which + " name");
      if (!name) break;
      Indication indication{*name, {}};
      bool complete = true;
      for (std::uint32_t j = 1; j <= *t && complete; ++j) {
        Therapy therapy;
        for (std::uint32_t l = 0; l < kLinesPerRecord && complete; ++l) {
          auto text = f.Text(r + kHeaderLength + kLineWidth * l, kLineWidth,
                             which + " therapy " + std::to_string(j) + " line " + std::to_string(l + 1));
          complete = text.has_value();
          if (text) therapy.lines[l] = *text;
        }
        if (complete) indication.therapies.push_back(therapy);
        r += kRecordLength;
      }
      indications.push_back(std::move(indication));
      if (!complete) break;
    }
  }
}

void ReadManage(Source& f, const Offsets& offsets, DataSet& d) {
  using namespace layout::manage;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (!offsets[k - 1]) continue;
    std::uint64_t b = *offsets[k - 1];
    std::string who = Who(k);
    auto n = f.Number(b + kSectionCount.offset, kSectionCount.width, who + ": section count");
    if (!n) continue;
    if (*n == 0 || *n > limits::kManagementSections) {
      f.Report(b + kSectionCount.offset, who + ": " + std::to_string(*n) + " sections; the program holds 1 to " +
                                             std::to_string(limits::kManagementSections));
      continue;
    }
    // The menu's count says how many sections there must be: check that
    // before reading counts that may not be counts at all.
    auto menuCount = f.Number(b + CountAt(1), kCountWidth, who + ": line count of section 1");
    if (!menuCount) continue;
    std::uint32_t menu = *menuCount;
    if (menu == 0 || menu % 2 != 0 || menu > limits::kMenuLines) {
      f.Report(b + CountAt(1), who + ": a menu section of " + std::to_string(menu) +
                                   " lines; it holds pairs of lines, 2 to " + std::to_string(limits::kMenuLines));
      continue;
    }
    if (*n != menu / 2 + 1) {
      f.Report(b + kSectionCount.offset, who + ": " + std::to_string(*n) + " sections for a menu of " +
                                             Measures(menu / 2) + ", which needs " + std::to_string(menu / 2 + 1));
      continue;
    }
    std::vector<std::uint32_t> counts{menu};
    bool good = true;
    for (std::uint32_t s = 2; s <= *n && good; ++s) {
      auto c = f.Number(b + CountAt(s), kCountWidth, who + ": line count of section " + std::to_string(s));
      good = c.has_value();
      if (c) counts.push_back(*c);
    }
    if (!good) continue;
    for (std::uint32_t s = 2; s <= *n; ++s) {
      if (counts[s - 1] > limits::kSectionLines) {
        f.Report(b + CountAt(s), who + ": section " + std::to_string(s) + " has " + std::to_string(counts[s - 1]) +
                                     " lines; the program holds " + std::to_string(limits::kSectionLines));
        good = false;
      }
    }
    if (!good) continue;
    std::uint64_t line = b + LinesAt(*n);
    auto next = [&](std::uint32_t s, std::uint32_t j) {
      auto text = f.Text(line, kLineWidth, who + ": section " + std::to_string(s) + " line " + std::to_string(j));
      line += kLineStride;
      return text;
    };
    std::vector<std::string> menuLines;
    for (std::uint32_t j = 1; j <= menu && good; ++j) {
      auto text = next(1, j);
      good = text.has_value();
      if (text) menuLines.push_back(*text);
    }
    if (!good) continue;
    auto& measures = d.incidents[k - 1].measures;
    for (std::uint32_t s = 2; s <= *n && good; ++s) {
      Measure m{menuLines[2 * (s - 2)], menuLines[2 * (s - 2) + 1], {}};
      for (std::uint32_t j = 1; j <= counts[s - 1] && good; ++j) {
        auto text = next(s, j);
        good = text.has_value();
        if (text) m.text.push_back(*text);
      }
      measures.push_back(std::move(m));
    }
  }
}

void ReadSortref(Source& f, DataSet& d) {
  using namespace layout::sortref;
  if (!f.Open()) return;
  for (std::uint32_t i = 1; i <= kLines; ++i) {
    auto text = f.Text(LineAt(i), kLineWidth, "reference line " + std::to_string(i));
    if (!text) return;
    d.references.push_back(*text);
  }
}

void ReadNonrefs(Source& f, DataSet& d) {
  using namespace layout::nonrefs;
  if (!f.Open()) return;
  std::uint64_t at = 0;
  for (std::uint32_t i = 1; i <= kReferences; ++i) {
    std::string who = "reference " + std::to_string(i);
    auto a = f.Number(at + kAbstractCount.offset, kAbstractCount.width, who + ": abstract line count");
    if (!a) return;  // the records after it cannot be found
    if (*a > limits::kAbstractLines) {
      f.Report(at + kAbstractCount.offset, who + ": " + std::to_string(*a) + " abstract lines; the program holds " +
                                               std::to_string(limits::kAbstractLines));
      return;
    }
    NonEnglishReference r;
    for (std::uint32_t l = 0; l < layout::nonrefs::kCitationLines; ++l) {
      auto text =
          f.Text(at + kCitationsAt + kLineStride * l, kLineWidth, who + ": citation line " + std::to_string(l + 1));
      if (!text) return;
      r.citation[l] = *text;
    }
    for (std::uint32_t l = 0; l < *a; ++l) {
      auto text =
          f.Text(at + kAbstractAt + kLineStride * l, kLineWidth, who + ": abstract line " + std::to_string(l + 1));
      if (!text) return;
      r.abstract.push_back(*text);
    }
    d.nonEnglish.push_back(std::move(r));
    at += RecordLength(*a);
  }
}

}  // namespace

int CheckFolder(const DataFiles& files, std::string_view folder, std::ostream& out) {
  FolderContents contents = ReadFolder(files);
  for (const Problem& p : contents.problems) out << Describe(p) << "\n";
  if (!contents.problems.empty()) {
    out << contents.problems.size() << (contents.problems.size() == 1 ? " problem" : " problems") << " in " << folder
        << "\n";
    return 1;
  }
  out << folder << ": the nine data files read correctly\n";
  return 0;
}

FolderContents ReadFolder(const DataFiles& files) {
  FolderContents out;
  DataSet& d = out.dataSet;
  Source cases(files, layout::cases::kFile);
  Source toxIndex(files, layout::tox::kIndex.name);
  Source tox(files, layout::tox::kIndex.dataName);
  Source therapyIndex(files, layout::therapy::kIndex.name);
  Source therapy(files, layout::therapy::kIndex.dataName);
  Source manageIndex(files, layout::manage::kIndex.name);
  Source manage(files, layout::manage::kIndex.dataName);
  Source sortref(files, layout::sortref::kFile);
  Source nonrefs(files, layout::nonrefs::kFile);

  ReadCases(cases, d);
  ReadTox(tox, ReadIndex(toxIndex, layout::tox::kIndex, tox), d);
  ReadTherapy(therapy, ReadIndex(therapyIndex, layout::therapy::kIndex, therapy), d);
  ReadManage(manage, ReadIndex(manageIndex, layout::manage::kIndex, manage), d);
  ReadSortref(sortref, d);
  ReadNonrefs(nonrefs, d);

  for (Source* s : {&cases, &toxIndex, &tox, &therapyIndex, &therapy, &manageIndex, &manage, &sortref, &nonrefs}) {
    for (Problem& p : s->TakeProblems()) out.problems.push_back(std::move(p));
  }
  return out;
}

}  // namespace misadose::data
