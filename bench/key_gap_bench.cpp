// How the bytes of an Alt chord (ESC and a letter, which a terminal sends in
// one write) reach a program that reads its terminal: in one read, or in
// two reads how far apart. This is what the key decoder's Alt chord window
// (KeyDecoder::kChordMs) must cover, and it must stay below the gap between
// two keys a person or key repeat gives (20 ms and more).
//
//   key_gap_bench [--chords N]
//
// Three ways, each N chords 30 ms apart:
//   pty, one write    ESC x written to the pty in one write
//   pty, two writes   ESC and x written one right after the other, the
//                     worst a terminal could do
//   tmux              tmux send-keys M-x into a pane (when tmux is there)
// The reader is this program itself (--reader FILE COUNT): the terminal in
// raw mode, each read stamped with the monotonic clock.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

long long Micros() {
  struct timespec t {};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

void SleepMs(int ms) {
  struct timespec t {ms / 1000, (ms % 1000) * 1'000'000L};
  ::nanosleep(&t, nullptr);
}

// The reader: one line a read, "<microseconds since the read before> <bytes in hex>".
int Reader(const char* file, int count) {
  struct termios saved {}, raw {};
  ::tcgetattr(STDIN_FILENO, &saved);
  raw = saved;
  ::cfmakeraw(&raw);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  std::ofstream log(file);
  log << "ready" << std::endl;
  long long last = 0;
  for (int i = 0; i < count; ++i) {
    struct pollfd p {STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    unsigned char b[256];
    const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
    const long long now = Micros();
    if (n <= 0) break;
    log << (last != 0 ? now - last : 0);
    for (ssize_t k = 0; k < n; ++k) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", b[k]);
      log << hex;
    }
    log << std::endl;
    last = now;
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}

bool WaitReady(const std::string& file) {
  for (int i = 0; i < 300; ++i) {
    std::ifstream in(file);
    std::string line;
    if (std::getline(in, line) && line == "ready") return true;
    SleepMs(10);
  }
  return false;
}

struct Tally {
  int whole = 0;             // ESC x in one read
  std::vector<long long> gaps;  // microseconds between ESC and x read apart
};

Tally Count(const std::string& file) {
  Tally t;
  std::ifstream in(file);
  std::string line;
  std::vector<std::pair<long long, std::string>> reads;
  std::getline(in, line);  // ready
  while (std::getline(in, line)) {
    std::istringstream s(line);
    long long gap = 0;
    s >> gap;
    std::string bytes, b;
    while (s >> b) bytes += b + " ";
    reads.emplace_back(gap, bytes);
  }
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (reads[i].second == "1b 78 ") ++t.whole;
    if (reads[i].second == "1b " && i + 1 < reads.size() && reads[i + 1].second == "78 ") {
      t.gaps.push_back(reads[i + 1].first);
    }
  }
  return t;
}

void Print(const char* how, int chords, const Tally& t) {
  std::string apart = "none";
  if (!t.gaps.empty()) {
    std::vector<long long> g = t.gaps;
    std::sort(g.begin(), g.end());
    apart = std::to_string(g.size()) + ", median " + std::to_string(g[g.size() / 2]) + " us, most " +
            std::to_string(g.back()) + " us";
  }
  std::printf("  %-18s %4d chords: %4d in one read; in two reads: %s\n", how, chords, t.whole, apart.c_str());
}

Tally ThroughPty(const std::string& self, const std::string& file, int chords, bool split) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    const std::string count = std::to_string(chords * 2);
    ::execl(self.c_str(), self.c_str(), "--reader", file.c_str(), count.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0 || !WaitReady(file)) return {};
  for (int i = 0; i < chords; ++i) {
    if (split) {
      if (::write(master, "\x1b", 1) != 1 || ::write(master, "x", 1) != 1) break;
    } else if (::write(master, "\x1bx", 2) != 2) {
      break;
    }
    SleepMs(30);
  }
  SleepMs(200);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return Count(file);
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

Tally ThroughTmux(const std::string& self, const std::string& file, int chords) {
  const std::string socket = "key-gap-bench-" + std::to_string(::getpid());
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  const std::string start = tmux + "new-session -d -x 80 -y 25 '" + self + " --reader " + file + " " +
                            std::to_string(chords * 2) + "'";
  if (std::system(start.c_str()) != 0 || !WaitReady(file)) return {};
  const std::string send = tmux + "send-keys M-x";
  for (int i = 0; i < chords; ++i) {
    if (std::system(send.c_str()) != 0) break;
    SleepMs(30);
  }
  SleepMs(200);
  const std::string kill = tmux + "kill-server 2>/dev/null";
  if (std::system(kill.c_str()) != 0) {
    // the server ends with its last pane anyway
  }
  return Count(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--reader") return Reader(argv[2], std::atoi(argv[3]));
  int chords = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--chords") chords = std::max(1, std::atoi(argv[i + 1]));
  }
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  char dir[] = "/tmp/key-gap-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  const std::string file = std::string(dir) + "/reads.txt";

  std::printf("Alt chords (ESC x) as the reader of a terminal sees them\n");
  std::printf("  reproduce: build/bench/key_gap_bench [--chords N]\n");
  Print("pty, one write", chords, ThroughPty(self, file, chords, false));
  Print("pty, two writes", chords, ThroughPty(self, file, chords, true));
  if (HaveTmux()) {
    Print("tmux send-keys", chords, ThroughTmux(self, file, chords));
  } else {
    std::printf("  tmux: not installed, not measured\n");
  }
  std::remove(file.c_str());
  ::rmdir(dir);
  return 0;
}
