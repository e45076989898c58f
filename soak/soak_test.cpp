/*
 * Checks the soak from its parts up to whole runs: the naming of screens, the damage done to the
 * data files, and a run's verdict on good and on faulty topic screens. The data set is read once
 * and shared, and tests that change it work on copies. The walk queues its whole script of keys
 * and looks before RunProgram starts, because the program consumes the script while it runs. The
 * last test feeds RunSoak topic screens with a planted fault and expects the matching check to
 * report it.
 */
#include "soak/soak.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/program.h"
#include "console/headless_platform.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "records/data_files.h"
#include "records/tables.h"
#include "soak/damage.h"
#include "soak/screens.h"
#include "topics/topics.h"

namespace misadose::soak {
namespace {

// The lambda runs on the first call alone; an unreadable folder throws there, so no test goes on
// with an empty set.
const FileSet& Sample() {
  static const FileSet files = [] {
    std::string error;
    std::optional<FileSet> f = ReadDataFolder(MISADOSE_SAMPLE_DATA, error);
    if (!f) throw std::runtime_error(error);
    return *f;
  }();
  return files;
}

// The screens as a user walks through them, each named where it waits.
TEST(SoakScreens, EveryScreenOfAWalkIsNamed) {
  MemoryFiles files;
  for (const auto& [name, bytes] : Sample()) {
    // Left out so that opening the toxicities brings up the notice, which the end of the test
    // looks for.
    if (name != "tox.cdf") files.Put(name, bytes);
  }
  HeadlessPlatform p;
  Ui ui(p);
  StatusLine status(ui);
  BlockHeap heap;
  ProgramTopics topics(ui, files, heap);
  std::vector<ScreenId> seen;
  std::set<ScreenId> notices;
  p.onWait = [&](std::uint32_t ms) {
    // A positive `ms` is a timed wait, not a poll for a key. The notice passes by in such waits,
    // so the looks between keys would miss it. An empty stack is skipped because it counts as the
    // title screen.
    if (ms > 0 && !ui.windows.Outlines().empty()) notices.insert(Recognize(ui.windows.Outlines(), p));
  };
  // Queued in the script, so it runs once the program has dealt with the keys before it.
  auto look = [&] { p.Then([&] { seen.push_back(Recognize(ui.windows.Outlines(), p)); }); };
  // Looks once after all the repeats: two presses of Down add one entry to `seen`, not two.
  auto press = [&](KeyStroke k, int times = 1) {
    p.Key(k, times);
    look();
  };
  look();                 // the disclaimer
  press(keys::kEnter);    // the guide
  press(keys::kEnter);    // the main menu
  press(keys::kDown, 2);  // nitrogen mustards, whose kinds name their agents
  press(keys::kEnter);    // the kinds
  press(keys::kEnter);    // the topic menu
  press(keys::kEnter);    // cases
  press(keys::kEsc);
  press(keys::kDown);
  press(keys::kEnter);  // toxicities, after the notice for the missing file
  press(keys::kEsc);
  press(keys::kDown);
  press(keys::kEnter);  // the indications
  press(keys::kEnter);  // a chart
  press(keys::kEsc);
  press(keys::kEsc);
  press(keys::kDown);
  press(keys::kEnter);  // the management menu
  press(keys::kEnter);  // a measure's text
  press(keys::kEsc);
  press(keys::kEsc);
  press(keys::kDown);
  press(keys::kEnter);  // the references
  press(keys::kEsc);
  press(keys::kDown);
  press(keys::kEnter);     // the non-English introduction
  press(keys::Char('x'));  // the list
  press(keys::kEnter);     // the first abstract
  press(keys::kEsc);
  // Queued without looks, so `seen` ends at the list: one first look and 28 presses make the 29
  // entries expected.
  p.Keys({keys::kEsc, keys::kEsc, keys::kEsc});
  EXPECT_EQ(RunProgram(ui, heap, topics), 0);
  using enum ScreenId;
  const std::vector<ScreenId> expected = {
      kDisclaimer,     kGuide,           kMainMenu,       kMainMenu,   kIncidentMenu,   kTopicMenu,
      kCases,          kTopicMenu,       kTopicMenu,      kToxicities, kTopicMenu,      kTopicMenu,
      kIndications,    kTherapyChart,    kIndications,    kTopicMenu,  kTopicMenu,      kManagementMenu,
      kManagementText, kManagementMenu,  kTopicMenu,      kTopicMenu,  kReferences,     kTopicMenu,
      kTopicMenu,      kNonEnglishIntro, kNonEnglishList, kAbstract,   kNonEnglishList,
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(notices.contains(kFileNotFound)) << "the notice for tox.cdf";
  EXPECT_EQ(Recognize({}, p), kTitle) << "before any window, the title screen";
}

TEST(SoakDamage, ASeedGivesTheSameDamageAndTheSeedsTogetherGiveEveryKind) {
  std::set<std::string> kinds;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    FileSet a = Sample(), b = Sample();
    Random ra(seed), rb(seed);
    const std::vector<std::string> da = Damage(a, ra), db = Damage(b, rb);
    EXPECT_EQ(da, db) << "seed " << seed;
    EXPECT_EQ(a, b) << "seed " << seed;
    // Damage may leave the files as they were, but must then say so; with any other description
    // the copy has to differ from the sample.
    if (da != std::vector<std::string>{"nothing changed"}) {
      EXPECT_NE(a, Sample()) << "seed " << seed;
    }
    for (const std::string& d : da) {
      for (const char* kind : {" cut to ", " bytes flipped", " set to '", " random bytes", " missing"}) {
        if (d.find(kind) != std::string::npos) kinds.insert(kind);
      }
    }
  }
  EXPECT_EQ(kinds.size(), 5u);
}

TEST(SoakDamage, AGarbageCountLandsOnTheFieldItNames) {
  // Seeds until one overwrites a count; the bytes named must hold the garbage.
  int found = 0;
  // At most one find per seed, so the count stops at exactly five; too few within 200 seeds fails
  // the last check.
  for (std::uint64_t seed = 1; seed <= 200 && found < 5; ++seed) {
    FileSet files = Sample();
    Random rng(seed);
    const std::vector<std::string> damage = Damage(files, rng);
    if (damage.size() != 1) continue;  // a later change could cover the field again
    for (const std::string& d : damage) {
      const std::size_t set = d.find(" set to '"), at = d.find(" at byte ");
      // Other kinds of damage are passed over, and so is text with a backslash, as the quoted text
      // is compared with the file byte for byte.
      if (set == std::string::npos || d.find('\\') != std::string::npos) continue;
      const std::string file = d.substr(0, d.find(':'));
      // Both search strings are 9 characters long. In "x.cdf: at byte 12 set to '99'", `at` is 6
      // and `set` is 17, so the offset is the 2 characters from 15; the garbage is the 2 from 26,
      // the closing quote left off.
      const std::size_t offset = std::stoul(d.substr(at + 9, set - at - 9));
      const std::string garbage = d.substr(set + 9, d.size() - set - 10);
      ASSERT_TRUE(files.contains(file)) << d;
      EXPECT_EQ(files.at(file).substr(offset, garbage.size()), garbage) << d;
      ++found;
    }
  }
  EXPECT_EQ(found, 5);
}

TEST(Soak, AShortRunOnTheSampleHoldsEveryCheckAndRepeatsFromItsSeed) {
  const SoakReport a = RunSoak(Sample(), SoakOptions{2, 3000, false, false, {}});
  const SoakReport b = RunSoak(Sample(), SoakOptions{2, 3000, false, false, {}});
  EXPECT_TRUE(a.ok()) << a.failure;
  // Pauses and the closing ESC presses are not counted, and a failure would cut the number short.
  EXPECT_EQ(a.keys, 3000u);
  EXPECT_GT(a.mainMenuChecks, 0u);
  EXPECT_GT(a.topicChecks, 0u);
  EXPECT_GT(a.clockMs, 3000u) << "the clock moved on";
  EXPECT_EQ(a.keysOn, b.keysOn);
  EXPECT_EQ(a.programRuns, b.programRuns);
  EXPECT_EQ(a.clockMs, b.clockMs);
  EXPECT_NE(RunSoak(Sample(), SoakOptions{4, 3000, false, false, {}}).keysOn, a.keysOn) << "another seed, another run";
}

// Topic screens that get one thing wrong, on the case topic or (claiming
// the whole buffer of toxicity lines on a later visit) the toxicity topic,
// and are otherwise the program's own.
class FaultyTopics final : public TopicScreens {
 public:
  enum class Fault { kLeavesAWindow, kScribbles, kKeepsABlock, kClaimsMoreLines };
  FaultyTopics(Ui& ui, const DataFiles& files, BlockHeap& heap, Fault fault)
      : ui_(ui), heap_(heap), real_(ui, files, heap), fault_(fault) {}
  // The soak counts leftover blocks before it destroys the topic screens, and destroys them while
  // the heap still exists.
  ~FaultyTopics() override { heap_.Free(kept_); }
  Ended Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find) override {
    // Without a load the reader does not refill the lines, so the raised count takes in blocks
    // that still hold the soak's marker.
    if (fault_ == Fault::kClaimsMoreLines && topic == Topic::kToxicities && !load) {
      shelf.toxicities.count = kToxLineCount;
    }
    const Ended ended = real_.Show(topic, incident, load, shelf, find);
    // The faults below come after the real screen has closed, so they are what differs when the
    // soak compares before and after.
    if (topic != Topic::kCases) return ended;
    switch (fault_) {
      case Fault::kLeavesAWindow:
        ui_.windows.OpenWindow(Rect{10, 10, 12, 20}, true, "");
        break;
      case Fault::kScribbles:
        // Row 20 is well below the status line, the one row the comparison ignores.
        ui_.display.At(20, 70) = Cell{'x', kAttrNormal};
        break;
      case Fault::kKeepsABlock:
        // Taken once per instance, so the destructor has a single block to free.
        if (kept_ == nullptr) kept_ = heap_.Allocate<Line76>();
        break;
      case Fault::kClaimsMoreLines:
        break;
    }
    return ended;
  }

 private:
  Ui& ui_;
  BlockHeap& heap_;
  ProgramTopics real_;
  Fault fault_;
  Line76* kept_ = nullptr;
};

TEST(Soak, ATopicThatLeavesSomethingBehindFailsTheRun) {
  struct Case {
    FaultyTopics::Fault fault;
    std::string failure;
  };
  const Case cases[] = {
      {FaultyTopics::Fault::kLeavesAWindow, "topic 1 did not leave the window stack as it found it"},
      {FaultyTopics::Fault::kScribbles, "topic 1 did not leave the screen as it found it"},
      {FaultyTopics::Fault::kKeepsABlock, "topic 1 changed the line blocks in use"},
      {FaultyTopics::Fault::kClaimsMoreLines, "the screen shows a line that was never filled"},
  };
  for (const Case& c : cases) {
    // The soak calls this anew for each run of the program, with that run's console and heap.
    SoakOptions o{2, 20000, false, false, [&](Ui& ui, const DataFiles& files, BlockHeap& heap) {
                    return std::make_unique<FaultyTopics>(ui, files, heap, c.fault);
                  }};
    const SoakReport r = RunSoak(Sample(), o);
    // A search, not a comparison: the report puts the key count and screen name before the message
    // and the screen's rows after it.
    EXPECT_NE(r.failure.find(c.failure), std::string::npos) << r.failure;
    EXPECT_LT(r.keys, 20000u) << "the run stops at the first failure";
  }
}

}  // namespace
}  // namespace misadose::soak
