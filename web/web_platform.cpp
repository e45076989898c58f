// The platform of the browser edition, and its entry point: the program
// runs as it does in a terminal, but shows its cells in the page's DOM and
// takes its keys, clicks and taps from the page (web/page.js). The one
// blocking loop of the program waits where this platform awaits the page
// (ASYNCIFY): the page stays responsive while the program waits.
//
// The page owns the input queue and the clock; this side pulls from them.
// With the page's test clock (?test in the address) time moves only when
// the program sleeps, as on the headless platform, so that a key script
// gives the same cells here as there.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/program.h"
#include "console/damage.h"
#include "console/display.h"
#include "console/input_source.h"
#include "records/data_files.h"
#include "report/report.h"
#include "text/codepage437.h"
#include "web/screen_reading.h"

// --- The page's side (Module.page, set by web/page.js for each run) ---

// The 256 glyphs of the code page, from the program's own table.
EM_JS(void, PageGlyphs, (const char32_t* table), { Module.page.glyphs(HEAPU32.subarray(table >> 2, (table >> 2) + 256)); });
// Shows the rows of `rows` (bit r: row r changed) from the 25x80 cells,
// two bytes each (character, attribute).
EM_JS(void, PagePresent, (const void* cells, int rows), { Module.page.present(HEAPU8.subarray(cells, cells + 4000), rows); });
EM_JS(void, PageSay, (const char* text), { Module.page.say(UTF8ToString(text)); });
// The top window as text, for the page's reading view: fields apart by
// U+001F, the head (title, incident, menu, hint) and each line (row,
// column, highlighted, text) apart by U+001E.
EM_JS(void, PageReading, (const char* text), { Module.page.reading(UTF8ToString(text)); });
EM_JS(void, PageIncident, (int incident), { Module.page.incident(incident); });
EM_JS(void, PageBell, (), { Module.page.bell(); });
EM_JS(void, PageEnded, (int code), { Module.page.ended(code); });
// The input waiting: 0 none; 1 a keystroke (into[0] character, into[1]
// scan code); 2 the mouse (into[0] action, into[1] row, into[2] column).
EM_JS(int, PageInputWaiting, (), { return Module.page.inputWaiting(); });
EM_JS(int, PageTakeInput, (int* into), {
  const input = Module.page.takeInput();
  if (!input) return 0;
  HEAP32[(into >> 2) + 0] = input.a;
  HEAP32[(into >> 2) + 1] = input.b;
  HEAP32[(into >> 2) + 2] = input.c;
  return input.kind;
});
// Resolves when input arrives or after `ms` milliseconds.
EM_ASYNC_JS(void, PageWait, (int ms), { await Module.page.wait(ms); });
EM_ASYNC_JS(void, PageSleep, (int ms), { await Module.page.sleep(ms); });
// The local time: year, month, day, hour, minute, second, hundredths.
EM_JS(void, PageNow, (int* into), {
  const t = Module.page.now();
  for (let i = 0; i < 7; ++i) HEAP32[(into >> 2) + i] = t[i];
});
// The data set of this run (the page's own, or one the user opened): the
// number of files; each by name and bytes.
EM_JS(int, PageFileCount, (), { return Module.page.files.length; });
EM_JS(int, PageFileSize, (int i), { return Module.page.files[i].bytes.length; });
EM_JS(void, PageFileName, (int i, char* into, int size), { stringToUTF8(Module.page.files[i].name, into, size); });
EM_JS(void, PageFileBytes, (int i, char* into), { HEAPU8.set(Module.page.files[i].bytes, into); });

namespace misadose {
namespace {
// The text the screen's code page gives holds no control characters, so
// they can stand between the fields.
std::string ReadingText(const Reading& reading) {
  const char field = '\x1f', record = '\x1e';
  std::string out = reading.title + field + reading.incident + field + (reading.menu ? "1" : "0") + field +
                    reading.hint;
  for (const ReadingLine& line : reading.lines) {
    out += record + std::to_string(line.row) + field + std::to_string(line.col) + field +
           (line.highlighted ? "1" : "0") + field + line.text;
  }
  return out;
}


// The page as the program's display and input source.
class WebPlatform final : public Display, public InputSource {
 public:
  // --- Display ---

  // Shows the rows that changed since the last showing, and tells the page
  // what a screen reader should hear and which incident is on screen.
  void Present() override {
    const ScreenCells& cells = Cells();
    const ScreenCells before = damage_.Shown();
    const bool known = damage_.Known();
    int rows = 0;
    ++presents_;
    damage_.Take(cells, [&](int i, Cell) {
      rows |= 1 << (i / kCols);
      ages_[static_cast<std::size_t>(i)] = presents_;
    });
    if (rows == 0) return;
    PagePresent(cells.data(), rows);
    if (known) {
      const std::string said = Announcement(before, cells);
      if (!said.empty()) PageSay(said.c_str());
    }
    PageReading(ReadingText(TopWindow(cells, &ages_)).c_str());
    const int incident = IncidentOnScreen(cells);
    if (incident != incident_) {
      incident_ = incident;
      PageIncident(incident);
    }
  }

  // --- InputSource ---

  bool InputQueued() const override { return PageInputWaiting() != 0; }

  // With nothing waiting, waits until input arrives or the clock reaches
  // its next second, as the terminal side does.
  bool KeyWaiting() override {
    if (PageInputWaiting() != 0) return true;
    PageWait(MsToNextSecond());
    return PageInputWaiting() != 0;
  }

  Input TakeInput() override {
    for (;;) {
      while (PageInputWaiting() == 0) PageWait(MsToNextSecond());
      int v[3] = {};
      switch (PageTakeInput(v)) {
        case 1:
          return KeyStroke{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1])};
        case 2:
          if (v[0] >= 0 && v[0] <= 2 && v[1] >= 0 && v[1] < kRows && v[2] >= 0 && v[2] < kCols) {
            return MouseEvent{static_cast<MouseEvent::Action>(v[0]), v[1], v[2]};
          }
          break;
        default:
          break;
      }
    }
  }

  ClockTime Now() override {
    int t[7] = {};
    PageNow(t);
    return ClockTime{t[0], t[1], t[2], t[3], t[4], t[5], t[6]};
  }

  void Sleep(std::uint32_t ms) override { PageSleep(static_cast<int>(ms)); }
  void Bell() override { PageBell(); }
  // There is no break in a page (the default): Ctrl-C copies, as it does
  // everywhere in a browser.

 private:
  int MsToNextSecond() {
    const ClockTime t = Now();
    return 1000 - t.hundredths * 10 + 2;
  }

  ScreenDamage damage_;
  CellAges ages_{};  // the showing each cell last changed in
  std::uint32_t presents_ = 0;
  int incident_ = 0;
};

static_assert(sizeof(Cell) == 2, "the page reads the cells as two bytes each");


// The data set of this run.
MemoryFiles* gFiles = nullptr;

void LoadDataSet(MemoryFiles& files) {
  const int count = PageFileCount();
  for (int i = 0; i < count; ++i) {
    char name[64] = {};
    PageFileName(i, name, sizeof name);
    std::string bytes(static_cast<std::size_t>(PageFileSize(i)), '\0');
    PageFileBytes(i, bytes.data());
    files.Put(name, std::move(bytes));
  }
}

}  // namespace
}  // namespace misadose

// The web page of one incident's report, for the page's print button: made
// by the program's own report code from this run's data set. The text
// stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* misadose_report(int incident) {
  static std::string page;
  page.clear();
  if (misadose::gFiles == nullptr) return "";
  misadose::ReportChoice choice;
  choice.incidents.push_back(incident);
  misadose::WriteReport(*misadose::gFiles, choice, misadose::ReportFormat::kHtml, page);
  return page.c_str();
}

int main() {
  PageGlyphs(misadose::cp437::kToUnicode.data());
  // On the heap: the print button reads it between the program's waits.
  static misadose::MemoryFiles& files = *new misadose::MemoryFiles;
  misadose::LoadDataSet(files);
  misadose::gFiles = &files;
  misadose::WebPlatform platform;
  const int code = misadose::RunInteractive(platform, platform, files);
  platform.Present();
  misadose::gFiles = nullptr;
  PageEnded(code);
  return code;
}
