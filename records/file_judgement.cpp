#include "records/file_judgement.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

#include "records/record_file.h"
#include "text/codepage437.h"
#include "text/fields.h"

namespace misadose::data {

std::string Describe(const Problem& p) { return p.file + ": " + std::to_string(p.offset) + ": " + p.what; }

std::string_view SeverityName(Severity severity) { return severity == Severity::kDamage ? "damage" : "note"; }

std::size_t FolderContents::DamageCount() const {
  return static_cast<std::size_t>(std::count_if(problems.begin(), problems.end(), [](const Problem& p) { return p.Damage(); }));
}

bool FolderContents::Dumpable() const {
  return std::all_of(problems.begin(), problems.end(), [](const Problem& p) { return !p.inDump.empty(); });
}

namespace {

// The block offsets of an index: those of the incidents judged, and every
// entry that reads as a number, each at incident k - 1.
struct Offsets {
  std::array<std::optional<std::uint32_t>, layout::kIncidents> judged{};
  std::array<std::optional<std::uint32_t>, layout::kIncidents> all{};
};

std::string Quoted(std::string_view bytes) { return "'" + cp437::ToUtf8(bytes) + "'"; }

std::string Who(std::uint32_t k) { return "incident " + std::to_string(k); }

// The field a problem lies in, and the incident whose field it is (0 for
// the files of no incident).
struct FieldName {
  std::uint32_t incident = 0;
  std::string field;
  // For the fields read by the hundred: the name made only when a
  // finding needs it.
  std::function<std::string()> made;
  std::string Field() const { return made ? made() : field; }
  std::string Label() const { return incident == 0 ? Field() : Who(incident) + ": " + Field(); }
};
FieldName Of(std::uint32_t incident, std::string field) { return {incident, std::move(field), {}}; }
template <typename Make>
FieldName Lazily(std::uint32_t incident, Make make) {
  return {incident, {}, std::function<std::string()>(make)};
}

bool Blank(std::string_view text) { return text.find_first_not_of(" ", 0) == std::string_view::npos; }

// One data file held whole in memory, as the data tool loads it.
class HeldBytes final : public DataFile {
 public:
  explicit HeldBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override {
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, n);
    return n;
  }
  std::uint64_t Size() override { return bytes_.size(); }

 private:
  std::string bytes_;
};

// One open file lent to the RecordFile that reads it for the judgement.
class LentFile final : public DataFile {
 public:
  explicit LentFile(std::shared_ptr<DataFile> file) : file_(std::move(file)) {}
  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override { return file_->ReadAt(offset, into); }
  std::uint64_t Size() override { return file_->Size(); }

 private:
  std::shared_ptr<DataFile> file_;
};
class OneFile final : public DataFiles {
 public:
  explicit OneFile(std::shared_ptr<DataFile> file) : file_(std::move(file)) {}
  std::unique_ptr<DataFile> Open(std::string_view) const override { return std::make_unique<LentFile>(file_); }

 private:
  std::shared_ptr<DataFile> file_;
};

// One data file, read through the program's RecordFile, no further than a
// data set can use. Its bytes are read beside it to see what RecordFile
// hides: where the file ends, and line ends inside a field.
class Source {
  static constexpr std::size_t kWidest = 128;  // no field is wider

 public:
  // A file left out of the part judged is neither loaded nor open.
  Source(const FileLoader& load, std::string_view name, bool wanted) : name_(name) {
    if (!wanted) return;
    const std::uint64_t largest = limits::LargestFileSize(name);
    LoadedFile loaded = load(name, largest);
    if (!loaded.failure.empty()) {
      Unopened(loaded.failure);
      return;
    }
    if (loaded.bytes.size() > largest) loaded.bytes.resize(static_cast<std::size_t>(largest));
    readSize_ = loaded.bytes.size();
    Start(loaded.size, std::make_shared<HeldBytes>(std::move(loaded.bytes)));
  }
  // Opened through `files`, which give no reason for a file that does not
  // open; only the bytes judged are read.
  Source(const DataFiles& files, std::string_view name, bool wanted) : name_(name) {
    if (!wanted) return;
    std::unique_ptr<DataFile> file = files.Open(name);
    if (!file) {
      Unopened("cannot be opened: missing, or not a regular file");
      return;
    }
    const std::uint64_t size = file->Size();
    readSize_ = std::min(size, limits::LargestFileSize(name));
    Start(size, std::move(file));
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool Open() const { return record_ && record_->IsOpen(); }
  // The file's whole size, and the part of it that is read.
  std::uint64_t Size() const { return size_; }
  std::uint64_t ReadSize() const { return readSize_; }
  std::string_view Name() const { return name_; }

  void Report(Severity severity, std::uint64_t offset, const FieldName& in, std::string what, std::string inDump = {},
              std::optional<std::uint32_t> column = std::nullopt, std::string brief = {}) {
    problems_.push_back({std::string(name_), static_cast<std::uint32_t>(offset), std::move(what), std::move(inDump),
                         in.incident, in.Field(), severity, column, false, std::move(brief)});
  }

  // A field as the program reads it; nothing when it runs past the end of
  // the file. `continued`: the program reads it right after the field
  // before, without setting the position (a line feed there moves it).
  std::optional<std::string> Text(std::uint64_t at, std::uint32_t width, const FieldName& in,
                                  bool continued = false) {
    if (at + width > ReadSize()) {
      const std::string what = in.Label();
      const bool beyond = Size() > ReadSize();
      Report(Severity::kDamage, at, in,
             what + (beyond ? " lies past the " + std::to_string(ReadSize()) + " bytes a data set can use"
                            : " runs past the end of the file (" + std::to_string(Size()) + " bytes)"),
             {}, std::nullopt,
             "expected " + std::to_string(width) + " bytes at " + std::to_string(at) + ", found " +
                 (beyond ? "more than any data set holds" : "the end of the file at " + std::to_string(Size())));
      return std::nullopt;
    }
    std::array<char, kWidest> rawBytes;
    const std::string_view raw = Raw(at, width, rawBytes);
    const std::size_t lf = raw.find('\n');
    const std::size_t cr = raw.find('\r');
    if (lf != std::string::npos) {
      Report(Severity::kNote, at + lf, in, in.Label() + " holds a line feed: the program skips it and reads a byte past the field",
             "the source gives the field as the program reads it", static_cast<std::uint32_t>(lf + 1));
    }
    if (cr != std::string::npos) {
      Report(Severity::kNote, at + cr, in, in.Label() + " holds a carriage return, which the program reads as " + cp437::ToUtf8(0x1E),
             "the source gives the " + cp437::ToUtf8(0x1E), static_cast<std::uint32_t>(cr + 1));
    }
    std::string field;
    if (raw.size() == width && lf == std::string::npos && cr == std::string::npos && !(continued && recordFollows_)) {
      // Bytes with no line end read as they are.
      field.assign(raw);
      recordFollows_ = false;
    } else {
      // RecordFile reads them as the program does. A field that follows
      // one read as it was stands right after it, as no line feed moved it.
      field.assign(width, '\0');
      if (!continued || !recordFollows_) record_->SetFilePos(static_cast<std::uint32_t>(at));
      record_->ReadField(field);
      recordFollows_ = true;
    }
    // What follows a NUL on the screen depends on what was drawn there
    // before: no source can give that.
    if (std::size_t nul = field.find('\0'); nul != std::string::npos) {
      std::size_t rawNul = raw.find('\0');
      const std::size_t column = rawNul != std::string::npos ? rawNul : width;
      Report(Severity::kDamage, at + column, in, in.Label() + " holds a NUL byte, which ends its text on the screen", {},
             static_cast<std::uint32_t>(column + 1), "expected text, found a NUL byte");
    }
    return field;
  }

  // True if the bytes of a field the program never reads are all blanks
  // (or lie past the end of the file).
  bool BlankUnread(std::uint64_t at, std::uint32_t width) {
    if (at >= ReadSize()) return true;
    std::array<char, kWidest> rawBytes;
    return Blank(Raw(at, static_cast<std::uint32_t>(std::min<std::uint64_t>(width, ReadSize() - at)), rawBytes));
  }
  // A right-aligned decimal field, converted as the program converts it.
  // Nothing when it cannot be read or is not such a number.
  std::optional<std::uint32_t> Number(std::uint64_t at, std::uint32_t width, const FieldName& in,
                                      bool trailingBlanks = false,
                                      std::uint32_t max = std::numeric_limits<std::uint16_t>::max(),
                                      bool blankIsDamage = false) {
    std::optional<std::string> text = Text(at, width, in);
    if (!text) return std::nullopt;
    std::size_t i = text->find_first_not_of(' ');
    if (i == std::string::npos) {
      Report(blankIsDamage ? Severity::kDamage : Severity::kNote, at, in, in.Label() + " is blank (the program reads it as 0)",
             {}, std::nullopt, "expected a number, found blanks");
      return std::nullopt;
    }
    std::size_t digitsEnd = text->find_first_not_of("0123456789", i);
    std::size_t end =
        trailingBlanks && digitsEnd != std::string::npos ? text->find_first_not_of(' ', digitsEnd) : digitsEnd;
    if (digitsEnd == i || end != std::string::npos) {
      const std::size_t bad = digitsEnd == i ? i : end;
      Report(Severity::kDamage, at, in, in.Label() + " is not a number: " + Quoted(*text), {},
             static_cast<std::uint32_t>(bad + 1), "expected a number, found " + Quoted(*text));
      return std::nullopt;
    }
    if (trailingBlanks) TrimRight(*text);
    const std::uint32_t value = ParseUnsigned(*text);
    if (value > max) {
      Report(Severity::kDamage, at, in, in.Label() + " is " + std::to_string(value) + ", more than the program's " + std::to_string(max),
             {}, std::nullopt, "expected at most " + std::to_string(max) + ", found " + std::to_string(value));
      return std::nullopt;
    }
    return value;
  }

  // The value of a right-aligned decimal field, without a finding: nothing
  // when it is not one.
  std::optional<std::uint32_t> QuietNumber(std::uint64_t at, std::uint32_t width, bool trailingBlanks) {
    if (at + width > ReadSize()) return std::nullopt;
    std::array<char, kWidest> rawBytes;
    std::string text(Raw(at, width, rawBytes));
    if (trailingBlanks) TrimRight(text);
    const std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos || text.find_first_not_of("0123456789", i) != std::string::npos) return std::nullopt;
    if (text.size() - i > 9) return std::nullopt;
    return ParseUnsigned(text);
  }

  std::vector<Problem> TakeProblems() {
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
    return std::move(problems_);
  }

 private:
  void Unopened(std::string failure) {
    Report(Severity::kDamage, 0, {}, std::move(failure));
    problems_.back().unopened = true;
  }
  void Start(std::uint64_t size, std::shared_ptr<DataFile> file) {
    size_ = size;
    const std::uint64_t largest = limits::LargestFileSize(name_);
    if (size_ > largest) {
      Report(Severity::kNote, 0, {}, "larger than any data set (" + std::to_string(size_) + " bytes; at most " + std::to_string(largest) + ")",
             "the source leaves out the bytes past " + std::to_string(largest) + ", which the program never reads");
    }
    file_ = std::move(file);
    files_.emplace(file_);
    record_.emplace(*files_, name_);
  }
  // The bytes [at, at + width) as they are in the file (fewer at its end),
  // in `into`.
  std::string_view Raw(std::uint64_t at, std::uint32_t width, std::array<char, kWidest>& into) {
    const std::size_t want = std::min<std::size_t>(width, into.size());
    std::size_t got = 0;
    while (got < want) {
      const std::size_t n = file_->ReadAt(static_cast<std::uint32_t>(at + got), std::span<char>(into.data() + got, want - got));
      if (n == 0) break;
      got += n;
    }
    return {into.data(), got};
  }

  std::string name_;
  std::shared_ptr<DataFile> file_;
  std::optional<OneFile> files_;
  std::optional<RecordFile> record_;  // over file_
  bool recordFollows_ = false;        // record_ stands after the field read last
  std::uint64_t size_ = 0;
  std::uint64_t readSize_ = 0;
  std::vector<Problem> problems_;
};

// The paired case fields as the case screen labels them, in file order.
constexpr std::array<std::string_view, layout::cases::kPairCount> kPairNames = {
    "age", "weight", "time to discovery", "dose", "normalized dose", "prior exposure", "time to death"};

std::string Measures(std::uint32_t n) { return std::to_string(n) + (n == 1 ? " measure" : " measures"); }

// Whether incident k is judged when `only` is (0: all of them).
bool Judged(std::uint32_t k, int only) { return only == 0 || k == static_cast<std::uint32_t>(only); }

// Lets incident k's text go when its iteration ends, where the text is
// not kept: a judgement then holds one incident's lines at a time.
class LetGo {
 public:
  LetGo(DataSet& d, std::uint32_t k, bool keep) : d_(d), k_(k), keep_(keep) {}
  ~LetGo() {
    if (!keep_) {
      data::Incident none;
      std::swap(d_.incidents[k_ - 1], none);
    }
  }
  LetGo(const LetGo&) = delete;
  LetGo& operator=(const LetGo&) = delete;

 private:
  DataSet& d_;
  std::uint32_t k_;
  bool keep_;
};

void ReadCases(Source& f, DataSet& d, int only, bool keep) {
  using namespace layout::cases;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    const LetGo letGo(d, k, keep);
    if (!Judged(k, only)) continue;
    CaseRecord& c = d.incidents[k - 1].cases;
    std::uint32_t at = RecordAt(k);
    auto field = [&](layout::Field fl, const std::string& what) {
      return f.Text(at + fl.offset, fl.width, Of(k, what));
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
    // The program reads the number of deaths right after the last line.
    auto deaths = f.Text(at + kNumberOfDeaths.offset, kNumberOfDeaths.width, Of(k, "number of deaths"), true);
    if (!deaths) return;
    c.numberOfDeaths = *deaths;
    // The program reads the comments up to the first empty line; it never
    // reads the lines after it.
    bool ended = false;
    for (std::uint32_t j = 1; j <= kCommentLines; ++j) {
      std::uint32_t lineAt = at + kCommentsAt + kCommentWidth * (j - 1);
      const FieldName what = Of(k, "comment line " + std::to_string(j));
      if (ended) {
        if (!f.BlankUnread(lineAt, kCommentWidth)) {
          f.Report(Severity::kNote, lineAt, what, what.Label() + " follows an empty one and is never shown", "left out of the source");
        }
        continue;
      }
      auto text = f.Text(lineAt, kCommentWidth, what);
      if (!text) return;
      if (Blank(*text)) {
        ended = true;
      } else {
        c.comments.push_back(std::move(*text));
      }
    }
  }
}

// Reads the index, checking each offset against the size of the data file.
Offsets ReadIndex(Source& index, const layout::IndexFile& layout, const Source& data, int only) {
  Offsets offsets{};
  if (!index.Open()) return offsets;
  // Where the blocks start, to see a block run into another. For one
  // incident, those of the entries from its own on: the bytes the reader
  // read of the index, so that the judgement reads nothing more (a block
  // runs into the block after it, in the order build writes them).
  for (std::uint32_t k = only == 0 ? 1 : static_cast<std::uint32_t>(only); k <= layout::kIncidents; ++k) {
    offsets.all[k - 1] = index.QuietNumber(layout.EntryAt(k), layout.offsetWidth, layout.trimTrailing);
  }
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    if (!Judged(k, only)) continue;
    std::uint32_t at = layout.EntryAt(k);
    auto value = index.Number(at, layout.offsetWidth, Of(k, "offset"), layout.trimTrailing,
                              std::numeric_limits<std::uint32_t>::max(), true);
    if (!value) {
      if (at + layout.offsetWidth > index.ReadSize()) break;  // reported once; the rest lie beyond it
      continue;
    }
    if (data.Open() && *value >= data.Size()) {
      index.Report(Severity::kDamage, at, Of(k, "offset"), Who(k) + ": offset " + std::to_string(*value) + " lies outside " + std::string(data.Name()) +
                           " (" + std::to_string(data.Size()) + " bytes)",
                   {}, std::nullopt,
                   "expected an offset below " + std::to_string(data.Size()) +
                       ", found " + std::to_string(*value));
      continue;
    }
    offsets.judged[k - 1] = value;
  }
  return offsets;
}

// Incident k's block, read whole from `start` to `end`, must not take in
// the start of another incident's: its counts would then say more than
// the block holds.
void RunsInto(Source& f, const Offsets& offsets, std::uint32_t k, std::uint64_t start, std::uint64_t end) {
  for (std::uint32_t j = 1; j <= layout::kIncidents; ++j) {
    const std::optional<std::uint32_t> other = offsets.all[j - 1];
    if (j == k || !other || *other <= start || *other >= end) continue;
    f.Report(Severity::kDamage, start, Of(k, "block"),
             Who(k) + ": its block (bytes " + std::to_string(start) + " to " + std::to_string(end - 1) +
                 ") runs into that of incident " + std::to_string(j) + ", which starts at " + std::to_string(*other),
             {}, std::nullopt,
             "expected the block to end by " + std::to_string(*other) + " (incident " + std::to_string(j) +
                 "'s), found it ends at " + std::to_string(end));
    return;
  }
}

void ReadTox(Source& f, const Offsets& offsets, DataSet& d, bool keep) {
  using namespace layout::tox;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    const LetGo letGo(d, k, keep);
    if (!offsets.judged[k - 1]) continue;
    std::uint64_t p = *offsets.judged[k - 1];
    std::string who = Who(k);
    auto n = f.Number(p + kCount.offset, kCount.width, Of(k, "entry count"));
    if (!n) continue;
    if (*n > limits::kToxEntries) {
      f.Report(Severity::kNote, p + kCount.offset, Of(k, "entry count"), who + ": " + std::to_string(*n) + " entries may take " + std::to_string(4 * *n + 2) +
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
                           Lazily(k, [&] { return "entry " + std::to_string(t) + " line " + std::to_string(l + 1); }));
        complete = text.has_value();
        if (text) lines[l] = std::move(*text);
      }
      if (!complete) break;
      entries.push_back({std::move(lines[0]), std::move(lines[1]), std::move(lines[2])});
    }
    if (entries.size() == *n) RunsInto(f, offsets, k, p, p + kEntriesAt + std::uint64_t{kEntryLength} * *n);
  }
}

void ReadTherapy(Source& f, const Offsets& offsets, DataSet& d, bool keep) {
  using namespace layout::therapy;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    const LetGo letGo(d, k, keep);
    if (!offsets.judged[k - 1]) continue;
    std::uint64_t p = *offsets.judged[k - 1];
    std::string who = Who(k);
    auto count = f.Number(p + kIndicationCount.offset, kIndicationCount.width, Of(k, "indication count"));
    if (!count) continue;
    if (*count > limits::kIndications) {
      f.Report(Severity::kNote, p + kIndicationCount.offset, Of(k, "indication count"), who + ": " + std::to_string(*count) + " indications; the program holds " +
                                                std::to_string(limits::kIndications));
      continue;
    }
    auto& indications = d.incidents[k - 1].indications;
    std::uint64_t r = p + kRecordsAt;
    std::size_t therapies = 0;
    bool whole = false;
    for (std::uint32_t i = 1; i <= *count; ++i) {
      const std::string indication = "indication " + std::to_string(i);
      const std::string which = who + ": " + indication;
      const FieldName countField = Of(k, indication + " therapy count");
      auto t = f.Number(r + kTherapyCount.offset, kTherapyCount.width, countField);
      if (!t) break;
      if (*t == 0) {
        f.Report(Severity::kDamage, r + kTherapyCount.offset, countField, which + " has no therapies: the program would read its record again",
                 {}, std::nullopt, "expected a therapy count of 1 or more, found 0");
        break;
      }
      therapies += *t;
      if (therapies > limits::kTherapies) {
        f.Report(Severity::kNote, r + kTherapyCount.offset, countField, which + " brings the therapies to " + std::to_string(therapies) +
                                               ", which take " + std::to_string(4 * therapies) +
                                               " lines; the program holds " + std::to_string(kTherapyLineCount));
        break;
      }
      auto name = f.Text(r + kIndicationName.offset, kIndicationName.width, Of(k, indication + " name"));
      if (!name) break;
      Indication read{*name, {}};
      bool complete = true;
      for (std::uint32_t j = 1; j <= *t && complete; ++j) {
        Therapy therapy;
        for (std::uint32_t l = 0; l < kLinesPerRecord && complete; ++l) {
          auto text = f.Text(r + kHeaderLength + kLineWidth * l, kLineWidth,
                             Lazily(k, [&] { return indication + " therapy " + std::to_string(j) + " line " + std::to_string(l + 1); }));
          complete = text.has_value();
          if (text) therapy.lines[l] = std::move(*text);
        }
        if (complete) read.therapies.push_back(std::move(therapy));
        r += kRecordLength;
      }
      indications.push_back(std::move(read));
      if (!complete) break;
      whole = i == *count;
    }
    if (whole || *count == 0) RunsInto(f, offsets, k, p, r);
  }
}

void ReadManage(Source& f, const Offsets& offsets, DataSet& d, bool keep) {
  using namespace layout::manage;
  if (!f.Open()) return;
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    const LetGo letGo(d, k, keep);
    if (!offsets.judged[k - 1]) continue;
    std::uint64_t b = *offsets.judged[k - 1];
    std::string who = Who(k);
    auto n = f.Number(b + kSectionCount.offset, kSectionCount.width, Of(k, "section count"));
    if (!n) continue;
    if (*n == 0 || *n > limits::kManagementSections) {
      f.Report(*n == 0 ? Severity::kDamage : Severity::kNote, b + kSectionCount.offset, Of(k, "section count"), who + ": " + std::to_string(*n) + " sections; the program holds 1 to " +
                                             std::to_string(limits::kManagementSections),
               {}, std::nullopt, "expected 1 or more sections, found 0");
      continue;
    }
    // The menu's count says how many sections there must be: check that
    // before reading counts that may not be counts at all.
    auto menuCount = f.Number(b + CountAt(1), kCountWidth, Of(k, "line count of section 1"));
    if (!menuCount) continue;
    std::uint32_t menu = *menuCount;
    if (menu == 0 || menu % 2 != 0 || menu > limits::kMenuLines) {
      f.Report(menu == 0 || menu % 2 != 0 ? Severity::kDamage : Severity::kNote, b + CountAt(1), Of(k, "line count of section 1"), who + ": a menu section of " + std::to_string(menu) +
                                   " lines; it holds pairs of lines, 2 to " + std::to_string(limits::kMenuLines),
               {}, std::nullopt, "expected pairs of menu lines, found " + std::to_string(menu));
      continue;
    }
    if (*n != menu / 2 + 1) {
      f.Report(Severity::kDamage, b + kSectionCount.offset, Of(k, "section count"), who + ": " + std::to_string(*n) + " sections for a menu of " +
                                             Measures(menu / 2) + ", which needs " + std::to_string(menu / 2 + 1),
               {}, std::nullopt, "expected " + std::to_string(menu / 2 + 1) + " sections, found " + std::to_string(*n));
      continue;
    }
    std::vector<std::uint32_t> counts{menu};
    bool good = true;
    for (std::uint32_t s = 2; s <= *n && good; ++s) {
      auto c = f.Number(b + CountAt(s), kCountWidth, Of(k, "line count of section " + std::to_string(s)));
      good = c.has_value();
      if (c) counts.push_back(*c);
    }
    if (!good) continue;
    for (std::uint32_t s = 2; s <= *n; ++s) {
      if (counts[s - 1] > limits::kSectionLines) {
        f.Report(Severity::kNote, b + CountAt(s), Of(k, "line count of section " + std::to_string(s)), who + ": section " + std::to_string(s) + " has " + std::to_string(counts[s - 1]) +
                                     " lines; the program holds " + std::to_string(limits::kSectionLines));
        good = false;
      }
    }
    if (!good) continue;
    std::uint64_t line = b + LinesAt(*n);
    auto next = [&](std::uint32_t s, std::uint32_t j) {
      auto text = f.Text(line, kLineWidth, Lazily(k, [&] { return "section " + std::to_string(s) + " line " + std::to_string(j); }));
      line += kLineStride;
      return text;
    };
    std::vector<std::string> menuLines;
    for (std::uint32_t j = 1; j <= menu && good; ++j) {
      auto text = next(1, j);
      good = text.has_value();
      if (text) menuLines.push_back(std::move(*text));
    }
    if (!good) continue;
    auto& measures = d.incidents[k - 1].measures;
    for (std::uint32_t s = 2; s <= *n && good; ++s) {
      Measure m{menuLines[2 * (s - 2)], menuLines[2 * (s - 2) + 1], {}};
      for (std::uint32_t j = 1; j <= counts[s - 1] && good; ++j) {
        auto text = next(s, j);
        good = text.has_value();
        if (text) m.text.push_back(std::move(*text));
      }
      measures.push_back(std::move(m));
    }
    if (good) RunsInto(f, offsets, k, b, line);
  }
}

void ReadSortref(Source& f, DataSet& d, bool keep) {
  using namespace layout::sortref;
  if (!f.Open()) return;
  for (std::uint32_t i = 1; i <= kLines; ++i) {
    if (LineAt(i) >= f.Size()) {
      // Whole lines missing at the end: the list shows them as the end of
      // a file reads, as it always has.
      f.Report(Severity::kNote, LineAt(i), Of(0, "reference line " + std::to_string(i)),
               "reference line " + std::to_string(i) + " runs past the end of the file (" + std::to_string(f.Size()) +
                   " bytes): the list shows it and those after it as end-of-file characters");
      return;
    }
    auto text = f.Text(LineAt(i), kLineWidth, Lazily(0, [&] { return "reference line " + std::to_string(i); }));
    if (!text) return;
    if (keep) d.references.push_back(std::move(*text));
  }
}

void ReadNonrefs(Source& f, DataSet& d, bool keep) {
  using namespace layout::nonrefs;
  if (!f.Open()) return;
  std::uint64_t at = 0;
  for (std::uint32_t i = 1; i <= kReferences; ++i) {
    std::string who = "reference " + std::to_string(i);
    auto a = f.Number(at + kAbstractCount.offset, kAbstractCount.width, Of(0, who + ": abstract line count"));
    if (!a) return;  // the records after it cannot be found
    if (*a > limits::kAbstractLines) {
      f.Report(Severity::kNote, at + kAbstractCount.offset, Of(0, who + ": abstract line count"), who + ": " + std::to_string(*a) + " abstract lines; the program holds " +
                                               std::to_string(limits::kAbstractLines));
      return;
    }
    NonEnglishReference r;
    for (std::uint32_t l = 0; l < layout::nonrefs::kCitationLines; ++l) {
      auto text =
          f.Text(at + kCitationsAt + kLineStride * l, kLineWidth, Lazily(0, [&] { return who + ": citation line " + std::to_string(l + 1); }));
      if (!text) return;
      r.citation[l] = std::move(*text);
    }
    for (std::uint32_t l = 0; l < *a; ++l) {
      auto text =
          f.Text(at + kAbstractAt + kLineStride * l, kLineWidth, Lazily(0, [&] { return who + ": abstract line " + std::to_string(l + 1); }));
      if (!text) return;
      r.abstract.push_back(std::move(*text));
    }
    if (keep) d.nonEnglish.push_back(std::move(r));
    at += RecordLength(*a);
  }
}

}  // namespace

namespace {

// Reads and judges the part of the files that `open(name, wanted)` gives
// as Sources: each data file with its index, one group after another, each
// group's Sources (and the bytes they hold) gone before the next one opens.
// Without `keepText` each incident's text goes as soon as it is judged,
// and the lists of no incident are not kept: only the problems are.
template <typename Open>
FolderContents Judge(const JudgedPart& part, Open open, bool keepText = true) {
  FolderContents out;
  DataSet& d = out.dataSet;
  auto named = [&](std::string_view name) {
    return std::find(part.files.begin(), part.files.end(), name) != part.files.end();
  };
  // An index and its data file are read together: neither means anything alone.
  auto wanted = [&](std::string_view name) {
    if (part.files.empty() || named(name)) return true;
    for (const layout::IndexFile* index : {&layout::tox::kIndex, &layout::therapy::kIndex, &layout::manage::kIndex}) {
      if ((name == index->name && named(index->dataName)) || (name == index->dataName && named(index->name))) return true;
    }
    return false;
  };
  const int only = part.incident;
  auto source = [&](std::string_view name) { return open(name, wanted(name)); };
  // The problems of a group in file order, the index before its data file.
  auto judged = [&](std::initializer_list<Source*> group) {
    for (Source* s : group) {
      for (Problem& p : s->TakeProblems()) out.problems.push_back(std::move(p));
    }
  };
  {
    auto cases = source(layout::cases::kFile);
    ReadCases(*cases, d, only, keepText);
    judged({cases.get()});
  }
  auto indexed = [&](const layout::IndexFile& layout, void (*read)(Source&, const Offsets&, DataSet&, bool)) {
    auto index = source(layout.name);
    auto data = source(layout.dataName);
    read(*data, ReadIndex(*index, layout, *data, only), d, keepText);
    judged({index.get(), data.get()});
  };
  indexed(layout::tox::kIndex, ReadTox);
  indexed(layout::therapy::kIndex, ReadTherapy);
  indexed(layout::manage::kIndex, ReadManage);
  {
    auto sortref = source(layout::sortref::kFile);
    ReadSortref(*sortref, d, keepText);
    judged({sortref.get()});
  }
  {
    auto nonrefs = source(layout::nonrefs::kFile);
    ReadNonrefs(*nonrefs, d, keepText);
    judged({nonrefs.get()});
  }
  return out;
}

}  // namespace

FolderContents ReadFolder(const FileLoader& load, const JudgedPart& part) {
  return Judge(part, [&](std::string_view name, bool wanted) { return std::make_unique<Source>(load, name, wanted); });
}

FolderContents ReadFolder(const DataFiles& files, const JudgedPart& part) {
  return Judge(part, [&](std::string_view name, bool wanted) { return std::make_unique<Source>(files, name, wanted); });
}

// One file of a reading: the bytes read so far, in runs by where they start.
class ReadingFiles::Kept final : public DataFile {
 public:
  explicit Kept(std::unique_ptr<DataFile> file) : file_(std::move(file)) {}

  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override {
    std::size_t done = 0;
    std::uint64_t at = offset;
    const std::uint64_t until = offset + std::uint64_t{into.size()};
    while (at < until) {
      auto next = runs_.upper_bound(at);
      if (next != runs_.begin()) {
        auto run = std::prev(next);
        if (at < run->first + run->second.size()) {
          const std::size_t from = static_cast<std::size_t>(at - run->first);
          const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(run->second.size() - from, until - at));
          std::memcpy(into.data() + done, run->second.data() + from, n);
          done += n;
          at += n;
          continue;
        }
      }
      if (end_ && at >= *end_) break;
      // The gap up to the next run kept, read once.
      const std::uint64_t gapEnd = next != runs_.end() && next->first < until ? next->first : until;
      std::string bytes(static_cast<std::size_t>(gapEnd - at), '\0');
      const std::size_t n = file_->ReadAt(static_cast<std::uint32_t>(at), bytes);
      if (n < bytes.size()) end_ = at + n;
      if (n == 0) break;
      bytes.resize(n);
      std::memcpy(into.data() + done, bytes.data(), n);
      runs_.emplace(at, std::move(bytes));
      done += n;
      at += n;
    }
    return done;
  }
  std::uint64_t Size() override {
    if (!size_) size_ = file_->Size();
    return *size_;
  }

 private:
  std::unique_ptr<DataFile> file_;
  std::map<std::uint64_t, std::string> runs_;
  std::optional<std::uint64_t> end_;  // where a read came back short
  std::optional<std::uint64_t> size_;
};

namespace {
class KeptFile final : public DataFile {
 public:
  explicit KeptFile(std::shared_ptr<DataFile> file) : file_(std::move(file)) {}
  std::size_t ReadAt(std::uint32_t offset, std::span<char> into) override { return file_->ReadAt(offset, into); }
  std::uint64_t Size() override { return file_->Size(); }

 private:
  std::shared_ptr<DataFile> file_;
};
}  // namespace

ReadingFiles::ReadingFiles(const DataFiles& files) : files_(files) {}
ReadingFiles::~ReadingFiles() = default;

std::unique_ptr<DataFile> ReadingFiles::Open(std::string_view name) const {
  auto found = kept_.find(name);
  if (found == kept_.end()) {
    std::unique_ptr<DataFile> file = files_.Open(name);
    found = kept_.emplace(std::string(name), file ? std::make_shared<Kept>(std::move(file)) : nullptr).first;
  }
  if (!found->second) return nullptr;
  return std::make_unique<KeptFile>(found->second);
}

void ReadingFiles::Refresh() const {
  files_.Refresh();
  kept_.clear();
}

namespace {
std::vector<Problem> DamageOf(std::vector<Problem> problems) {
  std::vector<Problem> damage;
  for (Problem& p : problems) {
    if (p.Damage() && !p.unopened) damage.push_back(std::move(p));
  }
  return damage;
}
}  // namespace

std::vector<Problem> DamageIn(const DataFiles& files, const JudgedPart& part) {
  return DamageOf(ReadFolder(files, part).problems);
}

std::vector<Problem> DamageInFolder(const DataFiles& files) {
  const FileLoader whole = [&files](std::string_view name, std::uint64_t limit) {
    LoadedFile loaded;
    std::unique_ptr<DataFile> file = files.Open(name);
    if (!file) {
      loaded.failure = "cannot be opened: missing, or not a regular file";
      return loaded;
    }
    loaded.size = file->Size();
    loaded.bytes = ReadWhole(*file, limit);
    return loaded;
  };
  return DamageOf(
      Judge({}, [&](std::string_view name, bool wanted) { return std::make_unique<Source>(whole, name, wanted); }, false)
          .problems);
}

}  // namespace misadose::data
