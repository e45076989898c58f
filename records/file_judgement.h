// Whether the data files can be what the program reads. The nine files are
// read back the way the program reads them (through RecordFile, at the
// offsets of records/layout.h) into a data set, and every field that could
// not be the format, or that the screens show in a way of their own, is a
// finding with a severity:
//   damage: the bytes cannot be the format, so a screen would show
//           something wrong or nothing: an index entry past the end of its
//           data file, a block that runs into another incident's, a count
//           or offset that is not a number, a record cut short, a NUL byte
//           where text belongs;
//   note:   a quirk the screens show as they always do: a carriage return
//           shown as a mark, a line feed skipped, a comment after an empty
//           one, a count beyond what a window holds, reference lines
//           missing at the end of their file, a file larger than any data
//           set.
// No set the data tool builds has damage. The data tool's `check` and
// `dump` judge a whole folder; the program judges the files of one topic
// for one incident on each visit that reads them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/data_files.h"
#include "records/data_set.h"

namespace misadose::data {

enum class Severity { kDamage, kNote };
// "damage" or "note"
std::string_view SeverityName(Severity severity);

struct Problem {
  std::string file;
  std::uint32_t offset = 0;
  std::string what;
  // For a problem of what a field holds, or of what the program never
  // reads, what the dump writes in its place so that the data set built
  // from it shows what this one shows; empty where a source cannot give
  // what the program shows (a missing file, a count or offset it misreads).
  std::string inDump;
  // The incident whose field it is (1 to 19; 0 for a problem of the files
  // no incident owns, or of a whole file), and the field ("entry 2 line 1",
  // "offset"); empty for a problem of a whole file.
  std::uint32_t incident = 0;
  std::string field;
  Severity severity = Severity::kDamage;
  // The column in the field (from 1) of the byte at fault, where one byte
  // is.
  std::optional<std::uint32_t> column;
  // The file could not be opened at all: the program says so with its
  // file-not-found notice, so no screen calls it damaged.
  bool unopened = false;
  // For damage, what was expected and what was found, in a few words
  // ("expected a number, found 'x1 '"), for a line of the screen.
  std::string brief;

  bool Damage() const { return severity == Severity::kDamage; }
};
// "file: offset: what"
std::string Describe(const Problem& problem);

struct FolderContents {
  DataSet dataSet;                // as the program shows it, as far as it could be read
  std::vector<Problem> problems;  // in file order
  // True when every problem is one the dump can write around.
  bool Dumpable() const;
  // How many problems are damage.
  std::size_t DamageCount() const;
};

// One data file as read from its folder.
struct LoadedFile {
  std::string failure;     // why it could not be opened or read; empty when it was read
  std::uint64_t size = 0;  // its whole size
  std::string bytes;       // its first bytes, no more than the limit asked for
};
// Loads the file `name`, at most `limit` bytes of it.
using FileLoader = std::function<LoadedFile(std::string_view name, std::uint64_t limit)>;

// What is read and judged: the incident (0: all of them; the files no
// incident owns are read whole either way) and the files (empty: all nine;
// an index file is read with its data file).
struct JudgedPart {
  int incident = 0;
  std::span<const std::string_view> files = {};
};

// Reads the files the loader gives.
FolderContents ReadFolder(const FileLoader& load, const JudgedPart& part = {});
// Reads the files that `files` opens by name; one that does not open is
// "missing, or not a regular file", as DataFiles gives no reason.
FolderContents ReadFolder(const DataFiles& files, const JudgedPart& part = {});

// The files of one reading, each opened once from `files` and its bytes
// kept as they are read, so that the judgement after a reader reads what
// the reader read without reading it again (no more opens or reads than
// the reader's, but for bytes the reader left unread). A Refresh starts
// again from the files that stand there then.
class ReadingFiles final : public DataFiles {
 public:
  explicit ReadingFiles(const DataFiles& files);
  ~ReadingFiles() override;
  ReadingFiles(const ReadingFiles&) = delete;
  ReadingFiles& operator=(const ReadingFiles&) = delete;

  std::unique_ptr<DataFile> Open(std::string_view name) const override;
  void Refresh() const override;
  bool Moved() const override { return files_.Moved(); }

 private:
  class Kept;
  const DataFiles& files_;
  // Null for a file that did not open.
  mutable std::map<std::string, std::shared_ptr<Kept>, std::less<>> kept_;
};

// The damage the program would show for `part`: the problems of severity
// damage in the files that opened, in file order.
std::vector<Problem> DamageIn(const DataFiles& files, const JudgedPart& part);

// The same for the whole folder, in the least memory: each file read whole
// in one go, a data file with its index, and nothing of the text kept
// past its group's judgement. What the program judges at start.
std::vector<Problem> DamageInFolder(const DataFiles& files);

}  // namespace misadose::data
