#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "text/codepage437.h"
#include "text/fields.h"
#include "topics/layout.h"
#include "topics/record_file.h"
#include "topics/scroll_view.h"
#include "topics/titles.h"
#include "topics/topics.h"

namespace misadose {

namespace {

namespace lay = layout::nonrefs;

static_assert(std::tuple_size_v<Line76> == lay::kLineWidth);
static_assert(lay::kReferences == kNonEnglishReferences);
static_assert(lay::kCitationLines == kCitationLines);

constexpr std::size_t kIntroWidth = std::tuple_size_v<NonEnglishIntro::value_type>;
constexpr std::array<std::string_view, std::tuple_size_v<NonEnglishIntro>> kIntroText = {
    "There are a number of references in the nonenglish litera-",
    "ture about mishaps involving antineoplastic agents.  They",
    "include case reports, reports of trials, and reviews of",
    "clinical practice.  This material is presented to provide",
    "additional information, which may be useful for the manage-",
    "ment of a case, or of interest to the professional who",
    "wishes to investigate this issue further.  Some of the",
    "references include English-language abstracts, and those are",
    "also presented in this section.",
    "",
    "                 Press any key to proceed",
};
static_assert(std::ranges::all_of(kIntroText, [](std::string_view s) { return s.size() <= kIntroWidth; }));

// The prompt row of the list window and the abstract window's rows.
constexpr u16 kListFooterRow = 5;
constexpr u16 kPromptCol = 30;
constexpr std::string_view kPrompt = "Press [Enter] for abstract of reference.";
constexpr std::string_view kNoPrompt = "                                        ";
static_assert(kNoPrompt.size() == kPrompt.size());
constexpr u16 kDownRefCol = 2;
constexpr u16 kUpRefCol = 3;

constexpr std::uint16_t kAbstractViewLines = 7;  // window rows 1 to 7: screen rows 15 to 21
constexpr Rect kAbstractArea{15, 2, 21, 77};
static_assert(kAbstractArea.bottom - kAbstractArea.top + 1 == kAbstractViewLines);
constexpr u16 kAbstractFooterRow = 9;
constexpr u16 kDownMarkCol = 27;
constexpr u16 kUpMarkCol = 51;

constexpr std::string_view kNoMark = " ";

// Reads the 38 records. An abstract longer than a row of AbstractLines is
// cut to its first 50 lines; the next record is still found where the
// file's own count puts it. Exactly the lines kept are allocated and
// counted, so the main loop frees exactly those.
void ReadNonEnglish(Ui& ui, NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                    NonEnglishIntro& intro) {
  RecordFile f;
  if (!f.OpenRecordFile(ui.platform, lay::kFile)) {
    ShowFileNotFound(ui, lay::kFile);
    return;
  }
  ui.status.ShowStatusLine();
  for (std::size_t i = 0; i < intro.size(); ++i) {
    Assign(intro[i], kIntroText[i]);
    PadTo(intro[i], kIntroWidth);
  }
  ui.status.ShowStatusLine();

  std::uint32_t record = 0;
  for (std::uint16_t i = 1; i <= lay::kReferences; ++i) {
    ui.status.ShowStatusLine();
    std::uint16_t stored = 0;
    f.SetFilePos(record + lay::kAbstractCount.offset);
    f.ReadNumber(stored, lay::kAbstractCount.width);
    counts[i] = std::min<std::uint16_t>(stored, kAbstractLinesMax);
    for (std::uint16_t k = 1; k <= lay::kCitationLines; ++k) {
      f.SetFilePos(record + lay::kCitationsAt + lay::kLineStride * (k - 1u));
      ClearField(citations[i][k]);
      f.ReadField(citations[i][k]);
    }
    for (std::uint16_t k = 1; k <= counts[i]; ++k) {
      ui.status.ShowStatusLine();
      Line76* line = ui.heap.Allocate<Line76>();
      abstracts[i][k] = line;
      ClearField(*line);
      f.SetFilePos(record + lay::kAbstractAt + lay::kLineStride * (k - 1u));
      f.ReadField(*line);
    }
    record += lay::RecordLength(stored);
  }
  f.CloseRecordFile();
}

class NonEnglishScreen {
 public:
  NonEnglishScreen(Ui& ui, const NonEnglishCitations& citations, const AbstractLines& abstracts,
                   const AbstractCounts& counts, const NonEnglishIntro& intro)
      : ui_(ui), citations_(citations), abstracts_(abstracts), counts_(counts), intro_(intro) {}

  void Run() {
    ShowIntroduction();
    listWindow_ = ui_.windows.OpenWindow(5, 0, 12, 79, true, EscTitle("Nonenglish references"));
    ui_.screen.PutString("Cursor keys scroll.", kListFooterRow, 5, kAttrNormal);
    ui_.screen.PutString(kPrompt, kListFooterRow, kPromptCol, kAttrNormal);
    refresh_ = true;
    listMode_ = true;
    current_ = 1;
    ShowCitation();

    for (;;) {
      ui_.status.ShowStatusLine();
      if (refresh_) {
        if (listMode_) {
          DrawReferenceMarks();
        } else {
          DrawAbstractMarks();
        }
        refresh_ = false;
      }
      if (!ui_.keyboard.KeyPressed()) continue;
      switch (ui_.keyboard.ReadKey()) {
        case KeyUp:
          if (listMode_) {
            if (current_ > 1) {
              --current_;
              refresh_ = true;
            }
          } else if (view_.Up(ui_.screen, std::bind_front(&NonEnglishScreen::PutAbstractLine, this))) {
            refresh_ = true;
          }
          break;
        case KeyDown:
          if (listMode_) {
            if (current_ < lay::kReferences) {
              ++current_;
              refresh_ = true;
            }
          } else if (view_.Down(ui_.screen, std::bind_front(&NonEnglishScreen::PutAbstractLine, this))) {
            refresh_ = true;
          }
          break;
        case KeyEnter:
          if (listMode_ && AbstractLength() > 0) OpenAbstract();
          break;
        case KeyEsc:
          if (listMode_) {
            ui_.windows.RemoveWindow(listWindow_);
            return;
          }
          // The list window was not covered: nothing to redraw.
          ui_.windows.RemoveWindow(abstractWindow_);
          listMode_ = true;
          break;
        default:
          break;
      }
      if (refresh_ && listMode_) {
        ShowCitation();
        ui_.screen.PutString(AbstractLength() > 0 ? kPrompt : kNoPrompt, kListFooterRow, kPromptCol, kAttrNormal);
      }
    }
  }

 private:
  std::uint16_t AbstractLength() const { return std::min<std::uint16_t>(counts_[current_], kAbstractLinesMax); }
  const Line76& AbstractLine(std::uint16_t k) const { return *abstracts_[current_][k]; }
  void PutAbstractLine(std::uint16_t k, u16 row) { ui_.screen.PutString(AbstractLine(k), row, 1, kAttrNormal); }

  void ShowIntroduction() {
    Window introWindow = ui_.windows.OpenWindow(5, 7, 17, 72, true, "");
    for (std::size_t i = 0; i < intro_.size(); ++i) {
      ui_.screen.PutString(intro_[i], static_cast<u16>(i), 2, kAttrNormal);
    }
    // Any key but NUL (code 0) goes on.
    do {
      ui_.status.ShowStatusLine();
    } while (!ui_.keyboard.KeyPressed() || ui_.keyboard.ReadKey() == 0);
    ui_.windows.RemoveWindow(introWindow);
  }

  void ShowCitation() {
    for (std::uint16_t k = 1; k <= lay::kCitationLines; ++k) {
      ui_.screen.PutString(citations_[current_][k], static_cast<u16>(k - 1), 1, kAttrNormal);
    }
  }

  void DrawReferenceMarks() {
    DrawScrollMarks(ui_, kListFooterRow, kUpRefCol, kDownRefCol, current_ > 1, current_ < lay::kReferences, kNoMark);
  }

  void DrawAbstractMarks() {
    DrawScrollMarks(ui_, kAbstractFooterRow, kUpMarkCol, kDownMarkCol, view_.MoreAbove(), view_.MoreBelow(), kNoMark);
  }

  void OpenAbstract() {
    listMode_ = false;
    abstractWindow_ = ui_.windows.OpenWindow(13, 0, 24, 79, true, "");
    view_ = ScrollView(kAbstractArea, 1, 1, AbstractLength());
    if (AbstractLength() > kAbstractViewLines) {
      ui_.screen.PutString("Cursor keys scroll.", kAbstractFooterRow, 30, kAttrNormal);
      refresh_ = true;
    }
    view_.Fill(std::bind_front(&NonEnglishScreen::PutAbstractLine, this));
  }

  Ui& ui_;
  const NonEnglishCitations& citations_;
  const AbstractLines& abstracts_;
  const AbstractCounts& counts_;
  const NonEnglishIntro& intro_;

  std::uint16_t current_ = 1;  // the reference shown, 1 to 38
  bool listMode_ = true;       // false while an abstract is open
  bool refresh_ = false;       // marks (and in the list, the citation) to redraw
  ScrollView view_;  // the abstract shown
  Window listWindow_, abstractWindow_;
};

}  // namespace

void NonEnglishTopic(Ui& ui, NonEnglishCitations& citations, AbstractLines& abstracts, AbstractCounts& counts,
                     NonEnglishIntro& intro, bool firstCall) {
  if (firstCall) {
    ui.status.ShowStatusLine();
    ReadNonEnglish(ui, citations, abstracts, counts, intro);
  }
  NonEnglishScreen(ui, citations, abstracts, counts, intro).Run();
}

void FreeAbstracts(BlockHeap& heap, AbstractLines& abstracts, AbstractCounts& counts) {
  for (std::size_t i = 1; i <= kNonEnglishReferences; ++i) {
    const std::size_t count = std::min<std::size_t>(counts[i], kAbstractLinesMax);
    for (std::size_t j = 1; j <= count; ++j) {
      heap.Free(abstracts[i][j]);
      abstracts[i][j] = nullptr;
    }
    counts[i] = 0;
  }
}

}  // namespace misadose
