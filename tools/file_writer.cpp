/*
 * Turns a data set into the bytes of the nine data files, in memory, without touching the disk.
 * BuildFiles first adds up the block sizes of the three indexed data files, which gives each
 * incident's start and the file's total size. It then checks that the starts fit their index and
 * builds the files in turn, each as an Image of blanks filled at positions from the layout. The
 * size functions and the builders must agree on the length of a block, because the index comes
 * from the former and the data from the latter.
 */
#include "tools/file_writer.h"

#include <numeric>
#include <stdexcept>

namespace misadose::data {

namespace {

using layout::Field;

// A file being laid out: blanks, with fields and line ends put in place.
class Image {
 public:
  explicit Image(std::uint64_t size) : bytes_(static_cast<std::size_t>(size), ' ') {}

  // A text shorter than its field leaves the blanks after it in place, which is the padding the
  // files use. A longer one would run into the next field, so it is refused.
  void Text(std::uint64_t at, std::uint32_t width, std::string_view text) {
    if (text.size() > width) throw std::logic_error("text longer than its field");
    Put(at, width, text);
  }
  void Text(std::uint64_t base, Field field, std::string_view text) { Text(base + field.offset, field.width, text); }

  // Right-aligned decimal, as the number fields are read.
  void Number(std::uint64_t at, std::uint32_t width, std::uint64_t value) {
    std::string digits = std::to_string(value);
    if (digits.size() > width) throw std::logic_error("number wider than its field");
    // The digits end where the field ends: 12 in a field of five bytes at offset 0 goes to offset
    // 3 and reads "   12".
    Put(at + width - digits.size(), digits.size(), digits);
  }
  void Number(std::uint64_t base, Field field, std::uint64_t value) { Number(base + field.offset, field.width, value); }

  // CR LF in the last two bytes before `end`.
  void LineEnd(std::uint64_t end) { Put(end - 2, 2, "\r\n"); }

  std::string Take() { return std::move(bytes_); }

 private:
  // Writes `text` at `at`, inside a field of `width` bytes that must lie
  // within the file.
  void Put(std::uint64_t at, std::uint64_t width, std::string_view text) {
    // The whole field has to fit, even when its text is shorter, so a wrong block size shows up
    // here.
    if (at + width > bytes_.size()) throw std::logic_error("field outside its file");
    // Replaces exactly as many bytes as it writes, so the image keeps its size and later offsets
    // stay valid.
    bytes_.replace(static_cast<std::size_t>(at), text.size(), text);
  }
  std::string bytes_;
};

std::size_t TherapyCount(const Incident& incident) {
  return std::accumulate(incident.indications.begin(), incident.indications.end(), std::size_t{0},
                         [](std::size_t n, const Indication& i) { return n + i.therapies.size(); });
}

// Two menu lines for each measure, then its text: measures with 3 and 0 text lines make 2 * 2 + 3
// = 7 lines.
std::size_t ManagementLines(const Incident& incident) {
  std::size_t lines = 2 * incident.measures.size();
  for (const Measure& m : incident.measures) lines += m.text.size();
  return lines;
}

// The menu itself is section 1, so there is one section more than there are measures.
std::uint32_t Sections(const Incident& incident) { return static_cast<std::uint32_t>(incident.measures.size() + 1); }

std::uint64_t ToxBlockSize(const Incident& i) {
  return layout::tox::kEntriesAt + std::uint64_t{layout::tox::kEntryLength} * i.toxicities.size();
}
std::uint64_t TherapyBlockSize(const Incident& i) {
  return layout::therapy::kRecordsAt + std::uint64_t{layout::therapy::kRecordLength} * TherapyCount(i);
}
std::uint64_t ManageBlockSize(const Incident& i) {
  return layout::manage::LinesAt(Sections(i)) + std::uint64_t{layout::manage::kLineStride} * ManagementLines(i);
}

// Places the blocks one after the other with no gap. A start is the sum of the sizes before it, so
// incident 1 starts at 0, and `end` receives the sum of all sizes, which is the size of the data
// file.
template <typename SizeOf>
std::array<std::uint64_t, layout::kIncidents> Starts(const DataSet& d, SizeOf sizeOf, std::uint64_t& end) {
  std::array<std::uint64_t, layout::kIncidents> starts{};
  std::uint64_t at = 0;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    starts[k] = at;
    at += sizeOf(d.incidents[k]);
  }
  end = at;
  return starts;
}

std::string IndexFile(const layout::IndexFile& index, const std::array<std::uint64_t, layout::kIncidents>& starts) {
  Image image(index.EntryAt(layout::kIncidents + 1));
  image.LineEnd(index.firstEntry);
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    // Entries are numbered from 1 and `starts` from 0.
    image.Number(index.EntryAt(k), index.offsetWidth, starts[k - 1]);
    // The line end of entry k takes the two bytes before entry k + 1. For the last k that is the
    // end of the image, which is why the image is sized by the entry after the last.
    image.LineEnd(index.EntryAt(k + 1));
  }
  return image.Take();
}

std::string CasesFile(const DataSet& d) {
  using namespace layout::cases;
  Image image(RecordAt(layout::kIncidents + 1));
  image.LineEnd(kFirstRecord);
  for (std::uint32_t k = 1; k <= layout::kIncidents; ++k) {
    const CaseRecord& c = d.incidents[k - 1].cases;
    std::uint32_t at = RecordAt(k);
    image.Text(at, kNumberOfCases, c.numberOfCases);
    for (int p = 0; p < kPairCount; ++p) {
      for (int line = 1; line <= 2; ++line) {
        image.Text(at, PairField(static_cast<Pair>(p), line),
                   c.pairs[static_cast<std::size_t>(p)][static_cast<std::size_t>(line - 1)]);
      }
    }
    image.Text(at, kNumberOfDeaths, c.numberOfDeaths);
    // Put only notices a write past the end of the file, so an extra comment line inside it would
    // overwrite what follows the comments.
    if (c.comments.size() > kCommentLines) throw std::logic_error("too many comment lines");
    for (std::size_t j = 0; j < c.comments.size(); ++j) {
      image.Text(at + kCommentsAt + kCommentWidth * j, kCommentWidth, c.comments[j]);
    }
    image.LineEnd(at + kRecordLength);
  }
  return image.Take();
}

// `size` must be the end that Starts computed with ToxBlockSize; the loop below walks the same
// distance.
std::string ToxFile(const DataSet& d, std::uint64_t size) {
  using namespace layout::tox;
  Image image(size);
  std::uint64_t at = 0;
  for (const Incident& incident : d.incidents) {
    image.Number(at, kCount, incident.toxicities.size());
    std::uint64_t entry = at + kEntriesAt;
    for (const ToxicityEntry& t : incident.toxicities) {
      image.Text(entry, kLineWidth, t.first);
      image.Text(entry + kLineWidth, kLineWidth, t.second);
      image.Text(entry + 2 * kLineWidth, kLineWidth, t.third);
      // Moves on first, so that the line end falls in the last two bytes of the entry just
      // written.
      entry += kEntryLength;
      image.LineEnd(entry);
    }
    at = entry;
  }
  return image.Take();
}

std::string TherapyFile(const DataSet& d, std::uint64_t size) {
  using namespace layout::therapy;
  Image image(size);
  std::uint64_t at = 0;
  for (const Incident& incident : d.incidents) {
    image.Number(at, kIndicationCount, incident.indications.size());
    std::uint64_t record = at + kRecordsAt;
    for (const Indication& indication : incident.indications) {
      // Only the first record of an indication carries its count and name.
      image.Number(record, kTherapyCount, indication.therapies.size());
      image.Text(record, kIndicationName, indication.name);
      for (const Therapy& therapy : indication.therapies) {
        for (std::size_t l = 0; l < therapy.lines.size(); ++l) {
          image.Text(record + kHeaderLength + kLineWidth * l, kLineWidth, therapy.lines[l]);
        }
        // Each therapy takes a record, and moving on here is what separates the indications too.
        // An indication without therapies would be overwritten by the next one, hence the rule
        // that it has at least one.
        record += kRecordLength;
        image.LineEnd(record);
      }
    }
    at = record;
  }
  return image.Take();
}

std::string ManageFile(const DataSet& d, std::uint64_t size) {
  using namespace layout::manage;
  Image image(size);
  std::uint64_t at = 0;
  for (const Incident& incident : d.incidents) {
    std::uint32_t sections = Sections(incident);
    image.Number(at, kSectionCount, sections);
    image.Number(at + CountAt(1), kCountWidth, 2 * incident.measures.size());
    // Section 1 is the menu, so section s belongs to measure s - 2 of the vector.
    for (std::uint32_t s = 2; s <= sections; ++s) {
      image.Number(at + CountAt(s), kCountWidth, incident.measures[s - 2].text.size());
    }
    image.LineEnd(at + LinesAt(sections));
    std::uint64_t line = at + LinesAt(sections);
    auto put = [&](const std::string& text) {
      image.Text(line, kLineWidth, text);
      line += kLineStride;
      image.LineEnd(line);
    };
    // All the name and condition lines come before any text, in two passes over the measures. The
    // counts above describe the sections in this order, and a reader has nothing else to tell them
    // apart.
    for (const Measure& m : incident.measures) {
      put(m.name);
      put(m.when);
    }
    for (const Measure& m : incident.measures) {
      for (const std::string& text : m.text) put(text);
    }
    at = line;
  }
  return image.Take();
}

std::string SortrefFile(const DataSet& d) {
  using namespace layout::sortref;
  if (d.references.size() > kLines) throw std::logic_error("too many reference lines");
  Image image(LineAt(kLines + 1));
  for (std::uint32_t i = 1; i <= kLines; ++i) {
    // Lines the data set lacks stay blank but still get their line end, so the file has the same
    // size for any number of references.
    if (i <= d.references.size()) image.Text(LineAt(i), kLineWidth, d.references[i - 1]);
    image.LineEnd(LineAt(i + 1));
  }
  return image.Take();
}

std::string NonrefsFile(const DataSet& d) {
  using namespace layout::nonrefs;
  if (d.nonEnglish.size() > kReferences) throw std::logic_error("too many non-English references");
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < kReferences; ++i) {
    // A record's length depends on its abstract, so the size has to be summed before the image is
    // made. Missing references count as records with no abstract lines.
    size += RecordLength(i < d.nonEnglish.size() ? static_cast<std::uint32_t>(d.nonEnglish[i].abstract.size()) : 0);
  }
  Image image(size);
  std::uint64_t at = 0;
  const NonEnglishReference empty;
  for (std::size_t i = 0; i < kReferences; ++i) {
    const NonEnglishReference& r = i < d.nonEnglish.size() ? d.nonEnglish[i] : empty;
    image.Number(at, kAbstractCount, r.abstract.size());
    image.LineEnd(at + kCitationsAt);
    for (std::size_t k = 0; k < layout::nonrefs::kCitationLines; ++k) {
      std::uint64_t line = at + kCitationsAt + kLineStride * k;
      image.Text(line, kLineWidth, r.citation[k]);
      image.LineEnd(line + kLineStride);
    }
    for (std::size_t k = 0; k < r.abstract.size(); ++k) {
      std::uint64_t line = at + kAbstractAt + kLineStride * k;
      image.Text(line, kLineWidth, r.abstract[k]);
      image.LineEnd(line + kLineStride);
    }
    at += RecordLength(static_cast<std::uint32_t>(r.abstract.size()));
  }
  return image.Take();
}

// Checks where the blocks start, not where they end: the last block may reach past the largest
// offset its index can hold.
void CheckIndexRoom(const layout::IndexFile& index, const std::array<std::uint64_t, layout::kIncidents>& starts) {
  for (std::uint64_t start : starts) {
    if (start > MaxIndexOffset(index)) throw std::logic_error("block offset too large for its index");
  }
}

}  // namespace

BlockStarts ComputeBlockStarts(const DataSet& d) {
  std::uint64_t end = 0;
  // The sizes of the files are not needed here, so each call simply overwrites `end`.
  return BlockStarts{Starts(d, ToxBlockSize, end), Starts(d, TherapyBlockSize, end), Starts(d, ManageBlockSize, end)};
}

std::uint64_t MaxIndexOffset(const layout::IndexFile& index) { return limits::MaxOffset(index.offsetWidth); }

std::vector<FileImage> BuildFiles(const DataSet& d) {
  std::uint64_t toxEnd = 0;
  std::uint64_t therapyEnd = 0;
  std::uint64_t manageEnd = 0;
  auto tox = Starts(d, ToxBlockSize, toxEnd);
  auto therapy = Starts(d, TherapyBlockSize, therapyEnd);
  auto manage = Starts(d, ManageBlockSize, manageEnd);
  CheckIndexRoom(layout::tox::kIndex, tox);
  CheckIndexRoom(layout::therapy::kIndex, therapy);
  CheckIndexRoom(layout::manage::kIndex, manage);
  std::vector<FileImage> files;
  // The positions in kFileNames are paired with the builders by hand, so a change in the order of
  // the names has to be followed here.
  files.push_back({kFileNames[0], CasesFile(d)});
  files.push_back({kFileNames[1], IndexFile(layout::tox::kIndex, tox)});
  files.push_back({kFileNames[2], ToxFile(d, toxEnd)});
  files.push_back({kFileNames[3], IndexFile(layout::therapy::kIndex, therapy)});
  files.push_back({kFileNames[4], TherapyFile(d, therapyEnd)});
  files.push_back({kFileNames[5], IndexFile(layout::manage::kIndex, manage)});
  files.push_back({kFileNames[6], ManageFile(d, manageEnd)});
  files.push_back({kFileNames[7], SortrefFile(d)});
  files.push_back({kFileNames[8], NonrefsFile(d)});
  return files;
}

}  // namespace misadose::data
