// The program on a terminal, measured from outside: what it costs while a
// screen waits for a key with only the clock changing, how soon the first
// complete picture stands after start, and its peak memory.
//
//   terminal_bench [--program PATH] [--seconds N] [--runs N]
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

struct ProcessSample {
  bool ok = false;
  long long cpuTicks = 0;    // utime + stime
  long long cpuNs = -1;      // time on a CPU, from schedstat (-1: not there)
  long long voluntary = 0;   // context switches: the program waited
  long long involuntary = 0; // context switches: the program was preempted
  long long peakRssKb = 0;   // VmHWM
  Clock::time_point at{};
};

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

long long StatusField(const std::string& status, const std::string& name) {
  std::size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos) return 0;
  return std::atoll(status.c_str() + at + name.size() + 2);
}

ProcessSample Sample(pid_t pid) {
  ProcessSample s;
  s.at = Clock::now();
  const std::string base = "/proc/" + std::to_string(pid) + "/";
  std::string stat = ReadWhole(base + "stat");
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return s;
  std::istringstream fields(stat.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; fields >> w;) f.push_back(w);
  if (f.size() < 13) return s;
  s.cpuTicks = std::atoll(f[11].c_str()) + std::atoll(f[12].c_str());  // fields 14 and 15
  std::string sched = ReadWhole(base + "schedstat");
  if (!sched.empty()) s.cpuNs = std::atoll(sched.c_str());
  std::string status = "\n" + ReadWhole(base + "status");
  s.voluntary = StatusField(status, "voluntary_ctxt_switches");
  s.involuntary = StatusField(status, "nonvoluntary_ctxt_switches");
  s.peakRssKb = StatusField(status, "VmHWM");
  s.ok = true;
  return s;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b == 0x1B) {
      out += "\\e";
    } else if (b == '\r') {
      out += "\\r";
    } else if (b < 0x20 || b >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string Machine() {
  std::string model = "unknown CPU";
  std::ifstream cpu("/proc/cpuinfo");
  for (std::string line; std::getline(cpu, line);) {
    if (line.starts_with("model name")) {
      model = line.substr(line.find(':') + 2);
      break;
    }
  }
  struct utsname u {};
  ::uname(&u);
  return model + ", " + std::to_string(::sysconf(_SC_NPROCESSORS_ONLN)) + " CPUs online, " + u.sysname + " " +
         u.release;
}

void Row(const char* what, const std::string& figure, const char* goal, const char* verdict) {
  std::printf("  %-44s %-14s %-12s %s\n", what, figure.c_str(), goal, verdict);
}

std::string Fixed(double v, int digits, const char* unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f%s", digits, v, unit);
  return buf;
}

int Run(const std::string& program, int seconds, int runs) {
  std::printf("MISADOSE on a terminal: %s\n", program.c_str());
  std::printf("machine: %s\n", Machine().c_str());
  std::printf("terminal: libvterm 80x25, TERM=xterm-256color, LANG=C.UTF-8, empty data folder\n\n");

  // --- First complete frame ---
  std::vector<double> firstFrame;
  for (int i = 0; i < runs; ++i) {
    ScratchDir dir;
    PtyOptions o;
    o.program = program;
    o.workDir = dir.str();
    PtyTerminal t(o);
    if (!t.WaitFor(ShowsFirstFrame, milliseconds(10'000))) {
      std::fprintf(stderr, "no first frame within 10 s:\n%s", t.Dump().c_str());
      return 1;
    }
    firstFrame.push_back(Ms(t.LastOutputAt() - t.spawnTime()));
  }
  std::sort(firstFrame.begin(), firstFrame.end());
  double median = firstFrame[firstFrame.size() / 2];

  // --- A screen waiting for a key ---
  ScratchDir dir;
  PtyOptions o;
  o.program = program;
  o.workDir = dir.str();
  PtyTerminal t(o);
  if (!PassFrontMatter(t) || !t.WaitFor(ShowsStatusLine, milliseconds(3000))) {
    std::fprintf(stderr, "the main screen did not appear:\n%s", t.Dump().c_str());
    return 1;
  }
  t.PumpFor(milliseconds(1500));  // past the start-up
  ProcessSample a = Sample(t.pid());
  std::uint64_t bytesBefore = t.BytesWritten();
  std::size_t chunksBefore = t.chunks().size();
  t.PumpFor(milliseconds(seconds * 1000));
  ProcessSample b = Sample(t.pid());
  std::uint64_t bytes = t.BytesWritten() - bytesBefore;
  std::size_t writes = t.chunks().size() - chunksBefore;
  if (!a.ok || !b.ok) {
    std::fprintf(stderr, "cannot read /proc for the program\n");
    return 1;
  }
  const double span = Seconds(b.at - a.at);
  const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
  const double cpuStat = 100.0 * static_cast<double>(b.cpuTicks - a.cpuTicks) / ticksPerSecond / span;
  const double cpuSched = a.cpuNs >= 0 ? 100.0 * static_cast<double>(b.cpuNs - a.cpuNs) / 1e9 / span : -1;
  const double voluntary = static_cast<double>(b.voluntary - a.voluntary) / span;
  const double involuntary = static_cast<double>(b.involuntary - a.involuntary) / span;
  const double wakeups = voluntary + involuntary;
  const double bytesPerSecond = static_cast<double>(bytes) / span;
  std::string lastTick;
  if (!t.chunks().empty()) {
    std::size_t n = t.chunks().back().bytes;
    lastTick = t.RawOutput().substr(t.RawOutput().size() - n);
  }

  Clock::time_point escSent = Clock::now();
  t.Send(Key::Esc);
  auto end = t.WaitExit(milliseconds(5000));
  double escMs = Ms(Clock::now() - escSent);
  long long peakKb = b.peakRssKb;

  auto verdict = [](bool ok) { return ok ? "ok" : "MISSED"; };
  std::printf("  %-44s %-14s %-12s %s\n", "measure", "figure", "goal", "");
  Row(("CPU while waiting, " + std::to_string(seconds) + " s (utime+stime)").c_str(), Fixed(cpuStat, 3, " %"),
      "<= 0.2 %", verdict(cpuStat <= 0.2));
  if (cpuSched >= 0) {
    Row("CPU while waiting (schedstat, ns resolution)", Fixed(cpuSched, 4, " %"), "<= 0.2 %",
        verdict(cpuSched <= 0.2));
  }
  Row("wakeups per second (context switches)", Fixed(wakeups, 2, ""), "<= 2", verdict(wakeups <= 2.0));
  Row("  waited / preempted", Fixed(voluntary, 2, "") + " / " + Fixed(involuntary, 2, ""), "", "");
  Row("bytes to the terminal per second", Fixed(bytesPerSecond, 1, ""), "<= 16", verdict(bytesPerSecond <= 16.0));
  Row("  writes per second", Fixed(static_cast<double>(writes) / span, 2, ""), "", "");
  Row("  bytes per write (mean)", writes ? Fixed(static_cast<double>(bytes) / static_cast<double>(writes), 1, "") : "-",
      "", "");
  Row(("first complete frame (median of " + std::to_string(runs) + ")").c_str(), Fixed(median, 2, " ms"),
      "<= 10 ms", verdict(median <= 10.0));
  Row("  fastest / slowest", Fixed(firstFrame.front(), 2, "") + " / " + Fixed(firstFrame.back(), 2, " ms"), "", "");
  Row("ESC to exit", end ? Fixed(escMs, 1, " ms") : std::string("no exit"), "", "");
  Row("peak resident memory (VmHWM)", Fixed(static_cast<double>(peakKb) / 1024.0, 1, " MiB"), "", "");
  std::printf("\n  last clock tick as sent: \"%s\"\n", Visible(lastTick).c_str());
  return 0;
}

}  // namespace
}  // namespace misadose::testing

int main(int argc, char** argv) {
  std::string program = misadose::testing::MisadoseBinary();
  int seconds = 10, runs = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i];
    if (opt == "--program") {
      program = argv[i + 1];
    } else if (opt == "--seconds") {
      seconds = std::max(1, std::atoi(argv[i + 1]));
    } else if (opt == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else {
      std::fprintf(stderr, "usage: terminal_bench [--program PATH] [--seconds N] [--runs N]\n");
      return 2;
    }
  }
  return misadose::testing::Run(program, seconds, runs);
}
