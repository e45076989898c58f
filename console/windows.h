// A stack of overlapping windows over the screen, each optionally framed
// with a double line and a title centred in its top edge.
//
// A window does not save what lies under it when it opens; each window
// keeps its own cells instead, saved when a window opens on top of it (and
// at the other moments listed below). A window that opens also has every
// window take from the screen the cells of it that show where the new one
// will stand, so that what it uncovers when it goes is what was drawn there
// last, even into a window that was not the top one then. When a window
// goes, the picture of the remaining windows is composed off-screen from
// their saved cells, bottom first, and only the rectangle of the window
// that went is repainted. The stack is the one owner of the current window
// (the screen's, always the top one's interior) and of each covered
// window's cursor, which comes back when that window is the top again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "text/fields.h"

namespace misadose {

// Handle of an open window. A handle whose window has closed is simply not
// found any more: operations on it do nothing.
struct Window {
  std::uint32_t id = 0;
  friend bool operator==(const Window&, const Window&) = default;
};

// An open window as a test or the soak sees it from outside.
struct WindowOutline {
  Rect outer;
  bool framed = false;
  std::string title;  // the text centred in the top edge, without the padding
  friend bool operator==(const WindowOutline&, const WindowOutline&) = default;
};

class Windows {
 public:
  explicit Windows(Screen& screen) : screen_(screen) {}

  // Opens a window over the outer rectangle (absolute, inclusive), makes
  // it current, blanks its interior and puts the cursor in its top-left
  // interior cell. The title (up to its first NUL) is centred in the top
  // edge of a framed window.
  Window OpenWindow(Rect outer, bool framed, std::string_view title = {});
  template <std::size_t N>
  Window OpenWindow(Rect outer, bool framed, const std::array<char, N>& title) {
    return OpenWindow(outer, framed, std::string_view(title.data(), N));
  }
  // Closes the top window; does nothing with only the root left.
  void CloseWindow();
  // Closes w wherever it lies in the stack.
  void RemoveWindow(Window w);
  // Brings w to the top and makes it current; with repaint, the old top is
  // saved first and w is redrawn from its saved cells.
  void SelectWindow(Window w, bool repaint);

  // The open windows, the root not counted.
  int windowDepth() const { return stack_.empty() ? 0 : static_cast<int>(stack_.size()) - 1; }
  // Handle of the top window (the root has none: id 0).
  Window Top() const;
  bool IsOpen(Window w) const { return Find(w) != kNotFound; }
  // The open windows, bottom first; the root is not one of them.
  std::vector<WindowOutline> Outlines() const;

 private:
  struct WindowRec {
    Rect outer{};
    Position cursor{};
    bool framed = false;
    Chars<80> title{};
    std::vector<Cell> saveBuffer;
    std::uint32_t id = 0;
  };
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

  std::size_t Find(Window w) const;
  static Rect Interior(const WindowRec& w);
  void MakeCurrent(const WindowRec& w);
  // The top window's cells and cursor.
  void SaveWindow(WindowRec& w);
  // Every window takes the cells of it that show in `area`.
  void SaveShowingIn(const Rect& area);
  void RestoreWindow(const WindowRec& w, bool toScreen);
  void ComposeShadow(std::size_t upTo);
  void RepaintFromShadow(const WindowRec& w);
  void DrawFrame(const WindowRec& w);

  Screen& screen_;
  // Bottom to top; element 0 is the root window once the first window opens.
  std::vector<std::unique_ptr<WindowRec>> stack_;
  std::uint32_t nextId_ = 1;
  ScreenCells shadow_{};
};

// dst := NULs, then src (up to its first NUL) centred over `width`
// characters, or copied unchanged (cut at 80) when it is at least that long.
void CenterText(std::string_view src, int width, Chars<80>& dst);

// A window that a screen opens and that goes when the screen does: removed
// from the stack (wherever it lies then) when the handle goes out of scope
// or is reset.
class ScopedWindow {
 public:
  ScopedWindow() = default;
  ScopedWindow(Windows& windows, Rect outer, bool framed, std::string_view title = {})
      : windows_(&windows), window_(windows.OpenWindow(outer, framed, title)) {}
  template <std::size_t N>
  ScopedWindow(Windows& windows, Rect outer, bool framed, const std::array<char, N>& title)
      : ScopedWindow(windows, outer, framed, std::string_view(title.data(), N)) {}
  ~ScopedWindow() { Remove(); }
  ScopedWindow(ScopedWindow&& other) noexcept : windows_(other.windows_), window_(other.window_) {
    other.windows_ = nullptr;
  }
  ScopedWindow& operator=(ScopedWindow&& other) noexcept {
    if (this != &other) {
      Remove();
      windows_ = other.windows_;
      window_ = other.window_;
      other.windows_ = nullptr;
    }
    return *this;
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  // Removes the window now (nothing when it is gone already).
  void Remove() {
    if (windows_ != nullptr) windows_->RemoveWindow(window_);
    windows_ = nullptr;
  }
  bool IsOpen() const { return windows_ != nullptr && windows_->IsOpen(window_); }
  Window handle() const { return window_; }

 private:
  Windows* windows_ = nullptr;
  Window window_{};
};

}  // namespace misadose
