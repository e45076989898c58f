// The web page of a comparison: the shared page style (text/page_style.h),
// a section for each topic that shows something else, and in it a table
// for each run of changes, the old lines beside the new.
#include <algorithm>
#include <cstdint>

#include "text/page_style.h"
#include "tools/data_diff.h"
#include "tools/output.h"

namespace misadose::data {

namespace {

using Kind = DiffLine::Kind;

// Goes into the same style element right after kPageStyle, so where both set the same property
// with equal weight, the rule here wins. It is written to the page unescaped, and the page is to
// be well-formed XML too, so no ampersand or less-than sign may stand in it. On paper the
// backgrounds are dropped; the strike-through still shows the old words.
constexpr std::string_view kDiffStyle = R"(
.note { margin: 0 0 1rem; }
.scroll { overflow-x: auto; }
table.diff { border-collapse: collapse; font-family: "DejaVu Sans Mono", "Liberation Mono", monospace; font-size: .8rem; }
table.diff caption { text-align: left; font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: .9rem; padding: .2rem 0; }
table.diff col.number { width: 3.5em; }
table.diff th, table.diff td { padding: .1rem .4rem; border-bottom: 1px solid #ccc; }
table.diff td.text { white-space: pre; min-width: 80ch; }
table.diff td.number { text-align: right; color: #444; }
table.diff tr.changed td.text { border-left: 3px solid #000; }
table.diff .empty { background: #eee; }
del { text-decoration: line-through; text-decoration-thickness: 2px; background: #ddd; }
body.diff-page { max-width: none; }
body.diff-page header { max-width: 60rem; }
ins { text-decoration: underline; text-decoration-thickness: 2px; font-weight: bold; }
.legend { font-size: .9rem; }
@media print {
  :root { font-size: 9pt; }
  body { max-width: none; margin: 0; padding: 0; }
  section.topic { break-before: page; }
  section.topic:first-of-type { break-before: auto; }
  h1, h2, caption { break-after: avoid; }
  tr { break-inside: avoid; }
  del, .empty { background: none; }
}
)";

// Works byte by byte: the bytes of a character beyond ASCII match no case and pass unchanged. The
// double quote is replaced because the result also goes into an aria-label; an apostrophe is not,
// so an attribute that takes the result must stand in double quotes.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// What a character of a line is to the word marks: part of a word (a
// letter or digit, or any byte of a character beyond ASCII), a blank, or a
// mark of punctuation.
enum class CharClass { kWord, kBlank, kMark };

CharClass ClassOf(char c) {
  // A plain char may be signed; without the cast a byte such as 0xC3 could be negative and fail
  // the test for 0x80 and above.
  const auto u = static_cast<unsigned char>(c);
  if (u == ' ') return CharClass::kBlank;
  if (u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return CharClass::kWord;
  return CharClass::kMark;
}

// Words, runs of blanks and single marks of punctuation, each a token, so
// that a changed word is marked without the comma or bracket beside it.
std::vector<std::string> Tokens(std::string_view text) {
  // Joined again, the tokens give back the text exactly, so the marked lines lose nothing: "6h,
  // stop" becomes "6h", ",", " " and "stop". An empty text has no tokens.
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const CharClass kind = ClassOf(text[i]);
    std::size_t j = i + 1;
    // A mark ends after one character, so "))" is two tokens and one bracket can be kept while the
    // other is marked.
    if (kind != CharClass::kMark) {
      while (j < text.size() && ClassOf(text[j]) == kind) ++j;
    }
    out.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

// Joins a token to the run before it when both are changed or both kept, so neighbouring runs
// differ in their flag and "added words", three tokens, gets one mark instead of three.
void Append(std::vector<WordRun>& runs, const std::string& token, bool changed) {
  if (!runs.empty() && runs.back().changed == changed) {
    runs.back().text += token;
  } else {
    runs.push_back({token, changed});
  }
}

// Writes the page from top to bottom into out_, each method adding its part and closing what it
// opened. Write moves the text out at the end, so a Page is good for one call.
class Page {
 public:
  // Printable comes first and Escaped at the point of use: a control character, which XML may not
  // hold, is turned into visible text before the markup characters are replaced.
  Page(std::string_view oldName, std::string_view newName)
      : oldName_(Printable(oldName)), newName_(Printable(newName)) {}

  std::string Write(const std::vector<TopicDiff>& diffs) {
    Put("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\" xml:lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n");
    Put("<title>What changes on the screens (MISADOSE)</title>\n<style>");
    Put(kPageStyle);
    Put(kDiffStyle);
    Put("</style>\n</head>\n<body class=\"diff-page\">\n<header>\n<h1>What changes on the screens</h1>\n");
    Put("<p class=\"subtitle\">From <code>" + Escaped(oldName_) + "</code> to <code>" + Escaped(newName_) +
        "</code>, as the program shows them, topic by topic.</p>\n");
    // The header is still open here, so this branch closes it itself and leaves out the legend,
    // the list of topics and the main part.
    if (diffs.empty()) {
      Put("<p class=\"note\">Nothing shown differs.</p>\n</header>\n</body>\n</html>\n");
      // out_ is a member, which a plain return would copy.
      return std::move(out_);
    }
    Put("<p class=\"legend\">Beside each other: the lines of the old set (left) and of the new (right), with their "
        "numbers in the topic. <del>Struck through</del>: words only the old set shows; <ins>underlined</ins>: words "
        "only the new set shows. A timeline is given as its times.</p>\n");
    Put("<nav aria-label=\"Topics that change\">\n<ul>\n");
    // The links count from 1 as the call of Topic below does; the two must agree, or a link leads
    // to another topic or to none.
    for (std::size_t t = 0; t < diffs.size(); ++t) {
      Put("<li><a href=\"#topic-" + std::to_string(t + 1) + "\">" + Escaped(diffs[t].heading) + "</a></li>\n");
    }
    Put("</ul>\n</nav>\n</header>\n<main>\n");
    for (std::size_t t = 0; t < diffs.size(); ++t) Topic(diffs[t], t + 1);
    Put("</main>\n</body>\n</html>\n");
    return std::move(out_);
  }

 private:
  void Put(std::string_view text) { out_.append(text); }

  void Topic(const TopicDiff& topic, std::size_t number) {
    Put("<section class=\"topic\" id=\"topic-" + std::to_string(number) + "\">\n<h2>" + Escaped(topic.heading) +
        "</h2>\n");
    for (const DiffHunk& hunk : topic.hunks) Hunk(hunk);
    Put("</section>\n");
  }

  void Hunk(const DiffHunk& hunk) {
    // Line numbers rise along each side of a hunk, so the first and last ones met are its range.
    // Both stay 0 for a side without lines, which Span writes as "none".
    int oldFirst = 0, oldLast = 0, newFirst = 0, newLast = 0;
    for (const DiffLine& l : hunk.lines) {
      if (l.oldLine > 0) {
        if (oldFirst == 0) oldFirst = l.oldLine;
        oldLast = l.oldLine;
      }
      if (l.newLine > 0) {
        if (newFirst == 0) newFirst = l.newLine;
        newLast = l.newLine;
      }
    }
    std::string caption = "Old lines " + Span(oldFirst, oldLast) + ", new lines " + Span(newFirst, newLast);
    if (!hunk.section.empty()) caption += ": " + hunk.section;
    // Each line keeps its 80 columns: a screen too narrow for both sides
    // scrolls the table sideways (the region takes the keyboard for it).
    Put("<div class=\"scroll\" role=\"region\" tabindex=\"0\" aria-label=\"" + Escaped(caption) + "\">\n");
    Put("<table class=\"diff\">\n<caption>" + Escaped(caption) + "</caption>\n");
    Put("<colgroup><col class=\"number\" /><col /><col class=\"number\" /><col /></colgroup>\n");
    Put("<thead><tr><th scope=\"col\">Line</th><th scope=\"col\">Old</th><th scope=\"col\">Line</th>"
        "<th scope=\"col\">New</th></tr></thead>\n<tbody>\n");
    for (std::size_t i = 0; i < hunk.lines.size();) {
      const DiffLine& l = hunk.lines[i];
      if (l.kind == Kind::kSame) {
        // Matching went by Key(), so each side writes its own line instead of one standing for
        // both.
        Row(false, l.oldLine, Escaped(l.old->Written()), l.newLine, Escaped(l.now->Written()));
        ++i;
        continue;
      }
      if (l.kind == Kind::kTimes) {
        // A change of times holds both its sides in one DiffLine, so the same line is passed as
        // old and as new.
        Changed(&l, &l);
        ++i;
        continue;
      }
      // A run of removed and added lines, side by side.
      std::vector<const DiffLine*> removed, added;
      // The other two kinds were handled above, so this loop takes at least one line and the outer
      // loop moves on. It stops at a change of times, which gets a row of its own.
      for (; i < hunk.lines.size() && (hunk.lines[i].kind == Kind::kRemoved || hunk.lines[i].kind == Kind::kAdded);
           ++i) {
        (hunk.lines[i].kind == Kind::kRemoved ? removed : added).push_back(&hunk.lines[i]);
      }
      // Lines are paired by their place in the run: with three removed and one added, the first
      // row has both sides and the next two have an empty right side.
      for (std::size_t k = 0; k < std::max(removed.size(), added.size()); ++k) {
        Changed(k < removed.size() ? removed[k] : nullptr, k < added.size() ? added[k] : nullptr);
      }
    }
    Put("</tbody>\n</table>\n</div>\n");
  }

  static std::string Span(int first, int last) {
    if (first == 0) return "none";
    return last > first ? std::to_string(first) + "–" + std::to_string(last) : std::to_string(first);
  }

  // A changed row: the old line (or none) beside the new (or none).
  void Changed(const DiffLine* old, const DiffLine* now) {
    // A missing side is compared as an empty text, so the words of the side that is there are all
    // marked. Its line number 0 makes Cell leave that side empty.
    const std::string a = old ? old->old->Written() : std::string();
    const std::string b = now ? now->now->Written() : std::string();
    std::vector<WordRun> inA, inB;
    MarkChangedWords(a, b, inA, inB);
    Row(true, old ? old->oldLine : 0, old ? Marked(inA, "del") : std::string(), now ? now->newLine : 0,
        now ? Marked(inB, "ins") : std::string());
  }

  // The runs, each changed one marked; blanks at either end of a changed
  // run stand outside its mark, unless the run is nothing but blanks.
  static std::string Marked(const std::vector<WordRun>& runs, std::string_view tag) {
    std::string out;
    for (const WordRun& r : runs) {
      if (!r.changed) {
        out += Escaped(r.text);
        continue;
      }
      std::string_view text = r.text;
      const std::size_t first = text.find_first_not_of(' ');
      // With nothing but blanks there is no word to put the mark around. The blanks themselves are
      // marked, or a change from two blanks to one would not show.
      if (first == std::string_view::npos) {
        out += "<" + std::string(tag) + ">" + std::string(text) + "</" + std::string(tag) + ">";
        continue;
      }
      const std::size_t last = text.find_last_not_of(' ');
      // For two blanks, "5 kg" and one blank, the mark encloses "5 kg" and the blanks stay around
      // it. They need no escaping; the text between them does.
      out += std::string(text.substr(0, first)) + "<" + std::string(tag) + ">" +
             Escaped(text.substr(first, last + 1 - first)) + "</" + std::string(tag) + ">" +
             std::string(text.substr(last + 1));
    }
    return out;
  }

  // Takes cells that are already HTML: callers pass them through Escaped or Marked first, since
  // nothing is escaped from here on.
  void Row(bool changed, int oldLine, const std::string& oldHtml, int newLine, const std::string& newHtml) {
    Put(changed ? "<tr class=\"changed\">" : "<tr>");
    Cell(oldLine, oldHtml);
    Cell(newLine, newHtml);
    Put("</tr>\n");
  }

  void Cell(int line, const std::string& html) {
    // Line numbers start at 1, so 0 means the side has no line. Both its cells are still written
    // to keep the row at four columns; `html` is not used.
    if (line == 0) {
      Put("<td class=\"number empty\"></td><td class=\"text empty\"></td>");
      return;
    }
    Put("<td class=\"number\">" + std::to_string(line) + "</td><td class=\"text\">" + html + "</td>");
  }

  std::string oldName_, newName_;
  std::string out_;
};

}  // namespace

// Adds to inA and inB without clearing them, so the caller hands in empty vectors. Joined, the
// runs of each side give back its text.
void MarkChangedWords(std::string_view a, std::string_view b, std::vector<WordRun>& inA, std::vector<WordRun>& inB) {
  const std::vector<std::string> ta = Tokens(a), tb = Tokens(b);
  const std::size_t n = ta.size(), m = tb.size();
  // at(i, j) is the length of the longest common sequence of tokens in ta from i and tb from j.
  // The extra row and column stay 0 for a side that has run out. Filling from the end lets the
  // walk below go forward through both texts.
  std::vector<std::uint16_t> lcs((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return lcs[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = ta[i] == tb[j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  // For "[stop 30h]" and "[stop 2d]" the walk keeps "[", "stop" and the blank, marks "2d" and
  // "30h" each on its own side, then keeps "]".
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && ta[i] == tb[j]) {
      Append(inA, ta[i++], false);
      Append(inB, tb[j++], false);
    } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
      Append(inB, tb[j++], true);
    } else {
      Append(inA, ta[i++], true);
    }
  }
}

std::string DiffHtml(const std::vector<TopicDiff>& diffs, std::string_view oldName, std::string_view newName) {
  return Page(oldName, newName).Write(diffs);
}

}  // namespace misadose::data
