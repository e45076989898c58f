// Topic 1: the summary of the published cases of one incident, read afresh
// from its "cases.cdf" record on every visit.
#include <array>
#include <string>

#include "text/codepage437.h"
#include "text/fields.h"
#include "text/numbered.h"
#include "topics/layout.h"
#include "topics/record_file.h"
#include "topics/scroll_view.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace cases = layout::cases;

constexpr std::size_t kLineWidth = 78;
constexpr std::uint16_t kCaseLineCount = 16;
using CaseLine = Chars<kLineWidth>;
using CaseLines = Numbered<CaseLine, kCaseLineCount>;
using CommentLines = Numbered<Chars<cases::kCommentWidth>, cases::kCommentLines>;

// Where the right-hand item of a two-item line starts.
constexpr std::size_t kRightColumn = 34;
constexpr std::size_t kDeathsColumn = 50;

// The case window shows ten of the sixteen lines; the comments window
// below it grows with the number of comment lines.
constexpr u16 kCaseTop = 5, kCaseBottom = 16;
constexpr u16 kViewRows = kCaseBottom - kCaseTop - 1;
constexpr u16 kCommentsTop = 17;
constexpr auto kCaseTitle = "Case characteristics══════════Cursor keys scroll══════════ESC returns"_cp;

struct CaseRecord {
  Chars<cases::kNumberOfCases.width> numberOfCases{};
  std::array<std::array<Chars<cases::kPairWidth>, 2>, cases::kPairCount> pairs{};
  Chars<cases::kNumberOfDeaths.width> numberOfDeaths{};
  CommentLines comments{};
  std::uint16_t commentCount = 0;

  std::string_view Pair(cases::Pair item, int line) const {
    return Text(pairs[static_cast<std::size_t>(item)][static_cast<std::size_t>(line - 1)]);
  }
};

// Reads the incident's record. The fields are read in file order; the
// number of deaths follows the last 25-character field directly.
void ReadCaseRecord(Ui& ui, RecordFile& file, std::uint16_t incident, CaseRecord& r) {
  const std::uint32_t record = cases::RecordAt(incident);
  file.SetFilePos(record + cases::kNumberOfCases.offset);
  file.ReadField(r.numberOfCases);
  TrimBoth(r.numberOfCases);
  ui.status.ShowStatusLine();
  for (int item = 0; item < cases::kPairCount; ++item) {
    for (int line = 1; line <= 2; ++line) {
      auto& field = r.pairs[static_cast<std::size_t>(item)][static_cast<std::size_t>(line - 1)];
      file.SetFilePos(record + cases::PairField(static_cast<cases::Pair>(item), line).offset);
      file.ReadField(field);
      TrimBoth(field);
    }
  }
  file.ReadField(r.numberOfDeaths);
  TrimBoth(r.numberOfDeaths);
  ui.status.ShowStatusLine();

  // The comments are the lines before the first empty one, at most six;
  // nothing after an empty line is read.
  for (std::uint16_t j = 1; j <= cases::kCommentLines; ++j) {
    auto& comment = r.comments[j];
    file.SetFilePos(record + cases::kCommentsAt + cases::kCommentWidth * (j - 1u));
    ClearField(comment);
    file.ReadField(comment);
    TrimRight(comment);
    if (Length(comment) == 0) break;
    r.commentCount = j;
  }
}

void OneItem(CaseLine& line, std::string_view item) { Assign(line, item); }

// The right item starts at its column, or right after a left item that
// already reaches it; text beyond the line's end is cut.
void TwoItems(CaseLine& line, std::string_view left, std::string_view right, std::size_t rightAt = kRightColumn) {
  Assign(line, left);
  PadTo(line, rightAt);
  Append(line, right);
}

std::string Join(std::string_view a, std::string_view b) { return std::string(a) + std::string(b); }

void BuildCaseLines(const CaseRecord& r, CaseLines& lines) {
  using enum cases::Pair;
  OneItem(lines[1], Join("Number of cases: ", Text(r.numberOfCases)));
  TwoItems(lines[3], Join("Age (mean/yr): ", r.Pair(kAge, 1)), Join("Weight (mean/kg): ", r.Pair(kWeight, 1)));
  TwoItems(lines[4], r.Pair(kAge, 2), r.Pair(kWeight, 2));
  TwoItems(lines[6], Join("Dose (mean/mg): ", r.Pair(kDose, 1)),
           Join("Normalized dose (mean/mg/kg): ", r.Pair(kNormalizedDose, 1)));
  TwoItems(lines[7], r.Pair(kDose, 2), r.Pair(kNormalizedDose, 2));
  OneItem(lines[9], Join("Time to discovery (mean/h): ", r.Pair(kDiscovery, 1)));
  OneItem(lines[10], r.Pair(kDiscovery, 2));
  OneItem(lines[12], Join("Prior exposure to drug (mean/wk): ", r.Pair(kPriorExposure, 1)));
  OneItem(lines[13], r.Pair(kPriorExposure, 2));
  TwoItems(lines[15], Join("Time to death (mean/days): ", r.Pair(kDeath, 1)),
           Join("Number of deaths: ", Text(r.numberOfDeaths)), kDeathsColumn);
  OneItem(lines[16], r.Pair(kDeath, 2));
}

}  // namespace

void CasesTopic(Ui& ui, std::uint16_t incident) {
  ui.status.ShowStatusLine();
  // Everything starts empty: after a missing file the windows open with
  // empty lines and no comments, showing nothing that was never read.
  CaseRecord record;
  CaseLines lines{};
  RecordFile file;
  if (file.OpenRecordFile(ui.platform, cases::kFile)) {
    ReadCaseRecord(ui, file, incident, record);
    file.CloseRecordFile();
    BuildCaseLines(record, lines);
  } else {
    ShowFileNotFound(ui, cases::kFile);
  }

  Window caseWindow = ui.windows.OpenWindow(kCaseTop, 0, kCaseBottom, kCols - 1, true, kCaseTitle);
  for (u16 row = 0; row < kViewRows; ++row) ui.screen.PutString(lines[row + 1u], row, 0, kAttrNormal);
  Window comments = ui.windows.OpenWindow(kCommentsTop, 0, static_cast<u16>(kCommentsTop + 1 + record.commentCount),
                                          kCols - 1, true, "Comments");
  for (u16 j = 1; j <= record.commentCount; ++j) {
    ui.screen.PutString(record.comments[j], static_cast<u16>(j - 1), 1, kAttrNormal);
  }
  ui.windows.SelectWindow(caseWindow, true);

  ScrollView view(ui.screen.Window(), 0, 1, kCaseLineCount);
  const auto put = [&](std::uint16_t line, u16 row) { ui.screen.PutString(lines[line], row, 0, kAttrNormal); };
  for (;;) {
    ui.status.ShowStatusLine();
    if (!ui.keyboard.KeyPressed()) continue;
    std::uint8_t key = ui.keyboard.ReadKey();
    if (key == KeyUp) {
      view.Up(ui.screen, put);
    } else if (key == KeyDown) {
      view.Down(ui.screen, put);
    } else if (key == KeyEsc) {
      ui.windows.RemoveWindow(caseWindow);
      ui.windows.RemoveWindow(comments);
      return;
    }
  }
}

}  // namespace misadose
