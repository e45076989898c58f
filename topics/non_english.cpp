// Topic 6: the references of the non-English literature, read once per run:
// an introduction page, then one citation at a time with its English
// abstract, where there is one, in a window below, all from the topic's
// shown lines and its page.
#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "console/modal.h"
#include "console/pick_list.h"
#include "console/scroll_view.h"
#include "topics/key_help.h"
#include "topics/titles.h"
#include "topics/topics.h"

namespace misadose {

namespace {

constexpr Rect kIntroWindow{5, 7, 17, 72};
constexpr int kIntroCol = 2;
constexpr Rect kListWindow{5, 0, 12, kCols - 1};
constexpr Rect kAbstractWindow{13, 0, 24, kCols - 1};

// The prompt row of the list window and the abstract window's rows.
constexpr int kListFooterRow = 5;
constexpr int kPromptCol = 30;
constexpr std::string_view kPrompt = "Press [Enter] for abstract of reference.";
constexpr std::string_view kNoPrompt = "                                        ";
static_assert(kNoPrompt.size() == kPrompt.size());
constexpr int kDownRefCol = 2;
constexpr int kUpRefCol = 3;

constexpr int kAbstractViewLines = 7;  // window rows 1 to 7: screen rows 15 to 21
constexpr Rect kAbstractArea{15, 2, 21, 77};
static_assert(kAbstractArea.Height() == kAbstractViewLines);
constexpr int kAbstractFooterRow = 9;
constexpr int kDownMarkCol = 27;
constexpr int kUpMarkCol = 51;

constexpr std::string_view kNoMark = " ";

// One reference shows at a time; PgUp and PgDn move ten.
constexpr int kReferencePage = 10;
// The rows of the citation, which a click opens the abstract from.
constexpr Rect kCitationRows{kListWindow.top + 1, kListWindow.left + 1, kListWindow.top + kCitationLines,
                             kListWindow.right - 1};

class NonEnglishScreen {
 public:
  NonEnglishScreen(Ui& ui, const TopicLines& topic)
      : ui_(ui), topic_(topic), pick_(kNonEnglishReferences, 0, PickList::Ends::kStop, kReferencePage) {}

  Ended Run(std::optional<TopicPlace> at, FindOver* find) {
    // Opened at a line of a citation or an abstract, the introduction is
    // passed over and that reference shows, with the line highlighted.
    // A place of its own, always set, so that no test below reads the
    // storage of an empty optional (which the compiler may read before the
    // test that guards it).
    const TopicPlace place = at.value_or(TopicPlace{});
    const bool atReference = at.has_value() &&
                             (place.in == TopicPlace::In::kCitation || place.in == TopicPlace::In::kAbstract) &&
                             pick_.Select(place.part);
    if (atReference) focus_ = place;
    if (!atReference) ShowIntroduction();
    ScopedWindow listWindow(ui_.windows, kListWindow, true, EscTitle("Nonenglish references"));
    ui_.screen.PutString("Cursor keys scroll.", kListFooterRow, 5, kAttrNormal);
    // The prompt as it stands for the first reference; after a move it
    // follows the reference shown.
    ui_.screen.PutString(kPrompt, kListFooterRow, kPromptCol, kAttrNormal);
    if (atReference && Current() != 0) {
      ui_.screen.PutString(AbstractLength() > 0 ? kPrompt : kNoPrompt, kListFooterRow, kPromptCol, kAttrNormal);
    }
    ShowCitation();
    DrawReferenceMarks();
    if (atReference && place.in == TopicPlace::In::kAbstract && AbstractLength() > 0) OpenAbstract();
    const Ended ended = RunModal(ui_, [&](const Input& in) {
      // The key help is the list's or the abstract's, whichever is in use.
      if (in.IsKey() && IsFunctionKey(in.key, 1)) {
        ShowKeyHelp(ui_, abstract_.IsOpen() ? KeyHelp(help::kAbstract) : KeyHelp(help::kNonEnglishList));
        return Step::kStay;
      }
      return abstract_.IsOpen() ? OnAbstractKey(KeyOf(in, kAbstractWindow))
                                : OnListKey(ClickedRow(in, kCitationRows) ? KeyStroke(keys::kEnter)
                                                                          : KeyOf(in, kListWindow));
    }, KeyHelp{}, find);
    abstract_.Remove();  // open still when Find led elsewhere: it goes before the list
    return ended;
  }

 private:
  int Current() const { return pick_.Selected(); }
  std::span<const ShownLine> Abstract() const { return topic_.Part(TopicPlace::In::kAbstract, Current()); }
  int AbstractLength() const { return static_cast<int>(Abstract().size()); }
  // Whether line k of the citation or the abstract shown is the one the
  // topic opened at.
  bool IsFocus(TopicPlace::In in, int k) const {
    return focus_ && focus_->in == in && focus_->part == Current() && focus_->line == k;
  }
  void PutAbstractLine(int k, int row) {
    ui_.screen.PutString(Abstract()[static_cast<std::size_t>(k)].Shown(), row, 1,
                         IsFocus(TopicPlace::In::kAbstract, k) ? kAttrSelected : kAttrNormal);
  }

  Step OnListKey(KeyStroke key) {
    const int from = Current();
    if (pick_.Move(key)) {
      if (Current() != from) {
        DrawReferenceMarks();
        ShowCitation();
        ui_.screen.PutString(AbstractLength() > 0 ? kPrompt : kNoPrompt, kListFooterRow, kPromptCol, kAttrNormal);
      }
      return Step::kStay;
    }
    switch (key.Code()) {
      case KeyEnter:
        if (AbstractLength() > 0) OpenAbstract();
        return Step::kStay;
      case KeyEsc:
        return Step::kDone;
      default:
        return Step::kStay;
    }
  }

  Step OnAbstractKey(KeyStroke key) {
    const auto put = std::bind_front(&NonEnglishScreen::PutAbstractLine, this);
    if (key.Code() == KeyEsc) {
      // The list window was not covered: nothing to redraw.
      abstract_.Remove();
    } else if (view_.Scroll(ui_.screen, key, put)) {
      DrawAbstractMarks();  // only a list longer than its view moves
    }
    return Step::kStay;
  }

  void ShowIntroduction() {
    ScopedWindow introWindow(ui_.windows, kIntroWindow, true);
    for (std::size_t i = 0; i < topic_.page.size(); ++i) {
      ui_.screen.PutString(topic_.page[i], static_cast<int>(i), kIntroCol, kAttrNormal);
    }
    WaitForAnyKey(ui_, Clock::kShown);
  }

  void ShowCitation() {
    const std::span<const ShownLine> citation = topic_.Part(TopicPlace::In::kCitation, Current());
    for (std::size_t k = 0; k < citation.size(); ++k) {
      ui_.screen.PutString(citation[k].Shown(), static_cast<int>(k), 1,
                           IsFocus(TopicPlace::In::kCitation, static_cast<int>(k)) ? kAttrSelected : kAttrNormal);
    }
  }

  void DrawReferenceMarks() {
    DrawScrollMarks(ui_.screen, kListFooterRow, kUpRefCol, kDownRefCol, !pick_.AtFirst(), !pick_.AtLast(), kNoMark);
  }

  void DrawAbstractMarks() {
    DrawScrollMarks(ui_.screen, kAbstractFooterRow, kUpMarkCol, kDownMarkCol, view_.MoreAbove(), view_.MoreBelow(),
                    kNoMark);
  }

  void OpenAbstract() {
    abstract_ = ScopedWindow(ui_.windows, kAbstractWindow, true);
    view_ = ScrollView(kAbstractArea, 1, 0, AbstractLength() - 1);
    if (focus_ && focus_->in == TopicPlace::In::kAbstract && focus_->part == Current()) view_.StartAt(focus_->line);
    if (AbstractLength() > kAbstractViewLines) {
      ui_.screen.PutString("Cursor keys scroll.", kAbstractFooterRow, 30, kAttrNormal);
      DrawAbstractMarks();
    }
    view_.Fill(std::bind_front(&NonEnglishScreen::PutAbstractLine, this));
  }

  Ui& ui_;
  const TopicLines& topic_;
  PickList pick_;  // the reference shown
  ScrollView view_;  // the abstract shown
  ScopedWindow abstract_;
  std::optional<TopicPlace> focus_;  // the line the topic opened at
};

}  // namespace

Ended NonEnglishTopic(Ui& ui, const TopicLines& topic, std::optional<TopicPlace> at, FindOver* find) {
  return NonEnglishScreen(ui, topic).Run(at, find);
}

}  // namespace misadose
