// `misadose-data build` on a fuzzed source: the TOML read, and a source the
// reader accepts built into the nine files. What the reader accepts must
// build (the writer treats a field that does not fit as a programming
// error), the files must check clean, and their dump must read again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_case.h"
#include "records/data_files.h"
#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const data::SourceResult source = data::ReadSource(text, "fuzzed.toml");
  fuzz::Require(source.dataSet.has_value() == source.errors.empty(), "a source is valid exactly when it has no error");
  if (!source.dataSet) return 0;

  MemoryFiles files;
  for (data::FileImage& f : data::BuildFiles(*source.dataSet)) files.Put(f.name, std::move(f.bytes));
  const data::FolderContents contents = data::ReadFolder(files);
  fuzz::Require(
      contents.problems.empty(),
      contents.problems.empty() ? "" : "built files check clean: " + data::Describe(contents.problems.front()));
  const data::SourceResult again = data::ReadSource(data::WriteSource(contents.dataSet), "dump");
  fuzz::Require(again.dataSet.has_value(), again.errors.empty() ? "the dump reads" : again.errors.front());
  return 0;
}
