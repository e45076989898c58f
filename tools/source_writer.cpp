/*
 * Turns a data set into TOML text, appended piece by piece to the one string a Writer holds.
 * WriteSource goes through the incidents, the references and the non-English references in that
 * order, and WriteIncident writes the tables of one incident. The helpers trim and test raw code
 * page 437 bytes; conversion to UTF-8 comes last, in Quote. The order of calls matters, because
 * TOML gives a key to the table header most recently written.
 */
#include "tools/source_writer.h"

#include <algorithm>
#include <span>

#include "records/catalogue.h"
#include "text/codepage437.h"
#include "records/time_scale.h"

namespace misadose::data {

static_assert(layout::kIncidents == kIncidentCount, "the data files hold an entry for each incident of the catalogue");

namespace {

constexpr std::size_t kOneLineListWidth = 100;

std::string TrimmedRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A TOML string of code page 437 text. A literal string needs no escapes,
// so the characters stay in their columns, unless the text holds a quote.
std::string Quote(std::string_view bytes) {
  std::string text = cp437::ToUtf8(bytes);
  bool plain = text.find_first_of("\"\\") == std::string::npos;
  // Text with a double quote or backslash but no apostrophe goes between apostrophes unchanged;
  // with both kinds it is escaped below. Searching byte by byte works because UTF-8 uses only
  // bytes of 0x80 and up for characters outside ASCII.
  if (!plain && text.find('\'') == std::string::npos) return "'" + text + "'";
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The list without its trailing blank items.
std::vector<std::string> WithoutTrailingBlanks(std::vector<std::string> items) {
  while (!items.empty() && Blank(items.back())) items.pop_back();
  return items;
}

// Keeps the number of items: a blank one becomes "" and still holds its place.
std::vector<std::string> Trimmed(std::span<const std::string> items) {
  std::vector<std::string> out;
  for (const std::string& s : items) out.push_back(TrimmedRight(s));
  return out;
}

// A comment that puts the time scale above the timeline characters of the
// strings that follow it, whose first character is at `firstColumn`.
std::string ScaleComment(std::size_t firstColumn, std::uint32_t timelineAt) {
  // The # takes column 0, hence the 1 less. After `line = "`, 8 characters, a timeline at 30 needs
  // 37 spaces, and the scale starts in column 38.
  return "#" + std::string(firstColumn + timelineAt - 1, ' ') + cp437::ToUtf8(timescale::kScale.view());
}

// Skips UTF-8 continuation bytes (10xxxxxx), so a box-drawing character of three bytes counts as
// one.
std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class Writer {
 public:
  // Moves the text out, so it has to be the last call on a writer.
  std::string Take() { return std::move(out_); }

  void Line(std::string_view text = {}) {
    out_ += text;
    out_ += '\n';
  }

  void Key(std::string_view key, std::string_view value) { Line(std::string(key) + " = " + std::string(value)); }
  void Text(std::string_view key, std::string_view bytes) { Key(key, Quote(bytes)); }

  enum class Form { kShortOnOneLine, kOneItemALine };

  // A list of strings: on one line when short (and asked for), else one
  // item a line. The comment, if any, stands over the items.
  void List(std::string_view key, std::span<const std::string> items, Form form = Form::kShortOnOneLine,
            std::string_view comment = {}) {
    std::string oneLine = std::string(key) + " = [";
    for (std::size_t i = 0; i < items.size(); ++i) oneLine += (i ? ", " : "") + Quote(items[i]);
    oneLine += "]";
    // An empty list takes this way in either form, as `key = []`, and its comment is dropped.
    if (items.empty() || (form == Form::kShortOnOneLine && CodePoints(oneLine) <= kOneLineListWidth)) {
      Line(oneLine);
      return;
    }
    Line(std::string(key) + " = [");
    if (!comment.empty()) Line(comment);
    // Two spaces and the opening quote put an item's first character in column 3, the number
    // WriteIncident gives ScaleComment for therapy lines. TOML allows the comma after the last
    // item.
    for (const std::string& item : items) Line("  " + Quote(item) + ",");
    Line("]");
  }

 private:
  std::string out_;
};

// A number field written by the tool as a number reads back as one.
std::string NumberOrText(std::string_view raw, std::size_t width) {
  std::string field(raw);
  field.resize(std::max(field.size(), width), ' ');
  std::string digits =
      field.substr(field.find_first_not_of(' ') == std::string::npos ? field.size() : field.find_first_not_of(' '));
  // At most 9 digits, so that stoul cannot overflow even 32 bits. A blank after the digits also
  // rules a number out.
  bool allDigits = !digits.empty() && digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos;
  if (allDigits) {
    std::string canonical = std::to_string(std::stoul(digits));
    // Only a right-aligned number without leading zeros may lose its quotes. With a width of 4, "
    // 12" becomes 12, while "12  " and "0012" stay strings.
    if (std::string(width - canonical.size(), ' ') + canonical == field) return canonical;
  }
  return Quote(TrimmedRight(raw));
}

// Entry p names CaseRecord::pairs[p], so the order must follow that array. A key left out would
// still compile and leave an empty name at the end.
constexpr std::array<std::string_view, layout::cases::kPairCount> kPairKeys = {
    "age", "weight", "discovery", "dose", "normalized-dose", "prior-exposure", "death"};

void WriteIncident(Writer& w, std::size_t k, const Incident& incident) {
  std::string key = "incident." + std::to_string(k);
  w.Line("[" + key + "]  # " + std::string(IncidentTitle(static_cast<int>(k))));
  const CaseRecord& c = incident.cases;
  w.Key("cases", NumberOrText(c.numberOfCases, layout::cases::kNumberOfCases.width));
  w.Key("deaths", NumberOrText(c.numberOfDeaths, layout::cases::kNumberOfDeaths.width));
  for (std::size_t p = 0; p < kPairKeys.size(); ++p) {
    w.List(kPairKeys[p], WithoutTrailingBlanks(Trimmed(c.pairs[p])));
  }
  w.List("comments", Trimmed(c.comments), Writer::Form::kOneItemALine);

  for (const ToxicityEntry& t : incident.toxicities) {
    w.Line();
    w.Line("[[" + key + ".toxicity]]");
    std::string prefix = "line = \"";
    w.Line(ScaleComment(prefix.size(), layout::tox::kTimelineAt));
    w.Text("line", t.first);
    // If only the third line has text, the second stays as "" to keep its place; when both are
    // blank, no key is written.
    std::vector<std::string> text = WithoutTrailingBlanks(Trimmed(std::vector<std::string>{t.second, t.third}));
    if (!text.empty()) w.List("text", text, Writer::Form::kOneItemALine);
  }

  for (const Indication& indication : incident.indications) {
    w.Line();
    w.Line("[[" + key + ".indication]]");
    w.Text("name", TrimmedRight(indication.name));
    for (const Therapy& therapy : indication.therapies) {
      w.Line();
      w.Line("[[" + key + ".indication.therapy]]");
      // Lines are kept whole, as the screen shows them under the scale.
      std::vector<std::string> lines;
      for (const std::string& l : therapy.lines) lines.push_back(Blank(l) ? std::string{} : l);
      w.List("lines", WithoutTrailingBlanks(lines), Writer::Form::kOneItemALine,
             ScaleComment(3, layout::therapy::kTimelineAt));
    }
  }

  for (const Measure& m : incident.measures) {
    w.Line();
    w.Line("[[" + key + ".management]]");
    w.Text("measure", TrimmedRight(m.name));
    w.Text("when", TrimmedRight(m.when));
    w.List("text", Trimmed(m.text), Writer::Form::kOneItemALine);
  }
  w.Line();
}

}  // namespace

std::string WriteSource(const DataSet& d) {
  Writer w;
  w.Line("# Source of the misadose data files, as `misadose-data dump` writes it.");
  w.Line("# `misadose-data build` makes the nine files from it. The guide");
  w.Line("# data-format.md, installed with the documents of misadose (its folder:");
  w.Line("# `misadose-data --help`), describes every key, and `man 5 misadose-data`");
  w.Line("# the format in short. Strings are UTF-8; the files hold code page 437.");
  w.Line();
  for (std::size_t k = 1; k <= d.incidents.size(); ++k) WriteIncident(w, k, d.incidents[k - 1]);

  w.Line("[references]");
  w.List("lines", WithoutTrailingBlanks(Trimmed(d.references)), Writer::Form::kOneItemALine);
  w.Line();

  // Ends up as the position of the last entry with content. With 1 and 3 filled out of 5, three
  // tables are written, the second with `citation = []`, so that entry 3 stays third.
  std::size_t used = d.nonEnglish.size();
  auto empty = [](const NonEnglishReference& r) {
    return r.abstract.empty() && std::all_of(r.citation.begin(), r.citation.end(), Blank);
  };
  while (used > 0 && empty(d.nonEnglish[used - 1])) --used;
  for (std::size_t i = 0; i < used; ++i) {
    const NonEnglishReference& r = d.nonEnglish[i];
    w.Line("[[nonenglish]]  # " + std::to_string(i + 1));
    w.List("citation", WithoutTrailingBlanks(Trimmed(r.citation)), Writer::Form::kOneItemALine);
    if (!r.abstract.empty()) w.List("abstract", Trimmed(r.abstract), Writer::Form::kOneItemALine);
    w.Line();
  }
  return w.Take();
}

}  // namespace misadose::data
