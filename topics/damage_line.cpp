/*
 * Composes the damage text and keeps it on the bottom row by taking the place of the Ui's clock
 * face. The constructor saves the row and the current face; Show runs that face, then writes the
 * text; the destructor puts both back. With no damage the text is empty and the face is not
 * replaced. Lines that overlap in life must end in reverse order, or a face already gone is put
 * back.
 */
#include "topics/damage_line.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "text/codepage437.h"

namespace misadose {

namespace {
constexpr int kRow = kRows - 1;
constexpr int kCol = 2;
}  // namespace

std::string DamageLineText(std::span<const DamageNote> damage) {
  if (damage.empty()) return {};
  const DamageNote& first = damage.front();
  std::vector<std::string_view> files;
  // Several notes on one file count once; damage is not empty here, so files.size() - 1 cannot
  // wrap.
  for (const DamageNote& d : damage) {
    if (std::find(files.begin(), files.end(), d.file) == files.end()) files.push_back(d.file);
  }
  const std::size_t others = files.size() - 1;
  const std::string more =
      others == 0 ? "" : others == 1 ? "; 1 more file" : "; " + std::to_string(others) + " more files";
  auto cp437 = [](const std::string& utf8) {
    std::optional<std::string> text = cp437::FromUtf8(utf8);
    return text ? *text : utf8;
  };
  const std::string head = cp437(" " + first.file + " is damaged: " + first.brief);
  const std::string tail = cp437(more + " ");
  const std::string where = first.field.empty() ? std::string() : cp437(" (" + first.field + ")");
  const std::size_t width = static_cast<std::size_t>(kDamageLineWidth);
  // Where in the file only when there is room; what was found cut short
  // when even that is too long.
  if (head.size() + where.size() + tail.size() <= width) return head + where + tail;
  if (head.size() + tail.size() <= width) return head + tail;
  // The 4 is for "... ": with the 15 characters of "; 2 more files " the head keeps 76 - 15 - 4 =
  // 57.
  return head.substr(0, width - tail.size() - 4) + "... " + tail;
}

DamageLine::DamageLine(Ui& ui, std::span<const DamageNote> damage)
    : ui_(ui), clock_(ui.clock), text_(DamageLineText(damage)) {
  ui_.screen.CopyFromScreen(static_cast<std::size_t>(kRow * kCols), before_);
  if (!text_.empty()) ui_.clock = this;
}

DamageLine::~DamageLine() {
  if (text_.empty()) return;
  ui_.clock = clock_;
  ui_.screen.CopyToScreen(before_, static_cast<std::size_t>(kRow * kCols));
}

void DamageLine::Show() {
  if (clock_ != nullptr) clock_->Show();
  std::array<Cell, kCols> line{};
  // The text is at most kDamageLineWidth long, so it fits the kCols cells of line.
  for (std::size_t i = 0; i < text_.size(); ++i) line[i] = Cell{static_cast<std::uint8_t>(text_[i]), kAttrBright};
  ui_.screen.CopyToScreen(std::span<const Cell>(line.data(), text_.size()), static_cast<std::size_t>(kRow * kCols + kCol));
}

}  // namespace misadose
