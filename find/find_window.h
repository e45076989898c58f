// The Find window: a query line, the number of matches (or "No match"),
// and the matches, two rows each (what matched and where it leads), with
// the highlight on one and the ▲ and ▼ marks of the lists. Typing narrows
// the matches at once; Enter (or a click) returns the one highlighted. The
// window keeps its query, matches and highlight between runs, so that it
// opens again as it was left.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/pick_list.h"
#include "console/ui.h"
#include "find/find_index.h"
#include "records/data_files.h"

namespace misadose {

class FindWindow {
 public:
  // Finds in the names and in the lines of the data files `files` holds
  // (none: the names alone). A set of more than kBuiltAtFirstKey bytes whose
  // files have another opener that may read on a thread of its own (a
  // folder) is indexed there from now on, so that the index is ready
  // before the first key typed into Find; otherwise the index is built at
  // the first Run.
  FindWindow(Ui& ui, const DataFiles* files);
  ~FindWindow();
  FindWindow(const FindWindow&) = delete;
  FindWindow& operator=(const FindWindow&) = delete;

  // Shows the window as it was left (empty the first time) and runs it:
  // returns the match chosen, or nothing after ESC. The window is removed
  // on return.
  std::optional<FindEntry> Run();

  // Starts afresh: an empty query.
  void Clear();
  // The data files were replaced by another set: the index goes, and is
  // built again from the set there now (on a thread of its own where it
  // was built so, else at the next Run). The query and the incidents
  // opened stay.
  void SetReplaced();
  // Types text into the query, as keys would (what does not fit or is no
  // printable character is left out); the next Run shows its matches.
  void TypeText(std::string_view cp437);
  // An incident whose topic menu opened: the empty query lists the
  // incidents opened, latest first, each once. `name` leads to it as a
  // choice from the main menu does (its class and kind).
  void Opened(const FindEntry& name);
  std::span<const FindEntry> Recent() const { return recent_; }

  const FindIndex& Index();
  // Whether the index is being built ahead on a thread of its own, not yet
  // taken by the window.
  bool BuildingAhead() const { return building_.valid(); }
  std::string_view QueryText() const { return query_; }

  // The largest set indexed at the first Run rather than ahead: it builds
  // in about 1.5 ms (the sample set of 142 KB in 1 ms, the largest set of
  // 1.6 MB in 13 ms, on the machine of docs/performance.md), so the first
  // key still answers within 2.5 ms, and a run that never opens Find keeps
  // neither the index nor a thread.
  static constexpr std::uint64_t kBuiltAtFirstKey = 192 * 1024;

  // The most characters a query holds.
  static constexpr int kMaxQuery = 60;
  // Matches in view at once (two rows each).
  static constexpr int kVisible = 7;

 private:
  // Starts building the index on a thread of its own, where the files
  // have another opener.
  void StartBuild();
  // What a key did to the window.
  void Type(char c);
  int Count() const;
  bool ListsRecent() const;  // the empty query: the incidents opened
  void Erase();
  void Requery();
  void DrawQuery();
  void DrawList();
  void DrawResult(int result, int row, bool selected);
  void DrawRecent(int k, int row, bool selected);
  void Show(int first);  // brings the highlight into view, `first` the top result wanted

  Ui& ui_;
  const DataFiles* files_;
  std::unique_ptr<FindIndex> index_;
  std::future<std::unique_ptr<FindIndex>> building_;  // the index built on a thread of its own
  std::unique_ptr<FindSearch> search_;
  std::string query_;  // code page 437
  std::vector<FindEntry> recent_;  // latest first
  PickList pick_;
  int top_ = 0;  // the first result in view
};

}  // namespace misadose
