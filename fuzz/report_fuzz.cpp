// `misadose --report` on a whole data set: the report of the fuzzed
// incident (or of every incident) in each of its three forms. Besides the
// sanitizers' reports, the target stops when
//
// - the files the report says it could not open are not exactly those left
//   out, in the order the topics try them;
// - a form holds anything but well-formed UTF-8 without control characters
//   (line feeds aside), whatever bytes the files hold;
// - the web page's tags do not nest (every element closed in order, void
//   ones written self-closed), or an "&" in it is not one of the four
//   entities the writer uses: a byte of the data became markup;
// - a form lacks the heading of one of the six topics.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_case.h"
#include "records/catalogue.h"
#include "records/data_files.h"
#include "records/layout.h"
#include "report/report.h"
#include "text/codepage437.h"

namespace {

using namespace misadose;

bool CleanUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const cp437::Decoded d = cp437::DecodeUtf8(text, at);
    if (d.length == 0) return false;
    if ((d.codePoint < 0x20 && d.codePoint != '\n') || d.codePoint == 0x7F) return false;
    at += d.length;
  }
  return true;
}

// Tags nest and every "&" is an entity.
bool WellFormed(std::string_view html) {
  std::vector<std::string_view> open;
  for (std::size_t at = 0; at < html.size(); ++at) {
    if (html[at] == '&') {
      bool entity = false;
      for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;"}) entity = entity || html.substr(at).starts_with(e);
      if (!entity) return false;
      continue;
    }
    if (html[at] == '>') return false;  // written as &gt; in text
    if (html[at] != '<') continue;
    const std::size_t end = html.find('>', at);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = html.substr(at + 1, end - at - 1);
    at = end;
    if (tag.starts_with("!DOCTYPE")) continue;
    const bool closing = tag.starts_with('/');
    const std::string_view name = tag.substr(closing ? 1 : 0, tag.find_first_of(" />", closing ? 1 : 0) - (closing ? 1 : 0));
    if (name.empty()) return false;
    if (closing) {
      if (open.empty() || open.back() != name) return false;
      open.pop_back();
    } else if (!tag.ends_with('/')) {
      if (name == "style") {  // its text is the writer's own
        const std::size_t close = html.find("</style>", at);
        if (close == std::string_view::npos) return false;
        at = close + std::string_view("</style>").size() - 1;
        continue;
      }
      open.push_back(name);
    }
  }
  return open.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzCase c = fuzz::DecodeCase({data, size}, layout::kFileNames.size());
  MemoryFiles files;
  MissingFiles left;
  for (std::size_t i = 0; i < layout::kFileNames.size(); ++i) {
    if (c.files[i]) {
      files.Put(layout::kFileNames[i], *c.files[i]);
    } else {
      left.push_back(layout::kFileNames[i]);
    }
  }
  const bool all = (c.rereads & 1) != 0;
  const ReportChoice choice = ChooseReportIncidents(all ? "all" : std::to_string(c.incident));
  fuzz::Require(choice.error.empty(), "the fuzzed incident is chosen");
  for (ReportFormat format : {ReportFormat::kText, ReportFormat::kMarkdown, ReportFormat::kHtml}) {
    std::string out;
    const MissingFiles missing = WriteReport(files, choice, format, out);
    fuzz::Require(missing == left, "the files not opened are those left out, in order");
    fuzz::Require(CleanUtf8(out), "the report is UTF-8 without control characters");
    if (format == ReportFormat::kHtml) fuzz::Require(WellFormed(out), "the web page's tags nest, its & are entities");
    for (int t = 0; t < kTopicCount; ++t) {
      fuzz::Require(out.find(TopicName(static_cast<Topic>(t))) != std::string::npos, "every topic has its heading");
    }
  }
  return 0;
}
