#include "tools/folder_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <optional>

#include "text/codepage437.h"
#include "text/fields.h"
#include "tools/json.h"
#include "tools/output.h"
#include "records/data_files.h"
#include "records/record_file.h"

namespace misadose::data {

std::string Describe(const Problem& p) { return p.file + ": " + std::to_string(p.offset) + ": " + p.what; }

bool FolderContents::Dumpable() const {
  return std::all_of(problems.begin(), problems.end(), [](const Problem& p) { return !p.inDump.empty(); });
}

namespace {

using Offsets = std::array<std::optional<std::uint32_t>, layout::kIncidents>;

std::string Quoted(std::string_view bytes) { return "'" + cp437::ToUtf8(bytes) + "'"; }

std::string Who(std::uint32_t k) { return "incident " + std::to_string(k); }

// The field a problem lies in, and the incident whose field it is (0 for
// the files of no incident).
struct FieldName {
  std::uint32_t incident = 0;
  std::string field;
  std::string Label() const { return incident == 0 ? field : Who(incident) + ": " + field; }
};
FieldName Of(std::uint32_t incident, std::string field) { return {incident, std::move(field)}; }

bool Blank(std::string_view text) { return text.find_first_not_of(" ", 0) == std::string_view::npos; }

// One data file, read through the program's RecordFile from a copy of its
// first bytes (no more than a data set can use). The bytes are kept beside
// it to see what RecordFile hides: where the file ends, and line ends
// inside a field.
class Source {
 public:
  Source(const FileLoader& load, MemoryFiles& copies, std::string_view name) : name_(name) {
    const std::uint64_t largest = limits::LargestFileSize(name);
    LoadedFile loaded = load(name, largest);
    if (!loaded.failure.empty()) {
      Report(0, {}, loaded.failure);
      return;
    }
    size_ = loaded.size;
    bytes_ = std::move(loaded.bytes);
    if (bytes_.size() > largest) bytes_.resize(static_cast<std::size_t>(largest));
    if (size_ > largest) {
      Report(0, {}, "larger than any data set (" + std::to_string(size_) + " bytes; at most " + std::to_string(largest) + ")",
             "the source leaves out the bytes past " + std::to_string(largest) + ", which the program never reads");
    }
    copies.Put(name, bytes_);
    file_.emplace(copies, name);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  bool Open() const { return file_ && file_->IsOpen(); }
  // The file's whole size, and the part of it that is read.
  std::uint64_t Size() const { return size_; }
  std::uint64_t ReadSize() const { return bytes_.size(); }
  std::string_view Name() const { return name_; }
  std::string_view Bytes() const { return bytes_; }

  void Report(std::uint64_t offset, const FieldName& in, std::string what, std::string inDump = {}) {
    problems_.push_back(
        {std::string(name_), static_cast<std::uint32_t>(offset), std::move(what), std::move(inDump), in.incident, in.field});
  }

  // A field as the program reads it; nothing when it runs past the end of
  // the file. `continued`: the program reads it right after the field
  // before, without setting the position (a line feed there moves it).
  std::optional<std::string> Text(std::uint64_t at, std::uint32_t width, const FieldName& in,
                                  bool continued = false) {
    const std::string what = in.Label();
    if (at + width > ReadSize()) {
      Report(at, in, what + (Size() > ReadSize() ? " lies past the " + std::to_string(ReadSize()) + " bytes a data set can use"
                                             : " runs past the end of the file (" + std::to_string(Size()) + " bytes)"));
      return std::nullopt;
    }
    const std::string_view raw = Bytes().substr(static_cast<std::size_t>(at), width);
    if (std::size_t lf = raw.find('\n'); lf != std::string_view::npos) {
      Report(at + lf, in, what + " holds a line feed: the program skips it and reads a byte past the field",
             "the source gives the field as the program reads it");
    }
    if (std::size_t cr = raw.find('\r'); cr != std::string_view::npos) {
      Report(at + cr, in, what + " holds a carriage return, which the program reads as " + cp437::ToUtf8(0x1E),
             "the source gives the " + cp437::ToUtf8(0x1E));
    }
    std::string field(width, '\0');
    if (!continued) file_->SetFilePos(static_cast<std::uint32_t>(at));
    file_->ReadField(field);
    // What follows a NUL on the screen depends on what was drawn there
    // before: no source can give that.
    if (std::size_t nul = field.find('\0'); nul != std::string::npos) {
      std::size_t rawNul = raw.find('\0');
      Report(at + (rawNul != std::string_view::npos ? rawNul : width), in,
             what + " holds a NUL byte, which ends its text on the screen");
    }
    return field;
  }

  // True if the bytes of a field the program never reads are all blanks
  // (or lie past the end of the file).
  bool BlankUnread(std::uint64_t at, std::uint32_t width) const {
    if (at >= ReadSize()) return true;
    return Blank(Bytes().substr(static_cast<std::size_t>(at), width));
  }
  // A right-aligned decimal field, converted as the program converts it.
  // Nothing when it cannot be read or is not such a number.
  std::optional<std::uint32_t> Number(std::uint64_t at, std::uint32_t width, const FieldName& in,
                                      bool trailingBlanks = false,
                                      std::uint32_t max = std::numeric_limits<std::uint16_t>::max()) {
    const std::string what = in.Label();
    std::optional<std::string> text = Text(at, width, in);
    if (!text) return std::nullopt;
    std::size_t i = text->find_first_not_of(' ');
    if (i == std::string::npos) {
      Report(at, in, what + " is blank (the program reads it as 0)");
      return std::nullopt;
    }
    std::size_t digitsEnd = text->find_first_not_of("0123456789", i);
    std::size_t end =
        trailingBlanks && digitsEnd != std::string::npos ? text->find_first_not_of(' ', digitsEnd) : digitsEnd;
    if (digitsEnd == i || end != std::string::npos) {
      Report(at, in, what + " is not a number: " + Quoted(*text));
      return std::nullopt;
    }
    if (trailingBlanks) TrimRight(*text);
    const std::uint32_t value = ParseUnsigned(*text);
    if (value > max) {
      Report(at, in, what + " is " + std::to_string(value) + ", more than the program's " + std::to_string(max));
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
  std::optional<RecordFile> file_;  // over the copy of the bytes
  std::uint64_t size_ = 0;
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
          f.Report(lineAt, what, what.Label() + " follows an empty one and is never shown", "left out of the source");
        }
        continue;
      }
      auto text = f.Text(lineAt, kCommentWidth, what);
      if (!text) return;
      if (Blank(*text)) {
        ended = true;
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
    auto value = index.Number(at, layout.offsetWidth, Of(k, "offset"), layout.trimTrailing,
                              std::numeric_limits<std::uint32_t>::max());
    if (!value) {
      if (at + layout.offsetWidth > index.ReadSize()) break;  // reported once; the rest lie beyond it
      continue;
    }
    if (data.Open() && *value >= data.Size()) {
      index.Report(at, Of(k, "offset"), Who(k) + ": offset " + std::to_string(*value) + " lies outside " + std::string(data.Name()) +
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
    auto n = f.Number(p + kCount.offset, kCount.width, Of(k, "entry count"));
    if (!n) continue;
    if (*n > limits::kToxEntries) {
      f.Report(p + kCount.offset, Of(k, "entry count"), who + ": " + std::to_string(*n) + " entries may take " + std::to_string(4 * *n + 2) +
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
                           Of(k, "entry " + std::to_string(t) + " line " + std::to_string(l + 1)));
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
    auto count = f.Number(p + kIndicationCount.offset, kIndicationCount.width, Of(k, "indication count"));
    if (!count) continue;
    if (*count > limits::kIndications) {
      f.Report(p + kIndicationCount.offset, Of(k, "indication count"), who + ": " + std::to_string(*count) + " indications; the program holds " +
                                                std::to_string(limits::kIndications));
      continue;
    }
    auto& indications = d.incidents[k - 1].indications;
    std::uint64_t r = p + kRecordsAt;
    std::size_t therapies = 0;
    for (std::uint32_t i = 1; i <= *count; ++i) {
      const std::string indication = "indication " + std::to_string(i);
      const std::string which = who + ": " + indication;
      const FieldName countField = Of(k, indication + " therapy count");
      auto t = f.Number(r + kTherapyCount.offset, kTherapyCount.width, countField);
      if (!t) break;
      if (*t == 0) {
        f.Report(r + kTherapyCount.offset, countField, which + " has no therapies: the program would read its record again");
        break;
      }
      therapies += *t;
      if (therapies > limits::kTherapies) {
        f.Report(r + kTherapyCount.offset, countField, which + " brings the therapies to " + std::to_string(therapies) +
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
                             Of(k, indication + " therapy " + std::to_string(j) + " line " + std::to_string(l + 1)));
          complete = text.has_value();
          if (text) therapy.lines[l] = *text;
        }
        if (complete) read.therapies.push_back(therapy);
        r += kRecordLength;
      }
      indications.push_back(std::move(read));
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
    auto n = f.Number(b + kSectionCount.offset, kSectionCount.width, Of(k, "section count"));
    if (!n) continue;
    if (*n == 0 || *n > limits::kManagementSections) {
      f.Report(b + kSectionCount.offset, Of(k, "section count"), who + ": " + std::to_string(*n) + " sections; the program holds 1 to " +
                                             std::to_string(limits::kManagementSections));
      continue;
    }
    // The menu's count says how many sections there must be: check that
    // before reading counts that may not be counts at all.
    auto menuCount = f.Number(b + CountAt(1), kCountWidth, Of(k, "line count of section 1"));
    if (!menuCount) continue;
    std::uint32_t menu = *menuCount;
    if (menu == 0 || menu % 2 != 0 || menu > limits::kMenuLines) {
      f.Report(b + CountAt(1), Of(k, "line count of section 1"), who + ": a menu section of " + std::to_string(menu) +
                                   " lines; it holds pairs of lines, 2 to " + std::to_string(limits::kMenuLines));
      continue;
    }
    if (*n != menu / 2 + 1) {
      f.Report(b + kSectionCount.offset, Of(k, "section count"), who + ": " + std::to_string(*n) + " sections for a menu of " +
                                             Measures(menu / 2) + ", which needs " + std::to_string(menu / 2 + 1));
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
        f.Report(b + CountAt(s), Of(k, "line count of section " + std::to_string(s)), who + ": section " + std::to_string(s) + " has " + std::to_string(counts[s - 1]) +
                                     " lines; the program holds " + std::to_string(limits::kSectionLines));
        good = false;
      }
    }
    if (!good) continue;
    std::uint64_t line = b + LinesAt(*n);
    auto next = [&](std::uint32_t s, std::uint32_t j) {
      auto text = f.Text(line, kLineWidth, Of(k, "section " + std::to_string(s) + " line " + std::to_string(j)));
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
    auto text = f.Text(LineAt(i), kLineWidth, Of(0, "reference line " + std::to_string(i)));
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
    auto a = f.Number(at + kAbstractCount.offset, kAbstractCount.width, Of(0, who + ": abstract line count"));
    if (!a) return;  // the records after it cannot be found
    if (*a > limits::kAbstractLines) {
      f.Report(at + kAbstractCount.offset, Of(0, who + ": abstract line count"), who + ": " + std::to_string(*a) + " abstract lines; the program holds " +
                                               std::to_string(limits::kAbstractLines));
      return;
    }
    NonEnglishReference r;
    for (std::uint32_t l = 0; l < layout::nonrefs::kCitationLines; ++l) {
      auto text =
          f.Text(at + kCitationsAt + kLineStride * l, kLineWidth, Of(0, who + ": citation line " + std::to_string(l + 1)));
      if (!text) return;
      r.citation[l] = *text;
    }
    for (std::uint32_t l = 0; l < *a; ++l) {
      auto text =
          f.Text(at + kAbstractAt + kLineStride * l, kLineWidth, Of(0, who + ": abstract line " + std::to_string(l + 1)));
      if (!text) return;
      r.abstract.push_back(*text);
    }
    d.nonEnglish.push_back(std::move(r));
    at += RecordLength(*a);
  }
}

}  // namespace

std::string CheckReport(const FolderContents& contents, std::string_view folder, int& status) {
  std::string out;
  for (const Problem& p : contents.problems) out += Describe(p) + "\n";
  const std::size_t n = contents.problems.size();
  status = n == 0 ? 0 : 1;
  if (n > 0) return out + "misadose-data: " + std::to_string(n) + (n == 1 ? " problem" : " problems") + " in " +
                    std::string(folder) + "\n";
  return out + "misadose-data: " + std::string(folder) + ": the nine data files read correctly\n";
}

std::vector<Finding> CheckFindings(const FolderContents& contents) {
  std::vector<Finding> findings;
  for (const Problem& p : contents.problems) {
    findings.push_back({p.file, p.offset, std::nullopt, p.incident, p.field, p.what, ""});
  }
  return findings;
}

std::string CheckReportJson(const FolderContents& contents) { return FindingsJson(CheckFindings(contents)); }

int CheckFolder(const DataFiles& files, std::string_view folder, std::ostream& out) {
  int status = 1;
  out << CheckReport(ReadFolder(files), folder, status);
  return status;
}

FolderContents ReadFolder(const DataFiles& files) {
  return ReadFolder([&files](std::string_view name, std::uint64_t limit) {
    LoadedFile loaded;
    std::unique_ptr<misadose::DataFile> file = files.Open(name);
    if (!file) {
      loaded.failure = "cannot be opened: missing, or not a regular file";
      return loaded;
    }
    // The bytes up to the limit are kept; past it they are only counted.
    std::array<char, 8192> block{};
    for (;;) {
      constexpr std::uint64_t kReach = std::numeric_limits<std::uint32_t>::max();
      if (loaded.size >= kReach) break;
      std::size_t n = file->ReadAt(static_cast<std::uint32_t>(loaded.size), block);
      if (n == 0) break;
      if (loaded.size < limit) {
        loaded.bytes.append(block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(n, limit - loaded.size)));
      }
      loaded.size += n;
    }
    return loaded;
  });
}

FolderFiles::FolderFiles(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) failure_ = Reason(errno);
}

FolderFiles::~FolderFiles() {
  if (fd_ >= 0) ::close(fd_);
}

LoadedFile FolderFiles::Load(std::string_view name, std::uint64_t limit) const {
  LoadedFile loaded;
  std::string file(name);
  // As the program opens it: a FIFO must not block, a terminal must not
  // become the tool's.
  int fd = ::openat(fd_, file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    loaded.failure = "cannot be opened: " + Reason(errno);
    return loaded;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    loaded.failure = "cannot be opened: " + Reason(errno);
  } else if (S_ISDIR(st.st_mode)) {
    loaded.failure = "cannot be opened: it is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    loaded.failure = "cannot be opened: not a regular file, which the program does not open";
  } else {
    loaded.size = static_cast<std::uint64_t>(st.st_size);
    loaded.bytes.resize(static_cast<std::size_t>(std::min(loaded.size, limit)));
    std::size_t got = 0;
    while (got < loaded.bytes.size()) {
      ssize_t n = ::pread(fd, loaded.bytes.data() + got, loaded.bytes.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        loaded.failure = "cannot be read: " + Reason(errno);
        break;
      }
      if (n == 0) break;  // it shrank since it was looked at
      got += static_cast<std::size_t>(n);
    }
    loaded.bytes.resize(got);
  }
  ::close(fd);
  return loaded;
}

FolderContents ReadFolder(const FileLoader& load) {
  FolderContents out;
  DataSet& d = out.dataSet;
  // The program's RecordFile reads from copies of the bytes loaded.
  MemoryFiles copies;
  Source cases(load, copies, layout::cases::kFile);
  Source toxIndex(load, copies, layout::tox::kIndex.name);
  Source tox(load, copies, layout::tox::kIndex.dataName);
  Source therapyIndex(load, copies, layout::therapy::kIndex.name);
  Source therapy(load, copies, layout::therapy::kIndex.dataName);
  Source manageIndex(load, copies, layout::manage::kIndex.name);
  Source manage(load, copies, layout::manage::kIndex.dataName);
  Source sortref(load, copies, layout::sortref::kFile);
  Source nonrefs(load, copies, layout::nonrefs::kFile);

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
