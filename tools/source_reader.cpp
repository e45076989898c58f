/*
 * Turns the TOML text of a source into a DataSet, or into errors that each carry a line, a field
 * path and a message. ReadSource refuses text that is too large or that ScanSource rejects, parses
 * the rest, and lets one Reader walk the tables from the root down. The reading methods share the
 * Reader's error list and go on after a fault with empty values, so one run can report many
 * faults. TakeErrors then sorts what was collected into the result, and the DataSet is handed over
 * only if there are no errors. Notes about timeline times do not hold it back.
 */
#include "tools/source_reader.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <span>

#include "text/codepage437.h"
#include "tools/file_writer.h"
#include "tools/source_scan.h"
#include "tools/timeline.h"
#include "records/time_scale.h"

namespace misadose::data {

namespace {

using layout::cases::Pair;

// The keys of the seven paired case fields, in the order of
// layout::cases::Pair.
constexpr std::array<std::string_view, layout::cases::kPairCount> kPairKeys = {
    "age", "weight", "discovery", "dose", "normalized-dose", "prior-exposure", "death"};

// The whole character that starts at byte `at`, for quoting in a message. When the decoder gives
// length 0, one byte is taken instead.
std::string Utf8Char(std::string_view text, std::size_t at) {
  cp437::Decoded d = cp437::DecodeUtf8(text, at);
  return std::string(text.substr(at, d.length == 0 ? 1 : d.length));
}

// Turns a byte offset into a count of characters, since messages give positions in characters. In
// "café x" the x stands at byte 6 but has 5 characters before it. A decoded length of 0 moves on
// by one byte; without that the loop would not end.
std::size_t CharsBefore(std::string_view text, std::size_t at) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < at;) {
    cp437::Decoded d = cp437::DecodeUtf8(text, i);
    i += d.length == 0 ? 1 : d.length;
    ++n;
  }
  return n;
}

// Words the type to follow "must be ..., not ..." in a message. Whole numbers and decimals are
// both "a number"; what is left for the default is TOML's dates and times.
std::string_view TypeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
    case toml::node_type::floating_point:
      return "a number";
    case toml::node_type::boolean:
      return "true or false";
    case toml::node_type::array:
      return "a list";
    case toml::node_type::table:
      return "a table";
    default:
      return "a date or time";
  }
}

// Edits (insertions, deletions, changes, swaps of neighbours) from a to b.
std::size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits from the first i characters of a to the first j of b. The whole
  // table is kept, not just the last row, because a swap looks two rows back.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two neighbours that changed places count as one edit: for "does" and "dose" d[2][2] is 0
      // and the last two letters cross, so the distance is 1, where plain changes would make it 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Folds capitals and turns underscores into hyphens, the way the known keys are written, so that
// "Prior_Exposure" is at distance 0 from "prior-exposure". Bytes outside A to Z and the underscore
// stay as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  return out;
}

// How much longer than the longest known key an unknown one may be to be
// compared with them; a longer one is no misspelling of any.
constexpr std::size_t kLongerThanKnown = 4;

// The known key an unknown one most likely meant: one or two edits away
// (one for keys of up to three characters), or the start of it. Keys much
// longer than any known one are not compared: the edit table grows with
// the product of the lengths.
std::optional<std::string_view> Nearest(std::string_view key, std::initializer_list<std::string_view> known) {
  std::size_t longest = 0;
  for (std::string_view candidate : known) longest = std::max(longest, candidate.size());
  // Where "normalized-dose", 15 characters, is the longest known key, an unknown key of up to 19
  // bytes is compared and one of 20 is not.
  if (key.size() > longest + kLongerThanKnown) return std::nullopt;
  std::string k = Lower(key);
  std::optional<std::string_view> best;
  std::size_t bestDistance = k.size() <= 3 ? 1 : 2;
  for (std::string_view candidate : known) {
    std::size_t d = Distance(k, candidate);
    // bestDistance starts as the largest distance accepted and never rises. An equal distance
    // replaces the earlier find, so among equally near keys the last one listed wins.
    if (d <= bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  // The start of a key is tried only when no key was near enough: "norm" is far more than two
  // edits from "normalized-dose" but begins it. Here the first match in the list wins.
  if (!best && k.size() >= 3) {
    for (std::string_view candidate : known) {
      if (candidate.starts_with(k)) return candidate;
    }
  }
  return best;
}

// Joins all the names as a sentence lists them: two give "name and therapy", three give "line,
// timeline and text".
std::string OneOf(std::initializer_list<std::string_view> names) {
  std::string out;
  std::size_t i = 0;
  for (std::string_view n : names) {
    out += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(n);
    ++i;
  }
  return out;
}

// A key the screens need, and what shows there.
struct Required {
  std::string_view key;
  std::string_view why;    // what the screen shows
  // Written as it would stand in the source, with its quotes, because Needs puts it into the
  // message as it is.
  std::string_view empty;  // the value that leaves it blank
};

// Holds the errors and notes of one source while its tables are read. Call Read once, then
// TakeErrors. Read returns a DataSet even when there were faults, with empty values in place of
// what was refused, so its caller has to look at the errors before using it.
class Reader {
 public:
  explicit Reader(std::string_view fileName) : fileName_(fileName) {}

  // Checks the keys of the root, then reads its parts one after the other. Of the three, only
  // "nonenglish" may be left out without an error.
  DataSet Read(const toml::table& root) {
    DataSet d;
    Keys(root, "", {"incident", "references", "nonenglish"});
    ReadIncidents(root, d);
    // Asks the table itself because Child returns null both for an absent key and for one of the
    // wrong type. An absent table is reported here, a wrong type by Child below.
    if (!root.get("references")) {
      Error(1, "references", "missing: the reference screen shows its lines ([references] with lines = [] leaves it blank)");
    }
    if (const toml::node* refs = Child(root, "", "references", toml::node_type::table)) {
      const toml::table& t = *refs->as_table();
      Keys(t, "references", {"lines"});
      Needs(t, "references", {{"lines", "the reference screen shows them", "[]"}});
      d.references =
          Lines(t, "references", "lines", layout::sortref::kLineWidth, limits::kReferenceLines, "reference lines");
    }
    if (const toml::node* list = Child(root, "", "nonenglish", toml::node_type::array)) {
      ReadNonEnglish(*list->as_array(), d);
    }
    // Comes last because it works out the sizes of the blocks from the data set as read, so the
    // incidents must be filled in.
    CheckIndexRoom(root, d);
    return d;
  }

  void Error(const toml::node* at, std::string_view field, std::string_view what) {
    Error(at ? at->source().begin.line : 1, field, what);
  }
  void Error(std::uint32_t line, std::string_view field, std::string_view what) {
    std::string e = fileName_ + ":" + std::to_string(std::max<std::uint32_t>(line, 1)) + ": ";
    if (!field.empty()) e += std::string(field) + ": ";
    errors_.push_back({line, e + std::string(what), {std::max<std::uint32_t>(line, 1), std::string(field), std::string(what), std::nullopt}});
  }

  // The errors in source order, as lines and in parts.
  void TakeErrors(SourceResult& result) {
    // The sorts are stable, so that errors on the same line stay in the order they were found. The
    // text and the parts of an error are added together, which keeps result.errors and
    // result.details in step. Both lists are emptied, so a second call adds nothing twice.
    std::stable_sort(notes_.begin(), notes_.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    for (auto& n : notes_) result.notes.push_back(std::move(n));
    notes_.clear();
    std::stable_sort(errors_.begin(), errors_.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    for (auto& e : errors_) {
      result.errors.push_back(std::move(e.text));
      result.details.push_back(std::move(e.parts));
    }
    errors_.clear();
  }

 private:
  // The dotted path that messages show: "incident.3" and "dose" give "incident.3.dose". At the
  // root the path is empty and the key stands alone.
  static std::string Join(std::string_view path, std::string_view key) {
    return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
  }

  // Every key of the table must be one of `allowed`. A suggestion is
  // looked for in the first few unknown keys only; a key too long to be
  // shown whole is shown by its start and its length.
  void Keys(const toml::table& table, std::string_view path, std::initializer_list<std::string_view> allowed) {
    for (auto&& [key, node] : table) {
      if (std::find(allowed.begin(), allowed.end(), key.str()) == allowed.end()) {
        std::optional<std::string_view> meant;
        // The count runs over the whole source, not one table. Past the limit the message lists
        // the allowed keys instead, which spares building an edit table for each known key.
        if (suggestions_ < kSuggestions) {
          ++suggestions_;
          meant = Nearest(key.str(), allowed);
        }
        Error(key.source().begin.line, Join(path, Shown(key.str())),
              meant ? "unknown key; did you mean " + std::string(*meant) + "?"
                    : "unknown key; the keys here are " + OneOf(allowed));
      }
    }
  }

  static constexpr int kSuggestions = 100;
  static constexpr std::size_t kShownKey = 64;

  static std::string Shown(std::string_view key) {
    if (key.size() <= kShownKey) return std::string(key);
    // The key is longer than 64 bytes here, so key[64] exists. If that byte continues a character,
    // the cut moves back to the byte that starts it: a two-byte character at 63 and 64 is left out
    // whole, and 63 bytes are shown.
    std::size_t cut = kShownKey;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(key.substr(0, cut)) + "... (" + std::to_string(key.size()) + " bytes)";
  }

  // Every key of `required` must be in the table.
  void Needs(const toml::table& table, std::string_view path, std::initializer_list<Required> required) {
    for (const Required& r : required) {
      // Only presence counts here. A value of the wrong type passes, and the method that reads the
      // key reports it.
      if (table.get(r.key)) continue;
      // A missing key has no line of its own, so the error points at the table that lacks it.
      Error(&table, Join(path, r.key),
            "missing: " + std::string(r.why) + " (" + std::string(r.key) + " = " + std::string(r.empty) +
                " leaves it blank)");
    }
  }

  // The child of a table, if present and of the type asked for.
  const toml::node* Child(const toml::table& table, std::string_view path, std::string_view key, toml::node_type type) {
    const toml::node* node = table.get(key);
    // Absence is no error at this point: a caller that needs the key reports it. Null therefore
    // means either absent, or of the wrong type and already reported.
    if (!node) return nullptr;
    // TOML keeps whole numbers and decimals apart, so onset = 2 is an integer where 2.0 is a
    // float. Both fit when a decimal is asked for.
    bool fits =
        node->type() == type || (type == toml::node_type::floating_point && node->type() == toml::node_type::integer);
    if (!fits) {
      std::string_view want = type == toml::node_type::string  ? "a string"
                              : type == toml::node_type::array ? "a list"
                              : type == toml::node_type::table ? "a table"
                                                               : "a number";
      Error(node, Join(path, key),
            std::string("must be ") + std::string(want) + ", not " + std::string(TypeName(*node)));
      return nullptr;
    }
    return node;
  }

  // UTF-8 text of a string node as code page 437, at most `width` long.
  std::string Text(const toml::node& node, std::string_view field, std::uint32_t width) {
    // Each refusal below records its error and returns an empty string, so callers can store the
    // result without a test.
    const auto* s = node.as_string();
    if (!s) {
      Error(&node, field, "must be a string, not " + std::string(TypeName(node)));
      return {};
    }
    const std::string& text = s->get();
    std::size_t bad = 0;
    // On failure `bad` holds the byte offset of the character that could not be converted, which
    // the message turns into a character position counted from 1.
    std::optional<std::string> bytes = cp437::FromUtf8(text, &bad);
    if (!bytes) {
      Error(&node, field,
            "character " + std::to_string(CharsBefore(text, bad) + 1) + " ('" + Utf8Char(text, bad) +
                "') has no code page 437 form");
      return {};
    }
    // These two bytes read back as a line end: a carriage return shows as
    // another character, a line feed is skipped and shifts the field.
    for (std::size_t i = 0; i < bytes->size(); ++i) {
      char c = (*bytes)[i];
      if (c == '\r' || c == '\n') {
        // One character is one byte after the conversion, so i + 1 is its position and CharsBefore
        // is not needed.
        Error(&node, field,
              "character " + std::to_string(i + 1) + " ('" + cp437::ToUtf8(static_cast<std::uint8_t>(c)) +
                  "') cannot be stored: the program reads its byte as a line end");
        return {};
      }
    }
    // Measured after the conversion: 80 characters that take 82 bytes of UTF-8 still fit a field
    // of 80. Text that is too long is refused, not cut, and shorter text is returned without
    // padding.
    if (bytes->size() > width) {
      Error(&node, field, std::to_string(bytes->size()) + " characters; the field holds " + std::to_string(width));
      return {};
    }
    return *bytes;
  }

  // An absent key and an empty text both come back as an empty string. Where the difference
  // matters the caller asks the table itself, as ReadToxicities does for "line".
  std::string TextKey(const toml::table& table, std::string_view path, std::string_view key, std::uint32_t width) {
    const toml::node* node = Child(table, path, key, toml::node_type::string);
    return node ? Text(*node, Join(path, key), width) : std::string{};
  }

  // A list of strings, each at most `width`, at most `max` of them.
  std::vector<std::string> Lines(const toml::table& table, std::string_view path, std::string_view key,
                                 std::uint32_t width, std::size_t max, std::string_view what) {
    std::vector<std::string> out;
    const toml::node* node = Child(table, path, key, toml::node_type::array);
    if (!node) return out;
    const toml::array& list = *node->as_array();
    std::string field = Join(path, key);
    if (list.size() > max) {
      Error(node, field,
            std::to_string(list.size()) + " " + std::string(what) + "; the program holds " + std::to_string(max));
    }
    // Reading stops at `max` even though the error is already recorded. Callers rely on this:
    // ReadIncident fills the two lines of a pair, and ReadNonEnglish copies into r.citation, with
    // no bound of their own. A faulty entry becomes an empty string and keeps its place, so the
    // positions still match the source.
    for (std::size_t i = 0; i < list.size() && i < max; ++i) {
      out.push_back(Text(list[i], field + "." + std::to_string(i + 1), width));
    }
    return out;
  }

  // A list of tables (TOML's [[...]]), at most `max` of them.
  const toml::array* Tables(const toml::table& table, std::string_view path, std::string_view key, std::size_t max,
                            std::string_view what, std::string_view limitNote = {}) {
    const toml::node* node = Child(table, path, key, toml::node_type::array);
    if (!node) return nullptr;
    const toml::array& list = *node->as_array();
    std::string field = Join(path, key);
    // Each entry is checked before the list is returned, which lets callers use as_table() on the
    // entries without a test for null. One entry of another type refuses the whole list.
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_table()) {
        Error(&list[i], field + "." + std::to_string(i + 1), "must be a table, not " + std::string(TypeName(list[i])));
        return nullptr;
      }
    }
    if (list.size() > max) {
      // Points at the first table too many, which exists because the size is above `max`. Unlike
      // Lines, which returns the entries that fit, this returns none of them.
      Error(&list[max], field,
            std::to_string(list.size()) + " " + std::string(what) + "; the program holds " + std::to_string(max) +
                std::string(limitNote));
      return nullptr;
    }
    return &list;
  }

  // A number field that may also be given as text: a number is written
  // right-aligned, text as it stands.
  std::string NumberOrText(const toml::table& table, std::string_view path, std::string_view key, std::uint32_t width) {
    // Read without Child, which accepts one type, because two types are allowed here. An absent
    // key gives an empty string; Needs has reported it.
    const toml::node* node = table.get(key);
    if (!node) return {};
    if (const auto* i = node->as_integer()) {
      std::string digits = std::to_string(i->get());
      // With a width of 3, 42 is written as " 42" and 1234 is refused; a negative number is
      // refused whatever its length. The check also keeps the subtraction below from wrapping
      // around.
      if (i->get() < 0 || digits.size() > width) {
        Error(node, Join(path, key),
              digits + " does not fit the " + std::to_string(width) + " characters of the field");
        return {};
      }
      return std::string(width - digits.size(), ' ') + digits;
    }
    if (node->is_string()) return Text(*node, Join(path, key), width);
    Error(node, Join(path, key), "must be a whole number or a string, not " + std::string(TypeName(*node)));
    return {};
  }

  // Puts each incident in the slot of its number, 6 in d.incidents[5], wherever it stands in the
  // source. An entry that is refused is skipped and the others are still read.
  void ReadIncidents(const toml::table& root, DataSet& d) {
    const toml::node* node = Child(root, "", "incident", toml::node_type::table);
    if (!node) {
      Error(1, "incident", "missing: the source must describe incidents 1 to 19");
      return;
    }
    const toml::table& incidents = *node->as_table();
    // In source order, so that of two tables for one incident the later
    // is the one reported.
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    // The pairs point into the parsed table, which has to outlive this list; walking the table
    // itself gives the keys in their sorted order, not that of the source.
    for (auto&& [key, value] : incidents) entries.emplace_back(&key, &value);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a.first->source().begin.line < b.first->source().begin.line;
    });
    std::array<bool, layout::kIncidents> seen{};
    for (const auto& [key, value] : entries) {
      std::string_view name = key->str();
      std::uint32_t line = key->source().begin.line;
      std::string field = "incident." + std::string(name);
      unsigned number = 0;
      // The whole name has to be a number: "3a" stops short of the end, and "-1" fails because an
      // unsigned number takes no sign. "06" reads as 6, so "6" and "06" are two keys for one
      // incident, which `seen` catches.
      auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
      if (ec != std::errc{} || end != name.data() + name.size() || number < 1 || number > layout::kIncidents) {
        Error(line, field, "incidents are numbered 1 to 19");
        continue;
      }
      if (!value->is_table()) {
        Error(value, field, "must be a table, not " + std::string(TypeName(*value)));
        continue;
      }
      if (seen[number - 1]) {
        Error(line, field, "incident " + std::to_string(number) + " is given twice");
        continue;
      }
      // Set before the table is read, so that an incident with faults inside is not reported as
      // missing as well.
      seen[number - 1] = true;
      ReadIncident(*value->as_table(), field, d.incidents[number - 1]);
    }
    for (std::size_t k = 0; k < seen.size(); ++k) {
      if (!seen[k]) Error(node, "incident." + std::to_string(k + 1), "missing: every incident needs its table");
    }
  }

  // Reads one incident's table into its slot. Comments, toxicities and indications may be left out
  // without an error; a missing "management" is not in the list of Needs because ReadMeasures
  // reports it.
  void ReadIncident(const toml::table& t, const std::string& path, Incident& incident) {
    Keys(t, path,
         {"cases", "deaths", "age", "weight", "discovery", "dose", "normalized-dose", "prior-exposure", "death",
          "comments", "toxicity", "indication", "management"});
    constexpr std::string_view kCaseScreen = "the case screen shows it";
    Needs(t, path,
          {{"cases", "the case screen shows the number of cases", "\"\""},
           {"deaths", "the case screen shows the number of deaths", "\"\""},
           {"age", kCaseScreen, "[]"},
           {"weight", kCaseScreen, "[]"},
           {"discovery", "the case screen shows the time to discovery", "[]"},
           {"dose", kCaseScreen, "[]"},
           {"normalized-dose", kCaseScreen, "[]"},
           {"prior-exposure", kCaseScreen, "[]"},
           {"death", "the case screen shows the time to death", "[]"}});
    CaseRecord& c = incident.cases;
    c.numberOfCases = NumberOrText(t, path, "cases", layout::cases::kNumberOfCases.width);
    c.numberOfDeaths = NumberOrText(t, path, "deaths", layout::cases::kNumberOfDeaths.width);
    // The position in kPairKeys decides which field a text lands in, so the array and the layout's
    // order must change together. A line the source does not give is left as the record began.
    for (std::size_t p = 0; p < kPairKeys.size(); ++p) {
      std::vector<std::string> lines = Lines(t, path, kPairKeys[p], layout::cases::kPairWidth, 2, "lines");
      for (std::size_t l = 0; l < lines.size(); ++l) c.pairs[p][l] = lines[l];
    }
    c.comments =
        Lines(t, path, "comments", layout::cases::kCommentWidth, layout::cases::kCommentLines, "comment lines");
    // Looks at the strings of the source, not at c.comments: Text leaves an empty string for a
    // line it refused, which would be taken for a blank one here.
    if (const toml::node* list = t.get("comments"); list && list->is_array()) {
      for (std::size_t j = 0; j < c.comments.size(); ++j) {
        const toml::node& line = (*list->as_array())[j];
        // A value that is not a string becomes "?", which is not blank, since Text has already
        // reported its type. An empty string and one of spaces alone both give npos.
        if (line.value_or(std::string{"?"}).find_first_not_of(' ') == std::string::npos) {
          Error(&line, path + ".comments." + std::to_string(j + 1),
                "an empty comment line ends the comments: the lines after it would never show");
        }
      }
    }
    ReadToxicities(t, path, incident);
    ReadIndications(t, path, incident);
    ReadMeasures(t, path, incident);
  }

  // A timeline table; empty when there is none or it is not valid.
  std::optional<Timeline> ReadTimeline(const toml::table& t, const std::string& path, bool fatalityAllowed) {
    const toml::node* node = Child(t, path, "timeline", toml::node_type::table);
    if (!node) return std::nullopt;
    const toml::table& tt = *node->as_table();
    std::string field = path + ".timeline";
    // ReadIndications allows a fatality and ReadToxicities does not. Where it is not allowed it is
    // reported as an unknown key and never read into the timeline.
    if (fatalityAllowed) {
      Keys(tt, field, {"onset", "stop", "duration", "fatality"});
    } else {
      Keys(tt, field, {"onset", "stop", "duration"});
    }
    // Gives one of the times in hours, whole numbers included. A value of the wrong type is
    // reported by Child and then counts as absent.
    auto number = [&](std::string_view key) -> std::optional<double> {
      const toml::node* n = Child(tt, field, key, toml::node_type::floating_point);
      if (!n) return std::nullopt;
      return n->value<double>();
    };
    std::optional<double> onset = number("onset");
    std::optional<double> stop = number("stop");
    std::optional<double> duration = number("duration");
    if (!onset) {
      Error(node, field, "needs an onset (hours)");
      return std::nullopt;
    }
    // The two sides are equal when both are given and also when neither is, so exactly one gets
    // past this.
    if (stop.has_value() == duration.has_value()) {
      Error(node, field, "needs either a stop or a duration (hours), not both");
      return std::nullopt;
    }
    // A duration is turned into a stop at once: onset 2 and duration 6 give a stop of 8, and the
    // code after this knows only the stop.
    Timeline timeline{*onset, stop ? *stop : *onset + *duration, fatalityAllowed ? number("fatality") : std::nullopt};
    // Comes before TimelineProblem so that the message names the duration. Onset 4 with duration
    // -1 would reach it as a stop of 3, a number the source does not contain.
    if (duration && *duration < 0) {
      Error(node, field, "the duration must be 0 hours or more");
      return std::nullopt;
    }
    if (std::string why = TimelineProblem(timeline); !why.empty()) {
      Error(node, field, why);
      return std::nullopt;
    }
    return timeline;
  }

  // The line as shown, with the timeline drawn into it when there is one;
  // the characters the timeline takes must be blank in the given line.
  std::string TimelineLine(std::string line, const std::optional<Timeline>& timeline, std::uint32_t at,
                           const toml::table& owner, const std::string& path) {
    if (!timeline) return line;
    std::size_t scaleEnd = at + timescale::kScale.size();
    // The search starts at the scale's first character, so text before it does not matter, and a
    // line that ends earlier gives npos and passes. If `at` were 10 and the scale 20 long,
    // characters 11 to 30 would have to be blank, and text from character 31 on would be kept.
    std::size_t used = line.find_first_not_of(' ', at);
    if (used != std::string::npos && used < scaleEnd) {
      Error(owner.get("timeline"), path + ".timeline",
            "character " + std::to_string(used + 1) + " of the line is not blank: the timeline takes characters " +
                std::to_string(at + 1) + " to " + std::to_string(scaleEnd));
      return line;
    }
    // Makes a short line reach the end of the scale before the timeline is drawn into it; a longer
    // line keeps its length.
    line.resize(std::max(line.size(), scaleEnd), ' ');
    DrawTimeline(line, at, *timeline);
    // Times that fall between the scale's columns are drawn at the time of
    // the column: the maintainer hears where each goes.
    const toml::table* tt = owner.get("timeline") ? owner.get("timeline")->as_table() : nullptr;
    for (const TimeOffScale& off : TimesOffScale(*timeline)) {
      // A stop worked out from a duration has no key of its own in the source, so the note is put
      // on "duration", the key that can be changed.
      const std::string key = off.which == std::string_view("stop") && tt && !tt->get("stop") ? "duration" : off.which;
      const toml::node* node = tt && tt->get(key) ? tt->get(key) : owner.get("timeline");
      const std::uint32_t noteLine = node ? std::max<std::uint32_t>(node->source().begin.line, 1) : 1;
      std::string what = DescribeOffScale(off);
      // Keeps the description from its " = " on and puts the sum in place of what stood before it.
      // This needs DescribeOffScale to go on writing " = ", as substr throws when it is not found.
      if (key == "duration") what = "onset + duration" + what.substr(what.find(" = "));
      // Notes have a list of their own, apart from the errors. The last value is the column within
      // the whole line, counted from 1.
      notes_.push_back({noteLine, path + ".timeline." + key, what, at + off.column + 1});
    }
    return line;
  }

  // Reads each toxicity as a first line, with its timeline drawn in, and up to two lines of text.
  // An incident without the list simply has none.
  void ReadToxicities(const toml::table& t, const std::string& path, Incident& incident) {
    const toml::array* list =
        Tables(t, path, "toxicity", limits::kToxEntries, "toxicities", " (each may take four lines of its 230)");
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const toml::table& e = *(*list)[i].as_table();
      std::string field = path + ".toxicity." + std::to_string(i + 1);
      Keys(e, field, {"line", "timeline", "text"});
      ToxicityEntry entry;
      if (!e.get("line")) Error(&(*list)[i], field + ".line", "missing: the first line names the toxicity");
      // A timeline that is absent or refused comes back empty, and the first line is then stored
      // as given.
      entry.first = TimelineLine(TextKey(e, field, "line", layout::tox::kLineWidth), ReadTimeline(e, field, false),
                                 layout::tox::kTimelineAt, e, field);
      std::vector<std::string> text = Lines(e, field, "text", layout::tox::kLineWidth, 2, "text lines");
      if (!text.empty()) entry.second = text[0];
      if (text.size() > 1) entry.third = text[1];
      incident.toxicities.push_back(std::move(entry));
    }
  }

  void ReadIndications(const toml::table& t, const std::string& path, Incident& incident) {
    const toml::array* list = Tables(t, path, "indication", limits::kIndications, "indications");
    if (!list) return;
    // Counts over all the indications of the incident, as the limit is the incident's; the limit
    // given to Tables below covers the list of one indication only.
    std::size_t therapies = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const toml::table& e = *(*list)[i].as_table();
      std::string field = path + ".indication." + std::to_string(i + 1);
      Keys(e, field, {"name", "therapy"});
      Indication indication;
      indication.name = TextKey(e, field, "name", layout::therapy::kIndicationName.width);
      if (!e.get("name")) Error(&(*list)[i], field + ".name", "missing: the selector shows the indication's name");
      const toml::array* records = Tables(e, field, "therapy", limits::kTherapies, "therapies");
      if (!e.get("therapy")) Error(&(*list)[i], field + ".therapy", "missing: an indication needs a therapy");
      // Null when the list is absent, of the wrong type or too long. The indication is still
      // added, without therapies, so the ones after it keep their numbers.
      if (records) {
        for (std::size_t r = 0; r < records->size(); ++r) {
          const toml::table& rt = *(*records)[r].as_table();
          std::string rf = field + ".therapy." + std::to_string(r + 1);
          Keys(rt, rf, {"lines", "timeline"});
          Needs(rt, rf, {{"lines", "the chart shows the therapy's three lines", "[]"}});
          std::vector<std::string> lines =
              Lines(rt, rf, "lines", layout::therapy::kLineWidth, layout::therapy::kLinesPerRecord, "lines");
          Therapy therapy;
          for (std::size_t l = 0; l < lines.size(); ++l) therapy.lines[l] = lines[l];
          // The first line carries the timeline. With lines = [] it starts out empty, and
          // TimelineLine pads it to the end of the scale.
          therapy.lines[0] =
              TimelineLine(therapy.lines[0], ReadTimeline(rt, rf, true), layout::therapy::kTimelineAt, rt, rf);
          indication.therapies.push_back(std::move(therapy));
          // Compares for equality, not for "greater", so that the error comes once for the
          // incident, at the first therapy too many, while the reading goes on.
          if (++therapies == limits::kTherapies + 1) {
            Error(&(*records)[r], rf,
                  "more than " + std::to_string(limits::kTherapies) +
                      " therapies in the incident; each takes four of the program's 500 lines");
          }
        }
      }
      incident.indications.push_back(std::move(indication));
    }
  }

  // At least one measure is required, unlike toxicities and indications, so an absent key and an
  // empty list are both errors. They point at the incident's table, as there is no entry to point
  // at.
  void ReadMeasures(const toml::table& t, const std::string& path, Incident& incident) {
    const toml::array* list =
        Tables(t, path, "management", limits::kMeasures, "measures", " (the menu holds 18 lines, two a measure)");
    if (!t.get("management")) {
      Error(&t, path + ".management", "missing: the management menu needs at least one measure");
    }
    if (!list) return;
    if (list->empty()) Error(&t, path + ".management", "the management menu needs at least one measure");
    for (std::size_t i = 0; i < list->size(); ++i) {
      const toml::table& e = *(*list)[i].as_table();
      std::string field = path + ".management." + std::to_string(i + 1);
      Keys(e, field, {"measure", "when", "text"});
      Needs(e, field,
            {{"when", "the menu shows when to consider the measure", "\"\""},
             {"text", "the measure's text shows when it is chosen", "[]"}});
      Measure m;
      m.name = TextKey(e, field, "measure", layout::manage::kLineWidth);
      m.when = TextKey(e, field, "when", layout::manage::kLineWidth);
      if (!e.get("measure")) Error(&(*list)[i], field + ".measure", "missing: the menu shows the measure");
      m.text = Lines(e, field, "text", layout::manage::kLineWidth, limits::kSectionLines, "text lines");
      incident.measures.push_back(std::move(m));
    }
  }

  // Does its own checks instead of calling Tables, because its caller has already fetched the
  // array. An entry that is not a table is reported and skipped while the others are read, where
  // Tables would refuse the list; too many references refuse them all.
  void ReadNonEnglish(const toml::array& list, DataSet& d) {
    if (list.size() > limits::kNonEnglishReferences) {
      Error(&list[limits::kNonEnglishReferences], "nonenglish",
            std::to_string(list.size()) + " references; the program holds " +
                std::to_string(limits::kNonEnglishReferences));
      return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string field = "nonenglish." + std::to_string(i + 1);
      const toml::table* e = list[i].as_table();
      if (!e) {
        Error(&list[i], field, "must be a table, not " + std::string(TypeName(list[i])));
        continue;
      }
      Keys(*e, field, {"citation", "abstract"});
      Needs(*e, field, {{"citation", "the list shows the reference's citation", "[]"}});
      NonEnglishReference r;
      std::vector<std::string> citation =
          Lines(*e, field, "citation", layout::nonrefs::kLineWidth, layout::nonrefs::kCitationLines, "citation lines");
      std::copy(citation.begin(), citation.end(), r.citation.begin());
      r.abstract = Lines(*e, field, "abstract", layout::nonrefs::kLineWidth, limits::kAbstractLines, "abstract lines");
      d.nonEnglish.push_back(std::move(r));
    }
  }

  // The index entries hold offsets of a fixed number of digits, which
  // limits how far into its data file a block can start.
  void CheckIndexRoom(const toml::table& root, const DataSet& d) {
    BlockStarts starts = ComputeBlockStarts(d);
    const toml::node* incidents = root.get("incident");
    auto check = [&](const layout::IndexFile& index, const std::array<std::uint64_t, layout::kIncidents>& at,
                     std::string_view key) {
      for (std::size_t k = 0; k < at.size(); ++k) {
        // A block that starts exactly at the largest offset still fits.
        if (at[k] <= MaxIndexOffset(index)) continue;
        const toml::node* node = incidents ? incidents->as_table()->get(std::to_string(k + 1)) : nullptr;
        Error(node, "incident." + std::to_string(k + 1) + "." + std::string(key),
              "its block would start at byte " + std::to_string(at[k]) + " of " + std::string(index.dataName) +
                  ", beyond the " + std::to_string(index.offsetWidth) + " digits of " + std::string(index.name) +
                  ": the incidents before it hold too much");
        // Stops at the first incident that starts too far on, which gives at most one error for
        // each of the three index files instead of one for each later incident.
        return;
      }
    };
    check(layout::tox::kIndex, starts.tox, "toxicity");
    check(layout::therapy::kIndex, starts.therapy, "indication");
    check(layout::manage::kIndex, starts.manage, "management");
  }

  // An error as it is held until TakeErrors: `line` serves only for sorting, and the other two are
  // the forms handed out.
  struct Reported {
    std::uint32_t line;
    std::string text;
    SourceError parts;
  };
  std::string fileName_;
  int suggestions_ = 0;  // unknown keys a suggestion was looked for
  std::vector<Reported> errors_;
  std::vector<SourceError> notes_;
};

}  // namespace

// Finds the incident's number in the field path, or gives 0 for a field that belongs to none:
// "incident.12.dose" gives 12, while "references.lines" and "incident.20" give 0.
std::uint32_t SourceError::Incident() const {
  constexpr std::string_view kPrefix = "incident.";
  if (!field.starts_with(kPrefix)) return 0;
  std::uint32_t n = 0;
  std::size_t i = kPrefix.size();
  // Reads two digits at most, so n stays below 100 and cannot overflow, however long the name in
  // the source is.
  for (; i < field.size() && i < kPrefix.size() + 2 && field[i] >= '0' && field[i] <= '9'; ++i) {
    n = n * 10 + static_cast<std::uint32_t>(field[i] - '0');
  }
  // The number must be followed by a dot or by nothing. "incident.123" stops before the 3 and
  // "incident.3a" before the a, and both give 0.
  const bool ends = i == field.size() || field[i] == '.';
  return ends && n >= 1 && n <= layout::kIncidents ? n : 0;
}

// Takes the text through four steps, each relying on the one before: size, scan, parse, read. A
// failure in one of the first three is the only error reported. fileSize may be larger than the
// text, when the text is only the start of a file.
SourceResult ReadSource(std::string_view text, std::string_view fileName, std::uint64_t fileSize) {
  Reader reader(fileName);
  SourceResult result;
  if (text.size() > limits::kSourceBytes) {
    // Reported at the line where the limit falls; nothing is parsed.
    auto lines = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(limits::kSourceBytes), '\n');
    std::uint64_t size = std::max<std::uint64_t>(fileSize, text.size());
    // An exact size is given only when fileSize itself is above the limit; otherwise the message
    // says no more than that the limit is passed.
    std::string held = fileSize > limits::kSourceBytes ? std::to_string(size) + " bytes"
                                                       : "more than " + std::to_string(limits::kSourceBytes) + " bytes";
    reader.Error(static_cast<std::uint32_t>(1 + lines), "",
                 "larger than the source of any data set (" + held + "; at most " +
                     std::to_string(limits::kSourceBytes) + "): the source is not read further");
    reader.TakeErrors(result);
    return result;
  }
  const ScanLimits scanLimits{limits::kSourceNesting, limits::kSourceValues, limits::kDataSetNesting,
                              limits::LargestSourceValues()};
  // Runs on the raw text ahead of toml::parse, so that a source past these limits on nesting and
  // values never gets as far as the parser.
  if (std::optional<ScanError> e = ScanSource(text, scanLimits)) {
    reader.Error(e->line, "", e->what + ": the source is not read further");
    reader.TakeErrors(result);
    return result;
  }
  toml::table root;
  try {
    // toml++ throws at the first fault in the syntax, so an error of that kind comes alone and no
    // table is read.
    root = toml::parse(text, fileName);
  } catch (const toml::parse_error& e) {
    reader.Error(e.source().begin.line, "", std::string(e.description()));
    reader.TakeErrors(result);
    return result;
  }
  DataSet d = reader.Read(root);
  reader.TakeErrors(result);
  // A set read with faults is dropped here, and result.dataSet stays as it was created.
  if (result.errors.empty()) result.dataSet = std::move(d);
  return result;
}

}  // namespace misadose::data
