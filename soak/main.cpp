// misadose-soak: the whole program under random keys, on the sample data
// and on damaged copies of it, with the checks of soak/soak.h. Run N uses
// seed S + N; an even seed runs on the data set as it is, an odd one on a
// damaged copy, which for seeds 3, 7, 11, ... also lacks one file. A
// failure names its seed and the command that repeats it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "soak/soak.h"

namespace {

using namespace misadose;
using namespace misadose::soak;

constexpr std::string_view kUsage =
    "usage: misadose-soak [--data DIR] [--seed S] [--runs N] [--keys K] [--jobs J] [--every-screen]\n"
    "  --data DIR      the folder of the nine data files (default: data)\n"
    "  --seed S        the seed of the first run (default: 1)\n"
    "  --runs N        runs with seeds S to S + N - 1 (default: 1); even seeds run on\n"
    "                  the data set as it is, odd ones on a damaged copy, which for\n"
    "                  seeds 3, 7, 11, ... also lacks one of its files\n"
    "  --keys K        keys pressed in each run (default: 100000)\n"
    "  --jobs J        runs at the same time (default: one per processor)\n"
    "  --every-screen  fail unless the runs together reached every screen\n";

// The whole text must be a number: "12x" stops at the x and an empty text reads nothing, so both
// fail. strtoull would accept "-1" and wrap it to a huge value, hence the test for the sign. `out`
// is overwritten even on failure; main then exits without using it.
bool Number(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end != text && *end == '\0' && text[0] != '-';
}

// Seconds are dropped: 3725000 ms are 62 whole minutes, shown as "1 h 2 min".
std::string Duration(std::uint64_t ms) {
  const std::uint64_t minutes = ms / 60000;
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

}  // namespace

// Exits with 0 when the soak passes or help was asked for, 1 when a check fails, and 2 when the
// arguments or the data folder cannot be used.
int main(int argc, char** argv) {
  std::string dataDir = "data";
  std::uint64_t seed = 1, runs = 1, keys = 100'000;
  // hardware_concurrency may return 0 when the number is not known. With 0 jobs the loop over the
  // batches would never advance, which is also why --jobs 0 is refused.
  std::uint64_t jobs = std::max(1u, std::thread::hardware_concurrency());
  bool everyScreen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that stands last without its value matches no branch below and ends in the usage
    // message.
    const bool hasValue = i + 1 < argc;
    if (arg == "--every-screen") {
      everyScreen = true;
    } else if (arg == "--data" && hasValue) {
      dataDir = argv[++i];
    } else if ((arg == "--seed" && hasValue && Number(argv[i + 1], seed)) ||
               (arg == "--runs" && hasValue && Number(argv[i + 1], runs)) ||
               (arg == "--keys" && hasValue && Number(argv[i + 1], keys)) ||
               (arg == "--jobs" && hasValue && Number(argv[i + 1], jobs) && jobs > 0)) {
      ++i;
    } else if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "misadose-soak: cannot use '" << arg << "'\n" << kUsage;
      return 2;
    }
  }

  std::string error;
  const std::optional<FileSet> data = ReadDataFolder(dataDir, error);
  if (!data) {
    std::cerr << "misadose-soak: " << error << "\n";
    return 2;
  }

  std::array<std::uint64_t, kScreenCount> total{};
  std::array<bool, kScreenCount> reached{};
  // The runs share nothing but the data set, which none changes: they run
  // side by side and report in seed order.
  auto run = [&](std::uint64_t s) { return RunSoak(*data, SoakOptions{s, keys, s % 2 == 1, s % 4 == 3, {}}); };
  // One batch is finished before the next starts: seed 1 with 10 runs and 4 jobs gives batches
  // from 1, 5 and 9, the last with two runs.
  for (std::uint64_t first = seed; first < seed + runs; first += jobs) {
    std::vector<std::future<SoakReport>> batch;
    for (std::uint64_t s = first; s < std::min(first + jobs, seed + runs); ++s) {
      // The async policy starts each run on a thread of its own; the default one may put a run off
      // until get() asks for it, and the runs would then follow one another.
      batch.push_back(std::async(std::launch::async, run, s));
    }
    for (std::uint64_t s = first; s < first + batch.size(); ++s) {
      // Waits for this seed even if later ones are done, which keeps the output in seed order.
      const SoakReport r = batch[s - first].get();
      std::cout << "seed " << s << (s % 2 == 1 ? ", damaged:" : ", data set as it is") << "\n";
      if (s % 2 == 1) {
        for (const std::string& d : r.damage) std::cout << "  " << d << "\n";
      }
      std::cout << "  " << r.keys << " keys, " << r.pauses << " pauses, " << r.programRuns << " program runs, clock +"
                << Duration(r.clockMs) << "\n  checked: " << r.topicChecks << " topic calls, " << r.mainMenuChecks
                << " main menu waits, " << r.findChecks << " Find waits; " << r.notices
                << " file-not-found notices\n  keys by screen:";
      // kUnknown is counted along with the real screens; its total decides the result at the end.
      for (std::size_t i = 0; i < kScreenCount; ++i) {
        const auto screen = static_cast<ScreenId>(i);
        total[i] += r.keysOn[i];
        // Reached is asked instead of the key count because the title screen and the
        // file-not-found notice are judged by program runs and notices, not by keys.
        reached[i] = reached[i] || r.Reached(screen);
        if (r.keysOn[i] > 0) std::cout << " " << Name(screen) << " " << r.keysOn[i] << ";";
      }
      std::cout << std::endl;
      // The key count belongs in the command as well as the seed, since it sets when the run
      // starts to wind down.
      if (!r.ok()) {
        std::cout << "SOAK FAILED at seed " << s << ": " << r.failure << "\nrepeat with: misadose-soak --data "
                  << dataDir << " --seed " << s << " --runs 1 --keys " << keys << std::endl;
        // Leaving here destroys the futures still in the batch, and each waits for its run to end.
        // The exit can therefore take a while, and later seeds go unreported.
        return 1;
      }
    }
  }

  std::cout << "screens reached:";
  bool missing = false;
  for (std::size_t i = 0; i < kScreenCount; ++i) {
    const auto screen = static_cast<ScreenId>(i);
    // Not a screen that could be missing; keys that went there are a failure of their own below.
    if (screen == ScreenId::kUnknown) continue;
    std::cout << " " << Name(screen) << (reached[i] ? "" : " (NOT REACHED)") << ";";
    missing = missing || !reached[i];
  }
  std::cout << "\n";
  if (total[static_cast<std::size_t>(ScreenId::kUnknown)] > 0) {
    std::cout << "SOAK FAILED: " << total[static_cast<std::size_t>(ScreenId::kUnknown)]
              << " keys went to a screen the soak does not know\n";
    return 1;
  }
  // Without the option, screens not reached are listed above but do not fail the soak.
  if (everyScreen && missing) {
    std::cout << "SOAK FAILED: not every screen was reached\n";
    return 1;
  }
  std::cout << "soak passed\n";
  return 0;
}
