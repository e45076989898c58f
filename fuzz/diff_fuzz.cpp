// `misadose-data diff` on a whole data set: what each topic shows, read
// through the readers, compared with itself (no difference), with what the
// set's dump builds (no difference either, for a set that dumps: the dump
// gives what the program shows), and with a set of no files (written as
// text and as a web page, whatever the bytes).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_case.h"
#include "records/data_files.h"
#include "tools/data_diff.h"
#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/shown_topics.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace misadose;
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, data::kFileNames.size());
  MemoryFiles files;
  for (std::size_t i = 0; i < data::kFileNames.size(); ++i) {
    if (c.files[i]) files.Put(data::kFileNames[i], *c.files[i]);
  }
  const std::vector<data::ShownTopic> shown = data::ReadShownTopics(files);
  fuzz::Require(data::CompareShown(shown, data::ReadShownTopics(files)).empty(), "a set shows what it shows");

  const MemoryFiles none;
  const std::vector<data::ShownTopic> nothing = data::ReadShownTopics(none);
  const std::vector<data::TopicDiff> diffs = data::CompareShown(shown, nothing);
  const std::string text = data::DiffText(diffs, "fuzzed", "none");
  fuzz::Require(diffs.empty() == text.empty(), "the text is empty exactly when nothing differs");
  const std::string page = data::DiffHtml(diffs, "fuzzed", "none");
  fuzz::Require(page.ends_with("</html>\n"), "the page ends");

  const data::FolderContents contents = data::ReadFolder(files);
  if (!contents.Dumpable()) return 0;
  data::SourceResult rebuilt = data::ReadSource(data::WriteSource(contents.dataSet), "dump");
  fuzz::Require(rebuilt.dataSet.has_value(), rebuilt.errors.empty() ? "dump builds" : rebuilt.errors.front());
  MemoryFiles again;
  for (data::FileImage& f : data::BuildFiles(*rebuilt.dataSet)) again.Put(f.name, std::move(f.bytes));
  const std::vector<data::TopicDiff> dumped = data::CompareShown(shown, data::ReadShownTopics(again));
  fuzz::Require(dumped.empty(), dumped.empty() ? "" : data::DiffText(dumped, "fuzzed", "its dump built"));
  return 0;
}
