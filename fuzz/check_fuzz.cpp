// `misadose-data check` on a whole data set: the nine files read back as
// the program reads them, every problem described, and the check fails
// exactly when one is damage. A set that dumps (one without problems, or
// whose problems a source can write around) is also dumped, and its source
// must build a set with no damage that dumps the same again: `dump`
// promises a source that `build` takes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/fuzz_case.h"
#include "records/data_files.h"
#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, data::kFileNames.size());
  MemoryFiles files;
  for (std::size_t i = 0; i < data::kFileNames.size(); ++i) {
    if (c.files[i]) files.Put(data::kFileNames[i], *c.files[i]);
  }
  std::ostringstream out;
  const int status = data::CheckFolder(files, "fuzzed", out);
  fuzz::Require(status == 0 || status == 1, "check ends with 0 or 1");
  const data::FolderContents first = data::ReadFolder(files);
  // Notes are described quirks the screens handle; only damage fails.
  fuzz::Require(status == (first.DamageCount() == 0 ? 0 : 1), "check fails exactly when there is damage");
  if (!first.Dumpable()) return 0;

  const std::string source = data::WriteSource(first.dataSet);
  data::SourceResult rebuilt = data::ReadSource(source, "dump");
  fuzz::Require(rebuilt.dataSet.has_value(), rebuilt.errors.empty() ? "dump builds" : rebuilt.errors.front());
  MemoryFiles again;
  for (data::FileImage& f : data::BuildFiles(*rebuilt.dataSet)) again.Put(f.name, std::move(f.bytes));
  data::FolderContents second = data::ReadFolder(again);
  fuzz::Require(second.DamageCount() == 0, "files built from a dump have no damage");
  fuzz::Require(data::WriteSource(second.dataSet) == source, "files built from a dump dump the same");
  return 0;
}
