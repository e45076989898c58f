/*
 * Keeps overlapping windows on one screen as a stack, lowest first, with the root at index 0. A
 * window's picture is saved from the screen before another is opened over it, so that the screen
 * itself holds the live text. Closing or removing a window lays the remaining pictures over each
 * other in shadow_ and copies back just the rectangle it leaves. Handles carry an id, since
 * indexes shift as windows are erased or raised.
 */
#include "console/windows.h"

#include <algorithm>
#include <array>

#include "text/codepage437.h"

namespace misadose {

// Text shorter than the width starts at half the spare room, rounded down: 4 characters in 10
// start at index 3, in 9 at index 2. Longer text starts at 0, which also keeps the unsigned
// subtraction from wrapping.
void CenterText(std::string_view src, int width, Chars<80>& dst) {
  ClearField(dst);
  std::size_t len = Length(src);
  src = src.substr(0, len);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t at = len >= w ? 0 : (w - len) / 2;
  Append(std::span<char>(dst).subspan(at), src);
}

std::size_t Windows::Find(Window w) const {
  if (w.id == 0) return kNotFound;  // the root is never handed out
  // Counting one above the index stops the unsigned loop before the root and leaves an empty stack
  // unread.
  for (std::size_t i = stack_.size(); i > 1; --i) {
    if (stack_[i - 1]->id == w.id) return i - 1;
  }
  return kNotFound;
}

std::vector<WindowOutline> Windows::Outlines() const {
  std::vector<WindowOutline> out;
  for (std::size_t i = 1; i < stack_.size(); ++i) {
    const WindowRec& w = *stack_[i];
    // The title is centred by NULs before it.
    std::string_view title(w.title.data(), w.title.size());
    // A title of NULs alone gives npos; the minimum turns that into the full length, leaving an
    // empty view.
    title.remove_prefix(std::min(title.find_first_not_of('\0'), title.size()));
    out.push_back(WindowOutline{w.outer, w.framed, std::string(Text(title))});
  }
  return out;
}

Window Windows::Top() const { return stack_.empty() ? Window{} : Window{stack_.back()->id}; }

Rect Windows::Interior(const WindowRec& w) {
  if (!w.framed) return w.outer;
  return Rect{w.outer.top + 1, w.outer.left + 1, w.outer.bottom - 1, w.outer.right - 1};
}

void Windows::MakeCurrent(const WindowRec& w) { screen_.SetWindow(Interior(w)); }

namespace {
// The cells of row r of a window's saved picture.
template <typename Cells>
auto SavedRow(Cells& buffer, const Rect& outer, int r) {
  const auto width = static_cast<std::size_t>(outer.Width());
  return std::span(buffer.data() + static_cast<std::size_t>(r - outer.top) * width, width);
}
}  // namespace

void Windows::SaveWindow(WindowRec& w) {
  w.cursor = screen_.Cursor();
  for (int r = w.outer.top; r <= w.outer.bottom; ++r) {
    screen_.CopyFromScreen(static_cast<std::size_t>(r * kCols + w.outer.left), SavedRow(w.saveBuffer, w.outer, r));
  }
}

// Saves what shows in the area into the pictures of the windows it belongs to; the root must
// already be in the stack. With one window over columns 10 to 20, area columns 5 to 25 split into
// runs 5-9 (root), 10-20 (window) and 21-25 (root).
void Windows::SaveShowingIn(const Rect& area) {
  for (int r = area.top; r <= area.bottom; ++r) {
    // Which window shows in each cell of the row: the highest one over it.
    std::array<std::uint8_t, kCols> shows{};
    for (std::size_t i = 1; i < stack_.size(); ++i) {
      const Rect& o = stack_[i]->outer;
      // Going upward, a higher window overwrites a lower one's index; cells under no window stay
      // 0, the root.
      if (r >= o.top && r <= o.bottom) std::fill_n(shows.begin() + o.left, o.Width(), static_cast<std::uint8_t>(i));
    }
    // Each run of cells of one window goes into its picture.
    for (int c = area.left; c <= area.right;) {
      const std::uint8_t i = shows[static_cast<std::size_t>(c)];
      int end = c + 1;
      while (end <= area.right && shows[static_cast<std::size_t>(end)] == i) ++end;
      WindowRec& w = *stack_[i];
      screen_.CopyFromScreen(static_cast<std::size_t>(r * kCols + c),
                             SavedRow(w.saveBuffer, w.outer, r).subspan(static_cast<std::size_t>(c - w.outer.left),
                                                                        static_cast<std::size_t>(end - c)));
      c = end;
    }
  }
}

void Windows::RestoreWindow(const WindowRec& w, bool toScreen) {
  for (int r = w.outer.top; r <= w.outer.bottom; ++r) {
    std::span<const Cell> src = SavedRow(w.saveBuffer, w.outer, r);
    std::size_t at = static_cast<std::size_t>(r * kCols + w.outer.left);
    if (toScreen) {
      screen_.CopyToScreen(src, at);
    } else {
      std::copy(src.begin(), src.end(), shadow_.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
}

// Lower pictures go first so that higher ones cover them.
void Windows::ComposeShadow(std::size_t upTo) {
  for (std::size_t i = 0; i <= upTo && i < stack_.size(); ++i) RestoreWindow(*stack_[i], false);
}

void Windows::RepaintFromShadow(const WindowRec& w) {
  for (int r = w.outer.top; r <= w.outer.bottom; ++r) {
    std::size_t at = static_cast<std::size_t>(r * kCols + w.outer.left);
    screen_.CopyToScreen(std::span<const Cell>(shadow_.data() + at, static_cast<std::size_t>(w.outer.Width())), at);
  }
}

void Windows::DrawFrame(const WindowRec& rec) {
  const Rect& w = rec.outer;
  auto cell = [&](int row, int col, std::uint8_t ch) {
    screen_.SetCursor(row, col);
    screen_.WriteCell(ch, screen_.TextAttr());
  };
  constexpr auto kFrame = "╔╗╚╝═║"_cp;
  auto glyph = [&](std::size_t i) { return static_cast<std::uint8_t>(kFrame.bytes[i]); };
  cell(w.top, w.left, glyph(0));
  cell(w.top, w.right, glyph(1));
  cell(w.bottom, w.left, glyph(2));
  cell(w.bottom, w.right, glyph(3));
  for (int c = w.left + 1; c < w.right; ++c) {
    std::size_t i = static_cast<std::size_t>(c - w.left - 1);
    char t = i < rec.title.size() ? rec.title[i] : '\0';
    // NULs, the padding before the title included, come out as the frame's line. In a window from
    // column 10 to 21, a 4-character title starts at index 3, which is column 14.
    cell(w.top, c, t == '\0' ? glyph(4) : static_cast<std::uint8_t>(t));
  }
  for (int c = w.left + 1; c < w.right; ++c) cell(w.bottom, c, glyph(4));
  for (int r = w.top + 1; r < w.bottom; ++r) cell(r, w.left, glyph(5));
  for (int r = w.top + 1; r < w.bottom; ++r) cell(r, w.right, glyph(5));
}

Window Windows::OpenWindow(Rect outer, bool framed, std::string_view title) {
  // Callers keep their windows on the screen; a rectangle that is not is
  // brought onto it rather than writing beyond the screen.
  const int bottom = std::clamp(outer.bottom, 0, kRows - 1);
  const int right = std::clamp(outer.right, 0, kCols - 1);
  // Limiting top and left by the finished bottom and right keeps them in order: rows 30 to 40 both
  // become 24.
  const int top = std::clamp(outer.top, 0, bottom);
  const int left = std::clamp(outer.left, 0, right);
  // A framed window needs two rows and two columns for its frame; with
  // exactly two rows it is a bare frame with no interior.
  if (framed && (bottom == top || right == left)) framed = false;

  if (stack_.empty()) {
    auto root = std::make_unique<WindowRec>();
    root->outer = Rect{};
    root->saveBuffer.resize(kCells);
    stack_.push_back(std::move(root));
  }
  // Both saves must come before the new window is drawn. On the first opening, what stands on the
  // screen becomes the root's picture.
  SaveWindow(*stack_.back());
  SaveShowingIn(Rect{top, left, bottom, right});

  auto w = std::make_unique<WindowRec>();
  w->outer = Rect{top, left, bottom, right};
  w->framed = framed;
  screen_.SetWindow(w->outer);
  if (!title.empty() && title[0] != '\0') CenterText(title, right - left - 1, w->title);
  w->saveBuffer.resize(static_cast<std::size_t>(w->outer.Height() * w->outer.Width()));
  w->id = nextId_++;
  Window handle{w->id};
  stack_.push_back(std::move(w));
  const WindowRec& rec = *stack_.back();
  if (framed) {
    DrawFrame(rec);
    screen_.SetWindow(Interior(rec));
  }
  screen_.WriteChar(0x0C);
  return handle;
}

void Windows::CloseWindow() {
  if (stack_.size() < 2) return;
  // The record is kept past its removal from the stack because the repaint needs its rectangle.
  std::unique_ptr<WindowRec> closing = std::move(stack_.back());
  stack_.pop_back();
  ComposeShadow(stack_.size() - 1);
  RepaintFromShadow(*closing);
  const WindowRec& b = *stack_.back();
  MakeCurrent(b);
  screen_.SetCursor(b.cursor.row, b.cursor.col);
}

void Windows::RemoveWindow(Window w) {
  std::size_t at = Find(w);
  if (at == kNotFound) return;
  if (at == stack_.size() - 1) {
    CloseWindow();
    return;
  }
  std::unique_ptr<WindowRec> gone = std::move(stack_[at]);
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
  // The top window may have changed since its last save; without this one, older text would be
  // painted where it overlaps the removed window.
  SaveWindow(*stack_.back());
  ComposeShadow(stack_.size() - 1);
  RepaintFromShadow(*gone);
}

void Windows::SelectWindow(Window w, bool repaint) {
  std::size_t at = Find(w);
  if (at == kNotFound || at == stack_.size() - 1) return;
  // This must read the screen before the raised window is painted. Without repaint no cells are
  // copied: only the order, the current area and the cursor change.
  if (repaint) SaveWindow(*stack_.back());
  std::unique_ptr<WindowRec> rec = std::move(stack_[at]);
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
  stack_.push_back(std::move(rec));
  const WindowRec& top = *stack_.back();
  MakeCurrent(top);
  if (repaint) RestoreWindow(top, true);
  screen_.SetCursor(top.cursor.row, top.cursor.col);
}

}  // namespace misadose
