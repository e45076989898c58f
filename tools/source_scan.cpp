#include "tools/source_scan.h"

namespace misadose::data {

namespace {

// Depth counts the nodes above a value: a header's dotted parts, then each
// dotted part of a key, and one for each list a value lies in. A nested
// value is looked at only after its depth has been checked, so the scan
// itself recurses no deeper than the limit.
class Scanner {
 public:
  Scanner(std::string_view text, const ScanLimits& limits) : t_(text), limits_(limits) {}

  std::optional<ScanError> Run() {
    std::uint64_t headerDepth = 0;
    while (!error_) {
      SkipSpace();
      if (AtEnd()) break;
      const std::uint32_t line = line_;
      if (Peek() == '[') {
        ++i_;
        if (Peek() == '[') ++i_;
        headerDepth = KeyParts(']');
        if (!Counted(line) || !Within(headerDepth, line)) break;
        while (Peek() == ']') ++i_;
        continue;
      }
      if (!KeyValue(headerDepth)) break;
    }
    return error_;
  }

 private:
  bool AtEnd() const { return i_ >= t_.size(); }
  char Peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }

  // Steps over one character, counting the lines.
  void Step() {
    if (Peek() == '\n') ++line_;
    ++i_;
  }

  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++i_;
  }

  // Blanks, line ends and comments.
  void SkipSpace() {
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return;
      char c = Peek();
      if (c == '#') {
        while (!AtEnd() && Peek() != '\n') ++i_;
      } else if (c == '\n' || c == '\r') {
        Step();
      } else {
        return;
      }
    }
  }

  // At a quote: steps over the string, with its escapes, and over the
  // line ends of a multi-line string. An unterminated string ends at the
  // line end (basic and literal strings) or at the end of the text.
  void SkipString() {
    const char quote = Peek();
    const bool escapes = quote == '"';
    if (Peek(1) == quote && Peek(2) == quote) {
      i_ += 3;
      while (!AtEnd()) {
        if (escapes && Peek() == '\\') {
          ++i_;
          if (!AtEnd()) Step();
        } else if (Peek() == quote && Peek(1) == quote && Peek(2) == quote) {
          i_ += 3;
          // Up to two more quotes belong to the string.
          for (int extra = 0; extra < 2 && Peek() == quote; ++extra) ++i_;
          return;
        } else {
          Step();
        }
      }
      return;
    }
    ++i_;
    while (!AtEnd() && Peek() != '\n') {
      char c = Peek();
      ++i_;
      if (c == quote) return;
      if (escapes && c == '\\' && !AtEnd() && Peek() != '\n') ++i_;
    }
  }

  // A dotted key up to `end` (not taken), the end of the line or a
  // comment; returns its number of parts.
  std::uint64_t KeyParts(char end) {
    std::uint64_t parts = 1;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return parts;
      char c = Peek();
      if (c == end || c == '\n' || c == '#') return parts;
      if (c == '"' || c == '\'') {
        SkipString();
      } else {
        if (c == '.') ++parts;
        ++i_;
      }
    }
  }

  bool Within(std::uint64_t depth, std::uint32_t line) {
    if (depth <= limits_.nesting) return true;
    error_ = ScanError{line, "keys and tables nested " + std::to_string(depth) + " deep; a source may nest them " +
                                 std::to_string(limits_.nesting) + " deep (a data set needs " +
                                 std::to_string(limits_.nestingNeeded) + ")"};
    return false;
  }

  bool Counted(std::uint32_t line) {
    if (++values_ <= limits_.values) return true;
    error_ = ScanError{line, "more than " + std::to_string(limits_.values) +
                                 " keys, tables and list items (a data set needs at most " +
                                 std::to_string(limits_.valuesNeeded) + ")"};
    return false;
  }

  // A key, "=" and its value in a table whose keys lie at `base`.
  bool KeyValue(std::uint64_t base) {
    const std::uint32_t line = line_;
    const std::size_t start = i_;
    const std::uint64_t depth = base + KeyParts('=');
    if (!Counted(line) || !Within(depth, line)) return false;
    if (Peek() == '=') {
      ++i_;
      return Value(depth);
    }
    if (i_ == start) Step();  // not a key: the parser will say what it is
    return true;
  }

  // The value of a key or list item at `depth`.
  bool Value(std::uint64_t depth) {
    SkipBlanks();
    const char c = Peek();
    if (c == '"' || c == '\'') {
      SkipString();
      return true;
    }
    if (c == '[') {
      ++i_;
      for (;;) {
        SkipSpace();
        if (AtEnd()) return true;
        const char d = Peek();
        if (d == ']') {
          ++i_;
          return true;
        }
        if (d == ',' || d == '}') {
          ++i_;
          continue;
        }
        const std::uint32_t line = line_;
        if (!Counted(line) || !Within(depth + 1, line) || !Value(depth + 1)) return false;
      }
    }
    if (c == '{') {
      ++i_;
      for (;;) {
        SkipSpace();
        if (AtEnd()) return true;
        const char d = Peek();
        if (d == '}') {
          ++i_;
          return true;
        }
        if (d == ',' || d == ']') {
          ++i_;
          continue;
        }
        if (!KeyValue(depth)) return false;
      }
    }
    // A number, date, time or boolean runs to the next separator.
    const std::size_t start = i_;
    while (!AtEnd()) {
      const char d = Peek();
      if (d == ',' || d == ']' || d == '}' || d == '\n' || d == '\r' || d == '#') break;
      ++i_;
    }
    if (i_ == start && !AtEnd() && Peek() != '\n') ++i_;
    return true;
  }

  std::string_view t_;
  ScanLimits limits_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  std::uint64_t values_ = 0;
  std::optional<ScanError> error_;
};

}  // namespace

std::optional<ScanError> ScanSource(std::string_view text, const ScanLimits& limits) {
  return Scanner(text, limits).Run();
}

}  // namespace misadose::data
