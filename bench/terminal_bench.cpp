// The program on a terminal, measured from outside through a pseudo-terminal
// and libvterm, on the sample data set:
//   updates  bytes sent for one change of the screen, beside the least the
//            changed cells need (bench/screen_cost.h has the cost model)
//   latency  a key written to the pty until the last byte of the answer
//   idle     CPU, wakeups and bytes while each kind of screen waits
//   memory   peak resident memory, and where the resident pages are
//   start    the first complete picture after start, and ESC to exit
//
//   terminal_bench [--section NAME]... [--program PATH] [--data DIR]
//                  [--seconds N] [--keys N] [--runs N] [--verbose]
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/screen_cost.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

// Settings filled by main and passed to every section by const reference. The three counts are at
// least 1, because main raises smaller values; Memory and Start rely on that when they take the
// minimum or the front of their results.
struct Options {
  std::string program = MisadoseBinary();
  std::string data = MISADOSE_SAMPLE_DATA;
  std::set<std::string> sections;
  int seconds = 5;  // per waiting screen
  int keys = 200;
  int runs = 20;
  bool verbose = false;
  // No --section on the command line leaves the set empty, and an empty set means every section
  // runs.
  bool Wants(const std::string& s) const { return sections.empty() || sections.contains(s); }
};

// Put in front of each section's "reproduce" line, so the printed command can be run as it stands.
const char* const kSelf = "build/bench/terminal_bench";

// --- Output ---

std::string Fixed(double v, int digits, const char* unit = "") {
  // snprintf cuts off whatever does not fit in 64 bytes, so the unit has to stay a short suffix.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f%s", digits, v, unit);
  return buf;
}

const char* Verdict(bool ok) { return ok ? "ok" : "MISSED"; }

void Section(const char* title, const std::string& command) {
  std::printf("\n%s\n  reproduce: %s\n", title, command.c_str());
}

// Header and Row use the same column widths (48, 18 and 22 characters), so a width changed in one
// must be changed in the other.
void Header(const char* a, const char* b, const char* c, const char* d) {
  std::printf("  %-48s %-18s %-22s %s\n", a, b, c, d);
}
void Row(const std::string& what, const std::string& figure, const std::string& goal = "", const char* verdict = "") {
  std::printf("  %-48s %-18s %-22s %s\n", what.c_str(), figure.c_str(), goal.c_str(), verdict);
}

// Makes raw terminal output printable for --verbose. ESC, CR and LF get short names and other
// control bytes become hex, so 0x07 shows as \x07. Bytes from 0x80 up pass unchanged, which keeps
// UTF-8 characters readable.
std::string Visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // The cast matters where char is signed: without it the bytes of a UTF-8 character would be
    // negative, fall below 0x20 and be printed as hex.
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "\\e";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b == '\n') {
      out += "\\n";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// A file that cannot be opened yields an empty string. Sample depends on this when a process is
// gone or schedstat does not exist.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Machine() {
  std::string model = "unknown CPU";
  std::ifstream cpu("/proc/cpuinfo");
  for (std::string line; std::getline(cpu, line);) {
    if (line.starts_with("model name")) {
      // Skips the colon and the blank after it. The first processor's entry is enough, so the loop
      // stops there.
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  struct utsname u {};
  ::uname(&u);
  return model + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs online, " + u.sysname + " " +
         u.release + " " + u.machine;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the mean of the
// middle two, so 1, 2, 3, 4 gives 2.5; an empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --- The process, from /proc ---

struct ProcessSample {
  // Stays false until stat and the fields after it have been read; users of a pair of samples must
  // check both before subtracting them.
  bool ok = false;
  long long cpuTicks = 0;   // utime + stime
  long long cpuNs = -1;     // time on a CPU, from schedstat (-1: not there)
  long long voluntary = 0;  // context switches: the program waited
  long long involuntary = 0;
  long long peakRssKb = 0;  // VmHWM
  long long rssKb = 0;
  Clock::time_point at{};
};

// Expects `status` to begin with a newline, so that its first line can be found too. The newline
// in the search also keeps "voluntary_ctxt_switches" from matching inside
// "nonvoluntary_ctxt_switches". A missing field reads as 0.
long long StatusField(const std::string& status, const std::string& name) {
  std::size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) return 0;
  // The 2 covers the newline and the colon; atoll then skips the blanks before the number and
  // stops at the " kB" behind it.
  return std::atoll(status.c_str() + at + name.size() + 2);
}

ProcessSample Sample(pid_t pid) {
  ProcessSample s;
  // The time is taken before the files are read. Both samples of a pair do it the same way, so the
  // cost of reading shifts both ends of the span alike.
  s.at = Clock::now();
  const std::string base = "/proc/" + std::to_string(pid) + "/";
  std::string stat = ReadWhole(base + "stat");
  // The second field of stat is the command name in parentheses, which may itself hold blanks or
  // parentheses. Only the last ')' surely ends it, so the splitting starts behind that.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return s;
  std::istringstream fields(stat.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 13) return s;
  // f[0] is field 3 of stat, the process state, so field n stands at f[n - 3]: 14 at f[11] and 15
  // at f[12].
  s.cpuTicks = std::atoll(f[11].c_str()) + std::atoll(f[12].c_str());  // fields 14 and 15
  std::string sched = ReadWhole(base + "schedstat");
  // The first number of schedstat is the time spent on a CPU in nanoseconds; atoll stops at the
  // blank after it. If the file is absent, cpuNs keeps its -1.
  if (!sched.empty()) s.cpuNs = std::atoll(sched.c_str());
  std::string status = "\n" + ReadWhole(base + "status");
  s.voluntary = StatusField(status, "voluntary_ctxt_switches");
  s.involuntary = StatusField(status, "nonvoluntary_ctxt_switches");
  s.peakRssKb = StatusField(status, "VmHWM");
  s.rssKb = StatusField(status, "VmRSS");
  s.ok = true;
  return s;
}

// --- Driving the program ---

// Milliseconds into the current second of the wall clock, by which the
// program's clock line ticks.
int MsIntoSecond() {
  struct timespec ts {};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int>(ts.tv_nsec / 1'000'000);
}

// The clock line changes just after each second: keys whose answers are
// measured go out well clear of that.
void AvoidClockTick(PtyTerminal& t) {
  // From 40 to 700 ms into the second the key may go at once. At 850 ms the wait is 190 ms, which
  // ends 40 ms into the next second; at 15 ms it is 25 ms. So a key sent at the latest allowed
  // moment still has about 300 ms before the next tick.
  int ms = MsIntoSecond();
  if (ms > 700) {
    t.PumpFor(milliseconds(1000 - ms + 40));
  } else if (ms < 40) {
    t.PumpFor(milliseconds(40 - ms));
  }
  // Lets output still under way, such as the clock line just redrawn, come to an end, so it is not
  // counted as part of the next answer.
  t.WaitQuiet(milliseconds(5), milliseconds(200));
}

// Checks the first and the sixth item as well as the line above them, so a menu that is only
// partly drawn does not count as shown.
bool InTopicMenu(const PtyTerminal& t) {
  return t.Text(11, 22, 20) == "Case characteristics" && t.Text(16, 22, 21) == "Nonenglish references" &&
         t.Row(10).find("ESC returns") != std::string::npos;
}
bool InReferences(const PtyTerminal& t) {
  // The title alone could match before the rest of the window has arrived; the hint on row 23 is
  // required as well.
  return t.Row(5).find("References") != std::string::npos && t.Text(23, 31, 19) == "Cursor keys scroll.";
}
bool InCases(const PtyTerminal& t) { return t.Row(5).find("Case characteristics") != std::string::npos; }
bool InNonEnglishIntro(const PtyTerminal& t) {
  return t.ScreenText().find("Press any key to proceed") != std::string::npos;
}
bool InNonEnglishList(const PtyTerminal& t) { return t.Row(5).find("Nonenglish references") != std::string::npos; }
bool ShowsNotice(const PtyTerminal& t) { return t.Row(11).find("File not found:") != std::string::npos; }

// One change of the screen in answer to one key.
struct Answer {
  // False when no byte came within the time allowed; the other fields then keep their defaults and
  // mean nothing.
  bool ok = false;
  std::uint64_t bytes = 0;
  UpdateCost least;
  double ms = 0;  // the key written to the last byte of the answer
  std::string raw;
  bool clockMoved = false;  // the clock line changed meanwhile
};

// Sends a key and takes its answer: everything written until the output
// has been quiet for `quiet`.
Answer Press(PtyTerminal& t, Key key, milliseconds quiet = milliseconds(30)) {
  AvoidClockTick(t);
  Answer a;
  const EmulatedScreen before = Snapshot(t);
  const std::uint64_t bytesBefore = t.BytesWritten();
  const std::size_t rawBefore = t.RawOutput().size();
  // Done before the clock is read, so any time it takes is not charged to the answer.
  t.SpaceAfterEsc();
  const Clock::time_point sent = Clock::now();
  t.Send(key);
  // Waits for the first byte separately: the output is already quiet before the program reacts, so
  // WaitQuiet alone could return before the answer began.
  if (!t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() > bytesBefore; }, milliseconds(3000))) return a;
  t.WaitQuiet(quiet, milliseconds(5000));
  const EmulatedScreen after = Snapshot(t);
  a.ok = true;
  a.bytes = t.BytesWritten() - bytesBefore;
  // Measured to the arrival of the last output, not to the end of the quiet wait. An answer
  // finished after 0.4 ms counts as 0.4 ms although the wait goes on for another 30.
  a.ms = Ms(t.LastOutputAt() - sent);
  a.raw = t.RawOutput().substr(rawBefore);
  a.least = CheapestUpdate(before, after, t.cols());
  std::vector<int> rows = ChangedRows(before, after, t.cols());
  // ChangedRows lists rows from the top down, so row 0, the clock line, can only be the first
  // entry.
  a.clockMoved = !rows.empty() && rows.front() == 0;
  return a;
}

// Sends keys that are not measured and waits for their answers.
bool Go(PtyTerminal& t, Key key, int times = 1) {
  for (int i = 0; i < times; ++i) {
    const std::uint64_t before = t.BytesWritten();
    t.Send(key);
    if (!t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() > before; }, milliseconds(3000))) return false;
    t.WaitQuiet(milliseconds(30), milliseconds(5000));
  }
  return true;
}

// The program runs in the data folder and gets no arguments. A relative program path would be
// looked up from there, which is why main makes it absolute.
PtyOptions In(const Options& o, const std::string& dir) {
  PtyOptions p;
  p.program = o.program;
  p.workDir = dir;
  return p;
}

bool ReachMainMenu(PtyTerminal& t) {
  if (!PassFrontMatter(t) || !t.WaitFor(ShowsStatusLine, milliseconds(3000))) {
    std::fprintf(stderr, "the main screen did not appear:\n%s", t.Dump().c_str());
    return false;
  }
  t.WaitQuiet(milliseconds(50), milliseconds(2000));
  return true;
}

// Always returns false, so a caller can print the screen and give up in a single return statement.
bool Fail(const PtyTerminal& t, const char* what) {
  std::fprintf(stderr, "%s:\n%s", what, t.Dump().c_str());
  return false;
}

// From the main menu's first line (methotrexate) to the topic menu of its
// first incident.
bool ReachTopicMenu(PtyTerminal& t) {
  // Needs the highlight on the main menu's first line. Afterwards the highlight is on the first
  // topic, and the callers count their Down keys from there.
  if (!Go(t, Key::Enter) || !Go(t, Key::Enter) || !t.WaitFor(InTopicMenu, milliseconds(2000))) {
    return Fail(t, "the topic menu did not appear");
  }
  return true;
}

// A change that needs no bytes has no ratio and shows "-". Otherwise 77 bytes sent against a least
// of 70 shows as 1.10x.
std::string Ratio(std::uint64_t bytes, int least) {
  return least > 0 ? Fixed(static_cast<double>(bytes) / least, 2, "x") : "-";
}

void ShowAnswer(const Options& o, const char* what, const Answer& a) {
  if (!o.verbose) return;
  std::printf("    %s: %d cells changed in %d runs; least = %d text + %d moves + %d renditions\n", what,
              a.least.changedCells, a.least.runs, a.least.textBytes, a.least.moveBytes, a.least.renditionBytes);
  std::printf("    sent: \"%s\"\n", Visible(a.raw).c_str());
}

// --- updates ---

struct UpdateRow {
  std::string what;
  Answer answer;
};

// Returns false only when the program does not answer or a screen does not appear. A missed goal
// is printed in its row but does not change the result.
bool Updates(const Options& o) {
  Section("Bytes to the terminal for one change, beside the least its changed cells need",
          std::string(kSelf) + " --section updates [--verbose]");
  PtyTerminal t(In(o, o.data));
  if (!ReachMainMenu(t)) return false;
  std::vector<UpdateRow> rows;

  // (a) Every highlight move down the 11-item main menu, round to the start.
  std::uint64_t menuBytes = 0;
  int menuLeast = 0;
  double worstMenu = 0;
  Answer first;
  for (int i = 0; i < 11; ++i) {
    Answer a = Press(t, Key::Down);
    if (!a.ok) return Fail(t, "no answer to a highlight move");
    if (i == 0) first = a;
    menuBytes += a.bytes;
    menuLeast += a.least.Total();
    // The lower bound of 1 keeps the division defined if an answer changed no cell.
    worstMenu = std::max(worstMenu, static_cast<double>(a.bytes) / std::max(1, a.least.Total()));
  }
  rows.push_back({"main menu: one highlight move (line 1 to 2)", first});

  // (b) The reference list, one line at a time.
  if (!ReachTopicMenu(t)) return false;
  // Four Down keys lead from the first topic to the fifth, the references.
  if (!Go(t, Key::Down, 4) || !Go(t, Key::Enter) || !t.WaitFor(InReferences, milliseconds(3000))) {
    return Fail(t, "the reference list did not appear");
  }
  // The first scroll also brings up a mark on the screen, so it gets a row of its own and the
  // second one stands for an ordinary line.
  Answer scrollFirst = Press(t, Key::Down);
  Answer scroll = Press(t, Key::Down);
  Answer scrollUp = Press(t, Key::Up);
  rows.push_back({"references: first line scrolled (mark shown)", scrollFirst});
  rows.push_back({"references: one line scrolled down", scroll});
  rows.push_back({"references: one line scrolled up", scrollUp});
  // With 60 ms of quiet instead of 30, a window redraw that arrives in pieces is still taken as
  // one answer. Measured here, where the window closes, but listed after topic 1's rows.
  Answer closeRefs = Press(t, Key::Esc, milliseconds(60));
  if (!t.WaitFor(InTopicMenu, milliseconds(2000))) return Fail(t, "ESC did not return to the topic menu");

  // (c) Topic 1 opened from the topic menu and closed with ESC.
  if (!Go(t, Key::Up, 4)) return false;
  Answer open = Press(t, Key::Enter, milliseconds(60));
  if (!t.WaitFor(InCases, milliseconds(2000))) return Fail(t, "topic 1 did not open");
  Answer close = Press(t, Key::Esc, milliseconds(60));
  if (!t.WaitFor(InTopicMenu, milliseconds(2000))) return Fail(t, "ESC did not return to the topic menu");
  Answer topicMove = Press(t, Key::Down);
  rows.push_back({"topic 1 window opened (Enter in topic menu)", open});
  rows.push_back({"topic 1 window closed (ESC)", close});
  rows.push_back({"references window closed (ESC)", closeRefs});
  rows.push_back({"topic menu: one highlight move", topicMove});

  Header("change", "bytes sent", "least (text+mv+attr)", "sent/least  (goal <= 1.1x)");
  for (const UpdateRow& r : rows) {
    const Answer& a = r.answer;
    const int least = a.least.Total();
    // With a least of 70 bytes, 76 bytes pass and 78 miss. The comparison is made on the real
    // quotient's terms, not on the rounded ratio that is printed.
    const bool ok = a.ok && static_cast<double>(a.bytes) <= 1.1 * least;
    char parts[64];
    std::snprintf(parts, sizeof parts, "%d (%d+%d+%d)", least, a.least.textBytes, a.least.moveBytes,
                  a.least.renditionBytes);
    // A clock tick changes cells of row 0, which count in the bytes sent and in the least alike.
    // The row is therefore kept and only marked.
    std::string verdict = Ratio(a.bytes, least) + "  " + Verdict(ok) + (a.clockMoved ? "  (clock ticked too)" : "");
    Row(r.what, a.ok ? std::to_string(a.bytes) : "no answer", parts, verdict.c_str());
  }
  // The joined string is a temporary that lives until the call ends, which is long enough because
  // Row prints it at once.
  Row("main menu: all 11 moves round the menu", std::to_string(menuBytes), std::to_string(menuLeast),
      (Ratio(menuBytes, menuLeast) + ", worst " + Fixed(worstMenu, 2, "x")).c_str());
  std::printf("  reference: known terminal dialog programs send 70 bytes (1.0x) and 149 bytes (2.1x) for one\n"
              "  highlight move in an 11-item menu\n");
  if (o.verbose) {
    for (const UpdateRow& r : rows) ShowAnswer(o, r.what.c_str(), r.answer);
  }
  t.Send(Key::Esc);
  return true;
}

// --- latency ---

struct Latencies {
  // Holds answered keys only; the unanswered ones are counted in `lost` and do not enter the
  // median or the worst.
  std::vector<double> ms;
  int lost = 0;
};

// Alternating Down and Up, each answer awaited before the next key.
Latencies KeyAnswers(PtyTerminal& t, int keys, milliseconds quiet) {
  // Each Up undoes the Down before it, so with the default 200 keys the highlight or the list ends
  // where it began. No snapshots are taken here, unlike in Press, since only the time is wanted.
  Latencies l;
  for (int i = 0; i < keys; ++i) {
    AvoidClockTick(t);
    const std::uint64_t before = t.BytesWritten();
    t.SpaceAfterEsc();
    const Clock::time_point sent = Clock::now();
    t.Send(i % 2 == 0 ? Key::Down : Key::Up);
    if (!t.WaitFor([&](const PtyTerminal& s) { return s.BytesWritten() > before; }, milliseconds(2000))) {
      ++l.lost;
      continue;
    }
    t.WaitQuiet(quiet, milliseconds(2000));
    l.ms.push_back(Ms(t.LastOutputAt() - sent));
  }
  return l;
}

void LatencyRow(const std::string& what, const Latencies& l, bool judged) {
  if (l.ms.empty()) {
    Row(what, "no answers");
    return;
  }
  const double median = Median(l.ms);
  const double worst = *std::max_element(l.ms.begin(), l.ms.end());
  // The goal applies to the median alone. The worst answer is shown but not judged, and a row with
  // `judged` false shows neither goal nor verdict.
  Row(what, Fixed(median, 3, " ms") + " / " + Fixed(worst, 2, " ms"), judged ? "median <= 0.5 ms" : "",
      judged ? Verdict(median <= 0.5) : "");
  if (l.lost > 0) Row("  keys without an answer", std::to_string(l.lost));
}

bool Latency(const Options& o) {
  Section("A key written to the pty until the last byte of the screen's answer (median / worst)",
          std::string(kSelf) + " --section latency [--keys N]");
  // Ends the wait after each key sooner than Press does, which matters over hundreds of keys. It
  // adds nothing to the times, since these stop at the last output.
  const milliseconds quiet(10);
  PtyTerminal t(In(o, o.data));
  if (!ReachMainMenu(t)) return false;
  Latencies menu = KeyAnswers(t, o.keys, quiet);
  if (!ReachTopicMenu(t)) return false;
  if (!Go(t, Key::Down, 4) || !Go(t, Key::Enter) || !t.WaitFor(InReferences, milliseconds(3000))) {
    return Fail(t, "the reference list did not appear");
  }
  Go(t, Key::Down);  // away from the top, so that Up scrolls too
  Latencies scroll = KeyAnswers(t, o.keys, quiet);
  t.Send(Key::Esc);

  // The floor of the harness: the same keys echoed by cat in raw mode.
  PtyOptions c;
  c.program = "/bin/sh";
  // Raw mode hands each byte to cat at once instead of after a whole line, and -echo stops the
  // terminal driver from answering itself, so what comes back is cat's own output. exec leaves no
  // shell in between.
  c.args = {"-c", "stty raw -echo && exec cat"};
  PtyTerminal cat(c);
  // Gives the shell time to run stty; a key sent earlier would be echoed by the driver and held
  // back until a line end.
  cat.PumpFor(milliseconds(300));
  Latencies echo = KeyAnswers(cat, o.keys, quiet);

  Header("keys", "median / worst", "goal", "");
  LatencyRow(std::to_string(o.keys) + " keys, Down/Up in the main menu", menu, true);
  LatencyRow(std::to_string(o.keys) + " keys, Down/Up scrolling the references", scroll, true);
  LatencyRow(std::to_string(o.keys) + " keys echoed by cat in raw mode (floor)", echo, false);
  std::printf("  reference: 0.4 ms median for known terminal dialog programs, 0.3 ms for cat in raw mode\n");
  return true;
}

// --- idle ---

struct IdleFigures {
  // Stays -1 when schedstat or a whole sample is missing; IdleRow then prints "-" and judges the
  // screen as missed.
  double cpuPercent = -1;  // schedstat
  double wakeups = 0;    // voluntary context switches: each is a sleep that ended
  double preempted = 0;  // involuntary ones: the machine's load, not a wakeup
  double bytesPerSecond = 0;
  double writesPerSecond = 0;
};

// Takes two samples around a span without keys and divides the differences by the time really
// elapsed, not by the span asked for.
IdleFigures MeasureIdle(PtyTerminal& t, milliseconds span) {
  ProcessSample a = Sample(t.pid());
  const std::uint64_t bytes = t.BytesWritten();
  const std::size_t chunks = t.chunks().size();
  t.PumpFor(span);
  ProcessSample b = Sample(t.pid());
  IdleFigures f;
  const double s = Seconds(b.at - a.at);
  if (!a.ok || !b.ok || s <= 0) return f;
  // Nanoseconds to a share of one core: 10 ms of CPU in 5 s is 100 * 1e7 / 1e9 / 5 = 0.2 %, just
  // the goal.
  if (a.cpuNs >= 0) f.cpuPercent = 100.0 * static_cast<double>(b.cpuNs - a.cpuNs) / 1e9 / s;
  f.wakeups = static_cast<double>(b.voluntary - a.voluntary) / s;
  f.preempted = static_cast<double>(b.involuntary - a.involuntary) / s;
  f.bytesPerSecond = static_cast<double>(t.BytesWritten() - bytes) / s;
  f.writesPerSecond = static_cast<double>(t.chunks().size() - chunks) / s;
  return f;
}

void IdleRow(const std::string& what, const IdleFigures& f) {
  // Preemptions are shown but not judged, as they depend on what else the machine is doing.
  const bool ok = f.cpuPercent >= 0 && f.cpuPercent <= 0.2 && f.wakeups <= 2.0;
  std::printf("  %-34s %9s %9s %9s %9s %9s   %s\n", what.c_str(),
              f.cpuPercent >= 0 ? Fixed(f.cpuPercent, 4).c_str() : "-", Fixed(f.wakeups, 2).c_str(),
              Fixed(f.preempted, 2).c_str(), Fixed(f.bytesPerSecond, 1).c_str(), Fixed(f.writesPerSecond, 2).c_str(),
              Verdict(ok));
}

bool Idle(const Options& o) {
  Section("While a screen waits for a key (goal: CPU <= 0.2 % of one core, <= 2 wakeups/s)",
          std::string(kSelf) + " --section idle [--seconds N]");
  const milliseconds span(o.seconds * 1000);
  std::printf("  %-34s %9s %9s %9s %9s %9s\n", "screen", "CPU %", "wakeups/s", "preempt/s", "bytes/s", "writes/s");
  std::printf("  (%d s each; CPU from /proc/PID/schedstat; wakeups = voluntary context switches, preemptions =\n"
              "  involuntary ones, which the load of the machine causes)\n",
              o.seconds);
  {
    // The braces end this terminal before the next one is started, so the two programs do not run
    // side by side while idle figures are taken.
    PtyTerminal t(In(o, o.data));
    if (!ReachMainMenu(t)) return false;
    t.PumpFor(milliseconds(1000));  // past the start-up
    IdleRow("main menu", MeasureIdle(t, span));
    if (!ReachTopicMenu(t)) return false;
    IdleRow("topic menu", MeasureIdle(t, span));
    if (!Go(t, Key::Down, 4) || !Go(t, Key::Enter) || !t.WaitFor(InReferences, milliseconds(3000))) {
      return Fail(t, "the reference list did not appear");
    }
    IdleRow("topic list (references)", MeasureIdle(t, span));
    // The highlight is still on the fifth topic after ESC, so one Down reaches the sixth.
    if (!Go(t, Key::Esc) || !t.WaitFor(InTopicMenu, milliseconds(2000)) || !Go(t, Key::Down) || !Go(t, Key::Enter) ||
        !t.WaitFor(InNonEnglishIntro, milliseconds(3000))) {
      return Fail(t, "the non-English introduction did not appear");
    }
    IdleRow("non-English introduction page", MeasureIdle(t, span));
  }
  {
    // A data folder without cases.cdf: topic 1 shows the four-second notice.
    ScratchDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(o.data)) {
      if (entry.path().filename() != "cases.cdf") std::filesystem::copy(entry.path(), dir.path());
    }
    // Declared after `dir` and so destroyed before it: the terminal goes first, then the folder
    // its program was started in.
    PtyTerminal t(In(o, dir.str()));
    if (!ReachMainMenu(t) || !ReachTopicMenu(t)) return false;
    // Sent without Go, whose waits for quiet would use up part of the notice's four seconds.
    t.Send(Key::Enter);
    if (!t.WaitFor(ShowsNotice, milliseconds(3000))) return Fail(t, "the file-not-found notice did not appear");
    t.PumpFor(milliseconds(200));
    // 200 ms of settling and 3 s of measuring end at about 3.2 s, before the notice goes away by
    // itself.
    IdleRow("file-not-found notice (3 s of 4)", MeasureIdle(t, milliseconds(3000)));
  }
  return true;
}

// --- memory ---

struct Mapping {
  long long rss = 0, privateKb = 0, sharedKb = 0;
};

// Resident pages by what they map: a library or other file by its name,
// the heap, the stack, anonymous memory.
std::map<std::string, Mapping> ResidentByMapping(pid_t pid) {
  std::map<std::string, Mapping> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string name;
  for (std::string line; std::getline(in, line);) {
    // Tells the head of a mapping, "start-end perms ...", from the field lines below it. A hex
    // digit first is not enough, since "AnonHugePages:" starts with one too; the '-' must also
    // come before the first blank.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      std::istringstream f(line);
      std::string range, perms, offset, dev, inode, path;
      f >> range >> perms >> offset >> dev >> inode;
      // Takes the whole rest of the line, because a path may contain blanks; the padding in front
      // of it is removed next.
      std::getline(f, path);
      path.erase(0, path.find_first_not_of(' '));
      if (path.empty()) {
        name = "anonymous";
      } else if (path[0] == '[') {
        name = path;
      } else {
        name = std::filesystem::path(path).filename().string();
      }
      continue;
    }
    // Gives -1 for a line with another key, so that a true 0 can be told from no match. "Rss:
    // 132 kB" gives 132.
    auto field = [&](const char* key) -> long long {
      std::size_t n = std::strlen(key);
      return line.compare(0, n, key) == 0 ? std::atoll(line.c_str() + n) : -1;
    };
    long long v = 0;
    if ((v = field("Rss:")) >= 0) out[name].rss += v;
    if ((v = field("Private_Clean:")) >= 0) out[name].privateKb += v;
    if ((v = field("Private_Dirty:")) >= 0) out[name].privateKb += v;
    if ((v = field("Shared_Clean:")) >= 0) out[name].sharedKb += v;
    if ((v = field("Shared_Dirty:")) >= 0) out[name].sharedKb += v;
  }
  return out;
}

// Through every topic once and back to the main menu.
bool VisitEveryTopic(PtyTerminal& t) {
  if (!ReachTopicMenu(t)) return false;
  for (int topic = 1; topic <= 6; ++topic) {
    // The highlight stays on the topic just closed, so one Down per round is enough, and none
    // before the first.
    if (topic > 1 && !Go(t, Key::Down)) return false;
    if (!Go(t, Key::Enter)) return false;
    if (topic == 6) {
      // The sixth topic shows an introduction before its list. Inside the list, Enter and ESC must
      // each be answered; the ESC after this block then has to bring back the topic menu.
      if (!t.WaitFor(InNonEnglishIntro, milliseconds(3000)) || !Go(t, Key::Enter) ||
          !t.WaitFor(InNonEnglishList, milliseconds(3000)) || !Go(t, Key::Enter) || !Go(t, Key::Esc)) {
        return Fail(t, "the non-English references did not show");
      }
    }
    if (!Go(t, Key::Esc) || !t.WaitFor(InTopicMenu, milliseconds(3000))) {
      return Fail(t, ("topic " + std::to_string(topic) + " did not return to the topic menu").c_str());
    }
  }
  return Go(t, Key::Esc) && t.WaitFor(ShowsMainScreen, milliseconds(3000));
}

struct AtMenu {
  long long peakKb = 0;
  std::map<std::string, Mapping> maps;
};

// 20 Down keys in a menu that shows (one whose highlight stops at the last
// item answers the later ones with nothing), then the peak and the pages
// resident.
std::optional<AtMenu> TwentyDownKeys(PtyTerminal& t) {
  const std::uint64_t before = t.BytesWritten();
  // Paced by time instead of waiting for each answer as Go does, because the later keys may have
  // none. The check below only asks that the twenty together brought some output.
  for (int i = 0; i < 20; ++i) {
    t.Send(Key::Down);
    t.PumpFor(milliseconds(40));
  }
  if (t.BytesWritten() == before) {
    Fail(t, "a menu did not answer Down");
    return std::nullopt;
  }
  t.PumpFor(milliseconds(100));
  return AtMenu{Sample(t.pid()).peakRssKb, ResidentByMapping(t.pid())};
}

// Starts a new process for each call. VmHWM is a peak over the life of a process, so a process
// used before would carry its earlier peak along.
std::optional<AtMenu> ProgramAtMenu(const Options& o) {
  PtyTerminal t(In(o, o.data));
  if (!ReachMainMenu(t)) return std::nullopt;
  std::optional<AtMenu> m = TwentyDownKeys(t);
  t.Send(Key::Esc);
  return m;
}

// `dialog --menu` with 11 items, as many as the main menu.
std::optional<AtMenu> DialogAtMenu(const Options& o, const std::string& dialog) {
  PtyOptions p = In(o, o.data);
  p.program = dialog;
  // The text, then height, width and the number of menu lines. With 11 lines all items show at
  // once, so waiting for the last item's text means the whole menu is there.
  p.args = {"--menu", "Main Menu", "20", "40", "11"};
  for (int i = 1; i <= 11; ++i) {
    p.args.push_back(std::to_string(i));
    p.args.push_back("incident class " + std::to_string(i));
  }
  PtyTerminal t(p);
  if (!t.WaitForTextAnywhere("incident class 11", milliseconds(5000))) {
    Fail(t, "dialog did not show its menu");
    return std::nullopt;
  }
  t.PumpFor(milliseconds(100));
  std::optional<AtMenu> m = TwentyDownKeys(t);
  t.Send(Key::Esc);
  return m;
}

// For an even count this takes the upper of the middle two, unlike Median: 3000 and 3100 give
// 3100. The result is always a value that was measured.
long long MedianKb(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool Memory(const Options& o) {
  Section("Peak resident memory (VmHWM), after start and after a visit to every topic (goal <= 3.5 MiB)",
          std::string(kSelf) + " --section memory [--runs N]");
  PtyTerminal t(In(o, o.data));
  if (!ReachMainMenu(t)) return false;
  // The first peak already includes the front matter passed on the way to the menu. The second
  // sample is of the same process, so it shows what the topics added on top.
  ProcessSample atStart = Sample(t.pid());
  if (!VisitEveryTopic(t)) return false;
  ProcessSample afterAll = Sample(t.pid());
  auto mib = [](long long kb) { return Fixed(static_cast<double>(kb) / 1024.0, 2, " MiB"); };
  Header("when", "VmHWM", "goal", "");
  // 3.5 MiB is 3.5 * 1024 = 3584 KiB, the unit of VmHWM.
  Row("main menu after start", mib(atStart.peakRssKb), "<= 3.5 MiB", Verdict(atStart.peakRssKb <= 3584));
  Row("main menu after every topic", mib(afterAll.peakRssKb), "<= 3.5 MiB", Verdict(afterAll.peakRssKb <= 3584));

  // Must be read before the ESC below ends the program, since smaps goes away with the process.
  std::map<std::string, Mapping> maps = ResidentByMapping(t.pid());
  std::vector<std::pair<std::string, Mapping>> sorted(maps.begin(), maps.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.rss > b.second.rss; });
  long long total = 0;
  for (const auto& [name, m] : sorted) total += m.rss;
  std::printf("\n  resident after every topic (VmRSS %lld KiB), by mapping:\n", afterAll.rssKb);
  std::printf("  %-34s %9s %9s %9s\n", "mapping", "Rss KiB", "private", "shared");
  for (const auto& [name, m] : sorted) {
    if (m.rss == 0) continue;
    std::printf("  %-34s %9lld %9lld %9lld\n", name.c_str(), m.rss, m.privateKb, m.sharedKb);
  }
  std::printf("  %-34s %9lld\n", "total", total);
  t.Send(Key::Esc);

  // The main menu after 20 Down keys, and dialog's menu of 11 items after
  // the same keys, by turns: the pages of libc and the locale resident
  // move from run to run (the system maps a file some 64 KiB at a time
  // around each page used, from wherever the mapping landed), so medians.
  // dialog, where it is installed: another program of menus on curses,
  // the figure the program's is held against.
  const std::string dialog = InstalledProgram("dialog");
  std::vector<long long> mine, theirs;
  std::optional<AtMenu> lastMine, lastTheirs;
  // At most nine rounds, since each starts one or two programs: the default of 20 runs gives 9,
  // --runs 5 gives 5. There is at least one, so the lists and `lastMine` are filled when they are
  // used below.
  for (int r = 0; r < std::min(o.runs, 9); ++r) {
    lastMine = ProgramAtMenu(o);
    if (!lastMine) return false;
    mine.push_back(lastMine->peakKb);
    if (dialog.empty()) continue;
    lastTheirs = DialogAtMenu(o, dialog);
    if (!lastTheirs) return false;
    theirs.push_back(lastTheirs->peakKb);
  }
  std::printf("\n  the main menu after 20 Down keys, %zu runs: VmHWM median %lld KiB (%lld to %lld)\n", mine.size(),
              MedianKb(mine), *std::min_element(mine.begin(), mine.end()), *std::max_element(mine.begin(), mine.end()));
  // The return here also guards the rest of the function, which reads `lastTheirs`; that is only
  // set when dialog was found.
  if (dialog.empty()) {
    std::printf("  dialog: not installed (Debian package dialog), no comparison\n");
    return true;
  }
  std::printf("  dialog --menu, 11 items, the same keys, by turns: VmHWM median %lld KiB (%lld to %lld)\n",
              MedianKb(theirs), *std::min_element(theirs.begin(), theirs.end()),
              *std::max_element(theirs.begin(), theirs.end()));
  // Each program maps files the other does not, so the table is built over the names of both.
  std::set<std::string> names;
  for (const auto& [name, m] : lastMine->maps) names.insert(name);
  for (const auto& [name, m] : lastTheirs->maps) names.insert(name);
  std::vector<std::string> rows(names.begin(), names.end());
  // A mapping that one program does not have counts as 0 for it.
  auto rssOf = [](const AtMenu& a, const std::string& name) {
    auto it = a.maps.find(name);
    return it == a.maps.end() ? 0LL : it->second.rss;
  };
  // Ordered by the larger of the two figures: a mapping with 120 KiB in one program and 900 in the
  // other is placed by its 900.
  std::sort(rows.begin(), rows.end(), [&](const std::string& a, const std::string& b) {
    return std::max(rssOf(*lastMine, a), rssOf(*lastTheirs, a)) > std::max(rssOf(*lastMine, b), rssOf(*lastTheirs, b));
  });
  std::printf("\n  resident at the menu in the last run, by mapping (KiB):\n");
  std::printf("  %-34s %9s %9s\n", "mapping", "misadose", "dialog");
  long long sumMine = 0, sumTheirs = 0;
  for (const std::string& name : rows) {
    const long long a = rssOf(*lastMine, name), b = rssOf(*lastTheirs, name);
    sumMine += a;
    sumTheirs += b;
    // Mappings under 8 KiB in both programs are left out of the table but stay in the sums, so the
    // total can be more than the lines shown add up to.
    if (a >= 8 || b >= 8) std::printf("  %-34s %9lld %9lld\n", name.c_str(), a, b);
  }
  std::printf("  %-34s %9lld %9lld\n", "total", sumMine, sumTheirs);
  return true;
}

// --- start ---

bool Start(const Options& o) {
  Section("Start and exit", std::string(kSelf) + " --section start [--runs N]");
  std::vector<double> firstFrame;
  for (int i = 0; i < o.runs; ++i) {
    PtyTerminal t(In(o, o.data));
    if (!t.WaitFor(ShowsFirstFrame, milliseconds(10'000))) return Fail(t, "no first frame within 10 s");
    // From the start of the process to the last output seen when the picture was found complete.
    // Each round runs a new process, which ends with `t`.
    firstFrame.push_back(Ms(t.LastOutputAt() - t.spawnTime()));
  }
  std::sort(firstFrame.begin(), firstFrame.end());
  PtyTerminal t(In(o, o.data));
  if (!ReachMainMenu(t)) return false;
  // Lets the work of starting pass, so that it does not count towards the exit.
  t.PumpFor(milliseconds(500));
  const Clock::time_point escSent = Clock::now();
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  // Includes the 25 ms wait after ESC named in the printed note. Without an exit within 5 s the
  // row says "no exit" in place of the figure.
  const double escMs = Ms(Clock::now() - escSent);
  Header("measure", "figure", "", "");
  Row("first complete frame (median of " + std::to_string(o.runs) + ")", Fixed(Median(firstFrame), 2, " ms"));
  Row("  fastest / slowest", Fixed(firstFrame.front(), 2) + " / " + Fixed(firstFrame.back(), 2, " ms"));
  Row("ESC in the main menu to the end of the process", end ? Fixed(escMs, 1, " ms") : "no exit");
  std::printf("  (ESC waits 25 ms for the rest of a key sequence before it counts)\n");
  return true;
}

int Run(const Options& o) {
  std::printf("MISADOSE on a terminal: %s\n", o.program.c_str());
  std::printf("machine: %s\n", Machine().c_str());
  std::printf("terminal: libvterm %dx%d behind a pty, TERM=xterm-256color, LANG=C.UTF-8; data: %s\n", 80, 25,
              o.data.c_str());
  bool ok = true;
  // The section is called before `ok` is looked at, so a failure in one does not keep the next
  // from running. The exit code is 0 only if every section asked for ran to its end; missed goals
  // do not count.
  if (o.Wants("updates")) ok = Updates(o) && ok;
  if (o.Wants("latency")) ok = Latency(o) && ok;
  if (o.Wants("idle")) ok = Idle(o) && ok;
  if (o.Wants("memory")) ok = Memory(o) && ok;
  if (o.Wants("start")) ok = Start(o) && ok;
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace misadose::testing

int main(int argc, char** argv) {
  misadose::testing::Options o;
  // Returns 2, so a wrong command line can be told from a section that failed, which gives 1.
  auto usage = [] {
    std::fprintf(stderr,
                 "usage: terminal_bench [--section updates|latency|idle|memory|start]... [--program PATH]\n"
                 "                      [--data DIR] [--seconds N] [--keys N] [--runs N] [--verbose]\n");
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "--verbose") {
      o.verbose = true;
      continue;
    }
    // Every option but --verbose takes a value, so one at the end of the line without a value is a
    // usage error.
    if (i + 1 >= argc) return usage();
    std::string value = argv[++i];
    if (opt == "--section") {
      // The names collect in a set, so --section may be repeated; the sections still run in the
      // fixed order of Run.
      o.sections.insert(value);
    } else if (opt == "--program") {
      o.program = std::filesystem::absolute(value).string();  // the program starts in the data folder
    } else if (opt == "--data") {
      o.data = std::filesystem::absolute(value).string();
    } else if (opt == "--seconds") {
      // atoi gives 0 for text that is not a number, which the lower bound turns into 1, as it does
      // for 0 and negative values.
      o.seconds = std::max(1, std::atoi(value.c_str()));
    } else if (opt == "--keys") {
      o.keys = std::max(1, std::atoi(value.c_str()));
    } else if (opt == "--runs") {
      o.runs = std::max(1, std::atoi(value.c_str()));
    } else {
      return usage();
    }
  }
  return misadose::testing::Run(o);
}
