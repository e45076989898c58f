#include "tools/data_diff.h"

#include <algorithm>
#include <cstdint>

namespace misadose::data {

namespace {

using Kind = DiffLine::Kind;

// The lines of the two sides in order: kept, removed and added, the
// longest run of lines both show kept.
std::vector<DiffLine> EditScript(const std::vector<ComparedLine>& a, const std::vector<ComparedLine>& b) {
  std::vector<std::string> ka, kb;
  for (const ComparedLine& l : a) ka.push_back(l.Key());
  for (const ComparedLine& l : b) kb.push_back(l.Key());
  // The lines both begin and end with need no table: an edit of one field
  // leaves a middle of a line or two.
  std::size_t pre = 0;
  while (pre < ka.size() && pre < kb.size() && ka[pre] == kb[pre]) ++pre;
  std::size_t post = 0;
  while (post < ka.size() - pre && post < kb.size() - pre && ka[ka.size() - 1 - post] == kb[kb.size() - 1 - post]) {
    ++post;
  }
  const std::size_t n = ka.size() - pre - post, m = kb.size() - pre - post;
  // lcs[i][j]: the longest common run of a's middle from i and b's from j.
  std::vector<std::uint16_t> lcs((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return lcs[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = ka[pre + i] == kb[pre + j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                            : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::vector<DiffLine> out;
  auto same = [&](std::size_t i, std::size_t j) {
    out.push_back({Kind::kSame, static_cast<int>(i + 1), static_cast<int>(j + 1), &a[i], &b[j]});
  };
  for (std::size_t k = 0; k < pre; ++k) same(k, k);
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && ka[pre + i] == kb[pre + j]) {
      same(pre + i++, pre + j++);
    } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
      out.push_back({Kind::kAdded, 0, static_cast<int>(pre + j + 1), nullptr, &b[pre + j]});
      ++j;
    } else {
      out.push_back({Kind::kRemoved, static_cast<int>(pre + i + 1), 0, &a[pre + i], nullptr});
      ++i;
    }
  }
  for (std::size_t k = 0; k < post; ++k) same(a.size() - post + k, b.size() - post + k);
  return out;
}

// In each run of changes, a removed line and the added line at the same
// place in the run that is the same line with other times become one
// change of times; the other lines stay, the removed before the added.
std::vector<DiffLine> PairTimes(const std::vector<DiffLine>& script) {
  std::vector<DiffLine> out;
  for (std::size_t i = 0; i < script.size();) {
    if (script[i].kind == Kind::kSame) {
      out.push_back(script[i++]);
      continue;
    }
    std::vector<DiffLine> removed, added;
    for (; i < script.size() && script[i].kind != Kind::kSame; ++i) {
      (script[i].kind == Kind::kRemoved ? removed : added).push_back(script[i]);
    }
    std::vector<DiffLine> pendingOld, pendingNew;
    auto flush = [&] {
      out.insert(out.end(), pendingOld.begin(), pendingOld.end());
      out.insert(out.end(), pendingNew.begin(), pendingNew.end());
      pendingOld.clear();
      pendingNew.clear();
    };
    const std::size_t pairs = std::min(removed.size(), added.size());
    for (std::size_t k = 0; k < std::max(removed.size(), added.size()); ++k) {
      if (k < pairs) {
        const ComparedLine& o = *removed[k].old;
        const ComparedLine& n = *added[k].now;
        if (o.Timed() && n.Timed() && o.timeline == n.timeline && o.label == n.label) {
          flush();
          out.push_back({Kind::kTimes, removed[k].oldLine, added[k].newLine, &o, &n});
          continue;
        }
      }
      if (k < removed.size()) pendingOld.push_back(removed[k]);
      if (k < added.size()) pendingNew.push_back(added[k]);
    }
    flush();
  }
  return out;
}

std::vector<DiffHunk> Hunks(const std::vector<DiffLine>& lines, int context) {
  std::vector<DiffHunk> out;
  const int n = static_cast<int>(lines.size());
  int i = 0;
  while (i < n) {
    while (i < n && lines[static_cast<std::size_t>(i)].kind == Kind::kSame) ++i;
    if (i == n) break;
    const int from = std::max(0, i - context);
    // The hunk runs on while the next change is within twice the context.
    int last = i;
    for (int k = i; k < n && k <= last + 2 * context; ++k) {
      if (lines[static_cast<std::size_t>(k)].kind != Kind::kSame) last = k;
    }
    const int to = std::min(n, last + context + 1);
    DiffHunk hunk;
    hunk.lines.assign(lines.begin() + from, lines.begin() + to);
    for (int k = 0; k < from; ++k) {
      hunk.oldBefore += lines[static_cast<std::size_t>(k)].oldLine > 0 ? 1 : 0;
      hunk.newBefore += lines[static_cast<std::size_t>(k)].newLine > 0 ? 1 : 0;
    }
    const DiffLine& first = lines[static_cast<std::size_t>(i)];
    hunk.section = (first.old ? first.old : first.now)->section;
    out.push_back(std::move(hunk));
    i = to;
  }
  return out;
}

// A side of a hunk's header as diff -u writes it: the first line and the
// count, the count left out when it is 1; a side without lines is given
// by the line it comes after.
std::string Range(int before, int count) {
  return std::to_string(count == 0 ? before : before + 1) + (count == 1 ? "" : "," + std::to_string(count));
}

}  // namespace

std::string DiffLine::TimesChange() const {
  if (!old || !now) return {};
  const Timeline& a = old->times;
  const Timeline& b = now->times;
  const auto time = [](int column) { return FormatHours(ColumnTime(column)); };
  std::vector<std::string> parts;
  auto change = [&](const std::string& what, const std::string& x, const std::string& y) {
    if (x != y) parts.push_back(what + " " + x + " → " + y);
  };
  if (a.runs.size() == b.runs.size() && a.fatalities.size() == b.fatalities.size()) {
    const bool several = a.runs.size() > 1;
    for (std::size_t r = 0; r < a.runs.size(); ++r) {
      const std::string which = several ? " " + std::to_string(r + 1) : "";
      change("onset" + which, time(a.runs[r].from), time(b.runs[r].from));
      change("stop" + which, a.runs[r].beyond ? "more than 60d" : time(a.runs[r].to),
             b.runs[r].beyond ? "more than 60d" : time(b.runs[r].to));
    }
    for (std::size_t f = 0; f < a.fatalities.size(); ++f) {
      change("fatality", time(a.fatalities[f]), time(b.fatalities[f]));
    }
  }
  // Another number of runs or marks (a run drawn without its start mark
  // reads the same times as one with it): the two timelines whole.
  if (parts.empty()) parts.push_back(TimelineTimes(a) + " → " + TimelineTimes(b));
  std::string out = old->timeline + ": ";
  for (std::size_t k = 0; k < parts.size(); ++k) out += (k == 0 ? "" : ", ") + parts[k];
  return out;
}

std::vector<TopicDiff> CompareShown(const std::vector<ShownTopic>& old, const std::vector<ShownTopic>& now,
                                    int context) {
  std::vector<TopicDiff> out;
  for (std::size_t t = 0; t < std::min(old.size(), now.size()); ++t) {
    std::vector<DiffHunk> hunks = Hunks(PairTimes(EditScript(old[t].lines, now[t].lines)), context);
    if (!hunks.empty()) out.push_back({old[t].heading, std::move(hunks)});
  }
  return out;
}

std::string DiffText(const std::vector<TopicDiff>& diffs, std::string_view oldName, std::string_view newName) {
  if (diffs.empty()) return {};
  std::string out = "--- " + std::string(oldName) + "\n+++ " + std::string(newName) + "\n";
  for (const TopicDiff& topic : diffs) {
    out += "=== " + topic.heading + "\n";
    for (const DiffHunk& hunk : topic.hunks) {
      int oldCount = 0, newCount = 0;
      for (const DiffLine& l : hunk.lines) {
        oldCount += l.oldLine > 0 ? 1 : 0;
        newCount += l.newLine > 0 ? 1 : 0;
      }
      out += "@@ -" + Range(hunk.oldBefore, oldCount) + " +" + Range(hunk.newBefore, newCount) + " @@";
      if (!hunk.section.empty()) out += " " + hunk.section;
      out += "\n";
      for (const DiffLine& l : hunk.lines) {
        switch (l.kind) {
          case Kind::kSame: out += " " + l.now->Written() + "\n"; break;
          case Kind::kRemoved: out += "-" + l.old->Written() + "\n"; break;
          case Kind::kAdded: out += "+" + l.now->Written() + "\n"; break;
          case Kind::kTimes: out += "~" + l.TimesChange() + "\n"; break;
        }
      }
    }
  }
  return out;
}

}  // namespace misadose::data
