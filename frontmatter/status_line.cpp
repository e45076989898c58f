/*
 * Turns the console's clock into the date and time texts and centres them on row 0. A StatusLine
 * puts itself in ui.clock when made, so waits can redraw it through Show(), and puts the former
 * face back when destroyed; nested ones must therefore go in reverse order, and the Ui must
 * outlive them. DateText and TimeText refill reading_ through GetClock before taking each part
 * from it.
 */
#include "frontmatter/status_line.h"

#include <array>
#include <charconv>

#include "text/fields.h"

namespace misadose {

namespace {

// Entry 0 is empty so that the month number, 1 to 12, is the index.
constexpr std::array<const char*, 13> kMonths = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                                 "July", "August",  "September", "October", "November", "December"};

// Decimal digits of v right-aligned in `width` columns, blank-padded (wider
// values take the room they need).
template <std::size_t N>
void RightAligned(unsigned v, std::size_t width, Chars<N>& out) {
  ClearField(out);
  std::array<char, 12> digits{};
  // Twelve places hold the largest 32-bit value, which has ten digits, so the conversion cannot
  // run out of room.
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), v);
  (void)ec;
  std::size_t len = static_cast<std::size_t>(end - digits.data());
  if (len < width) PadTo(out, width - len);
  Append(out, std::string_view(digits.data(), len));
}

}  // namespace

StatusLine::StatusLine(Ui& ui) : ui_(ui), previous_(ui.clock) { ui_.clock = this; }

StatusLine::~StatusLine() { ui_.clock = previous_; }

void StatusLine::GetClock(ClockReading& r) {
  ClockTime t = ui_.Now();
  // From 2028 on the sum passes 16 bits and the cast drops the top. A year is worth 512, so only
  // the year is spoilt: January 1, 2028 gives 65569, kept as 33, still month 1 and day 1.
  r.packedDate = static_cast<std::uint16_t>(((t.year - 1900) * 16 + t.month) * 32 + t.day);
  r.minuteOfDay = static_cast<std::uint16_t>(t.hour * 60 + t.minute);
  r.msOfMinute = static_cast<std::uint16_t>((t.second * 100 + t.hundredths) * 10);
  r.year = t.year;
}

void StatusLine::DateText(std::span<char> s) {
  ClearField(s);
  Chars<9> month{};
  Chars<2> day{};
  Chars<12> year{};
  GetClock(reading_);
  unsigned m = (reading_.packedDate / 32u) % 16u;
  if (m >= 1 && m <= 12) Assign(month, kMonths[m]);
  GetClock(reading_);
  RightAligned(reading_.packedDate % 32u, 2, day);
  GetClock(reading_);
  // A year below zero would become a huge unsigned number, so it is shown as 0.
  RightAligned(static_cast<unsigned>(reading_.year < 0 ? 0 : reading_.year), 4, year);
  TrimBoth(month);
  TrimBoth(day);
  TrimBoth(year);
  Append(s, Text(month));
  Append(s, " ");
  Append(s, Text(day));
  Append(s, ", ");
  Append(s, Text(year));
}

void StatusLine::TimeText(std::span<char> s) {
  ClearField(s);
  Chars<4> part{};
  GetClock(reading_);
  RightAligned(reading_.minuteOfDay / 60u, 2, part);
  Append(s, Text(part));
  Append(s, ":");
  GetClock(reading_);
  unsigned minutes = reading_.minuteOfDay % 60u;
  // Width 0 pads nothing; the zero is put in by hand, as RightAligned pads with blanks.
  if (minutes < 10) Append(s, "0");
  RightAligned(minutes, 0, part);
  Append(s, Text(part));
  Append(s, ":");
  GetClock(reading_);
  unsigned seconds = reading_.msOfMinute / 1000u;
  if (seconds < 10) Append(s, "0");
  RightAligned(seconds, 0, part);
  Append(s, Text(part));
}

void StatusLine::ShowStatusLine() {
  Chars<80> line{};
  Chars<18> date{};
  Chars<8> time{};
  DateText(date);
  TrimRight(date);
  std::size_t len = Length(date);
  TimeText(time);
  // 18 is the gap of 10 and the time's 8 columns. "May 1, 1995" has 11: (78 - 11 - 18) / 2 is 24,
  // so the date starts at column 25. The date has at most 18 characters, so the unsigned
  // subtraction stays above zero.
  std::size_t n = (78 - len - 18) / 2;
  PadTo(line, n + 1);
  Append(line, Text(date));
  Append(line, "          ");
  Append(line, Text(time));
  TrimRight(line);
  ui_.screen.PutLine(std::string_view(line.data(), line.size()), 0, kAttrNormal);
}

}  // namespace misadose
