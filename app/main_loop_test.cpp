#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "frontmatter/status_line.h"
#include "records/layout.h"
#include "tests/support/files_in_memory.h"
#include "tests/support/menu_journey.h"
#include "tests/support/menu_screen.h"

namespace misadose {
namespace {

// The files each topic reads when it loads.
const std::map<Topic, std::vector<std::string_view>> kFilesOf = {
    {Topic::kCases, {"cases.cdf"}},
    {Topic::kToxicities, {"tox.cdx", "tox.cdf"}},
    {Topic::kInterventions, {"therapy.cdx", "therapy.cdf"}},
    {Topic::kManagement, {"manage.cdx", "manage.cdf"}},
    {Topic::kReferences, {"sortref.cdf"}},
    {Topic::kNonEnglish, {"nonrefs.cdf"}},
};

// One visit of a topic as the user met it: what the topic read, and the
// picture when it first waited for a key (for the non-English references,
// the list after the introduction page).
struct Visit {
  Topic topic{};
  int incident = 0;
  std::optional<TopicPlace> at;  // where Find opened it
  std::vector<std::string_view> read;  // the data files opened during the visit
  std::string picture;
  std::string titleBox;  // row 2 from column 37, where the incident title stands while a topic runs
};

// The program's topics, with every visit noted.
class WatchedTopics final : public TopicScreens {
 public:
  WatchedTopics(TopicScreens& inner, const MemoryFiles& files) : inner_(inner), files_(files) {}
  Ended Show(Topic topic, int incident, bool load, TopicShelf& shelf, FindOver* find) override {
    return Watch(topic, incident, std::nullopt, [&] { return inner_.Show(topic, incident, load, shelf, find); });
  }
  Ended ShowAt(Topic topic, int incident, bool load, TopicShelf& shelf, const TopicPlace& at,
               FindOver* find) override {
    return Watch(topic, incident, at, [&] { return inner_.ShowAt(topic, incident, load, shelf, at, find); });
  }
  std::vector<Visit> visits;

 private:
  template <typename F>
  Ended Watch(Topic topic, int incident, std::optional<TopicPlace> at, F&& show) {
    std::map<std::string_view, int> before;
    for (std::string_view name : layout::kFileNames) before[name] = files_.Opens(name);
    visits.push_back(Visit{topic, incident, at, {}, {}, {}});
    const Ended ended = show();
    for (std::string_view name : layout::kFileNames) {
      if (files_.Opens(name) != before[name]) visits.back().read.push_back(name);
    }
    return ended;
  }

  TopicScreens& inner_;
  const MemoryFiles& files_;
};

class MainLoopTest : public ::testing::Test, protected testing::MenuScreen {
 protected:
  MainLoopTest() {
    DrawTitleBar(ui);
    before = p.Cells();
  }
  // Find looks through the data files, with `findInFiles`.
  void RunLoop(bool findInFiles = false) {
    MainLoop(ui, watched, shelf, findInFiles ? &files : nullptr);
    EXPECT_TRUE(p.ScriptEmpty()) << "the loop ended where the script did";
    EXPECT_EQ(ui.windows.windowDepth(), 2) << "background and title bar only";
    EXPECT_TRUE(testing::SameBelowStatusLine(p.Cells(), before));
  }
  // Into a topic from the topic menu, noting its picture at the first wait,
  // and out again with ESC.
  void VisitTopic(Topic topic) {
    journey.Topic(static_cast<int>(topic) + 1);
    if (topic == Topic::kNonEnglish) p.Key(keys::Char(' '));  // past the introduction page
    journey.Then([this] {
      watched.visits.back().picture = p.Rows(4, kRows - 1);
      watched.visits.back().titleBox = p.Text(2, 37);
    });
    p.Key(keys::kEsc);
  }

  MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  BlockHeap heap;
  TopicShelf shelf;
  LineBlocks blocks{heap, shelf};
  ProgramTopics topics{ui, files, heap};
  WatchedTopics watched{topics, files};
  testing::MenuJourney journey{p};
  ScreenCells before{};
};

TEST_F(MainLoopTest, EscInTheMainMenuEndsTheLoopAtOnce) {
  journey.Quit();
  RunLoop();
  EXPECT_TRUE(watched.visits.empty());
  EXPECT_EQ(files.counters().opens, 0u) << "no data file is read before a topic is chosen";
}

struct CachingCase {
  Topic topic;
  std::vector<bool> reads;
  bool perIncident;  // what it shows depends on the incident
};

class MainLoopCaching : public MainLoopTest, public ::testing::WithParamInterface<CachingCase> {};

// Each topic visited twice under nitrogen mustard IV overdose, once more
// after choosing the same incident again, then twice under methotrexate
// intrathecal overdose.
TEST_P(MainLoopCaching, EachTopicReadsAsOftenAsItsLifetimeSaysAndShowsWhatItRead) {
  const CachingCase& c = GetParam();
  journey.Incident(9, 2);
  VisitTopic(c.topic);
  VisitTopic(c.topic);
  journey.Back().Incident(9, 2);
  VisitTopic(c.topic);
  journey.Back().Incident(7, 1);
  VisitTopic(c.topic);
  VisitTopic(c.topic);
  journey.Back().Quit();
  RunLoop(true);  // the loop follows the set, which is not replaced

  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 5u);
  std::vector<bool> reads;
  for (const Visit& visit : v) {
    EXPECT_EQ(visit.topic, c.topic) << "no other topic is shown";
    reads.push_back(!visit.read.empty());
    if (!visit.read.empty()) {
      EXPECT_EQ(visit.read, kFilesOf.at(c.topic)) << "it reads its own files";
    }
  }
  EXPECT_EQ(reads, c.reads);
  EXPECT_EQ(v[0].incident, 6);
  EXPECT_EQ(v[3].incident, 1);
  EXPECT_FALSE(v[0].picture.empty());
  EXPECT_EQ(v[1].picture, v[0].picture) << "what was kept is what was read";
  EXPECT_EQ(v[2].picture, v[0].picture) << "the same incident chosen again shows the same";
  EXPECT_EQ(v[4].picture, v[3].picture);
  if (c.perIncident) {
    EXPECT_NE(v[3].picture, v[0].picture) << "another incident shows its own data, not what was kept";
  } else {
    EXPECT_EQ(v[3].picture, v[0].picture) << "the same list for every incident";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryTopic, MainLoopCaching,
    ::testing::Values(CachingCase{Topic::kCases, {true, true, true, true, true}, true},           // every visit
                      CachingCase{Topic::kToxicities, {true, false, true, true, false}, true},    // once per choice
                      CachingCase{Topic::kInterventions, {true, false, true, true, false}, true},  // the same
                      CachingCase{Topic::kManagement, {true, false, true, true, false}, true},     // the same
                      CachingCase{Topic::kReferences, {true, false, false, false, false}, false},  // once per run
                      CachingCase{Topic::kNonEnglish, {true, false, false, false, false}, false}));

TEST_F(MainLoopTest, TheTopicsKeepTheirDataApartFromOneAnother) {
  // Under anthracycline IV overdose (incident 11): toxicities, interventions,
  // toxicities, management, interventions; then the intrathecal injection
  // (incident 10): management, toxicities, interventions, toxicities.
  journey.Incident(12, 1);
  for (Topic t : {Topic::kToxicities, Topic::kInterventions, Topic::kToxicities, Topic::kManagement,
                  Topic::kInterventions}) {
    VisitTopic(t);
  }
  journey.Back().Incident(12, 2);
  for (Topic t : {Topic::kManagement, Topic::kToxicities, Topic::kInterventions, Topic::kToxicities}) VisitTopic(t);
  journey.Back().Quit();
  RunLoop();
  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 9u);
  std::vector<bool> reads;
  for (const Visit& visit : v) reads.push_back(!visit.read.empty());
  EXPECT_EQ(reads, (std::vector<bool>{true, true, false, true, false, true, true, true, false}));
  EXPECT_EQ(v[2].picture, v[0].picture) << "toxicities kept across the other topics' visits";
  EXPECT_EQ(v[4].picture, v[1].picture) << "interventions kept across the other topics' visits";
  EXPECT_EQ(v[8].picture, v[6].picture);
  EXPECT_NE(v[6].picture, v[0].picture);
  EXPECT_EQ(v[5].incident, 10);
}

TEST_F(MainLoopTest, TopicsRunUnderTheTitleBoxAndTheMenusReopenWhereTheyWereLeft) {
  journey.Incident(11, 1);
  VisitTopic(Topic::kManagement);
  journey.Then([&] { EXPECT_EQ(p.Attrs(14, 22, 20), std::string(20, 'R')) << "the topic menu reopens on the topic left"; });
  VisitTopic(Topic::kReferences);
  journey.Then([&] { EXPECT_EQ(p.Attrs(15, 22, 15), std::string(15, 'R')); });
  journey.Back().Then([&] {
    EXPECT_EQ(p.Attrs(11, 3, 18), std::string(18, 'R')) << "the main menu reopens on the class chosen";
  });
  journey.Incident(17, 3).Then([&] {
    EXPECT_EQ(p.Attrs(11, 22, 20), std::string(20, 'R')) << "a new choice opens the topic menu on its first topic";
  });
  VisitTopic(Topic::kCases);
  journey.Back().Quit();
  RunLoop();
  ASSERT_EQ(watched.visits.size(), 3u);
  EXPECT_EQ(watched.visits[0].titleBox, "║  pyrimidine analog intrathecal overdose ║");
  EXPECT_EQ(watched.visits[1].titleBox, "║  pyrimidine analog intrathecal overdose ║");
  EXPECT_TRUE(watched.visits[2].titleBox.starts_with("║  podophyllin injection ║")) << watched.visits[2].titleBox;
  EXPECT_EQ(watched.visits[2].incident, 19);
}


// Find, opened from the main menu: a name chosen there opens the topic
// menu of its incident as a choice from the main menu would, and the main
// menu reopens on its class.
TEST_F(MainLoopTest, ANameFoundOpensItsIncidentAsAChoiceFromTheMainMenu) {
  journey.Incident(9, 2);  // nitrogen mustard IV overdose, incident 6
  VisitTopic(Topic::kToxicities);
  // From its topic menu, Find: melphalan leads to the same incident.
  p.Key(keys::Char('/'));
  for (char c : std::string_view("melphalan")) p.Key(keys::Char(c));
  p.Key(keys::kEnter);
  p.Then([&] { EXPECT_EQ(p.Attrs(11, 22, 20), std::string(20, 'R')) << "the topic menu on its first topic"; });
  p.Key(keys::kDown);
  p.Key(keys::kEnter);  // the toxicities again
  p.Key(keys::kEsc);
  p.Key(keys::kEsc);  // to the main menu
  // Find from the main menu: the vinca alkaloids' intrathecal injection.
  p.Then([&] { EXPECT_EQ(p.Attrs(9, 3, 17), std::string(17, 'R')) << "on nitrogen mustards"; });
  p.Key(keys::F(3));
  for (char c : std::string_view("vincristine")) p.Key(keys::Char(c));
  p.Key(keys::kDown);  // its second incident
  p.Key(keys::kEnter);
  p.Key(keys::kEnter);  // case characteristics
  p.Key(keys::kEsc);
  p.Key(keys::kEsc);
  p.Then([&] { EXPECT_EQ(p.Attrs(13, 3, 15), std::string(15, 'R')) << "the main menu on vinca alkaloids"; });
  p.Key(keys::kEsc);
  RunLoop();
  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[1].topic, Topic::kToxicities);
  EXPECT_EQ(v[1].incident, 6);
  EXPECT_EQ(v[1].read, kFilesOf.at(Topic::kToxicities)) << "read afresh, as after a choice from the main menu";
  EXPECT_FALSE(v[1].at) << "a name opens no line";
  EXPECT_EQ(v[2].incident, 13);
}

// A line found opens its topic there, under its incident's title; ESC
// through the topic comes back to Find as it was left, and ESC there to
// the main menu as it was. The shared lists open under the title of the
// incident whose topic menu Find was opened from.
TEST_F(MainLoopTest, ALineFoundOpensItsTopicAndEscComesBackToFind) {
  std::string find;
  p.Key(keys::kDown, 3);
  p.Key(keys::Char('/'));
  for (char c : std::string_view("line 14 of 15")) p.Key(keys::Char(c));
  p.Then([&] { find = p.Rows(4, kRows - 1); });
  p.Key(keys::kEnter);
  journey.Then([&] {
    watched.visits.back().picture = p.Rows(4, kRows - 1);
    watched.visits.back().titleBox = p.Text(2, 37);
  });
  p.Key(keys::kEsc, 2);  // the text, the measures
  p.Then([&] { EXPECT_EQ(p.Rows(4, kRows - 1), find) << "Find as it was left"; });
  p.Key(keys::kEsc);
  p.Then([&] { EXPECT_EQ(p.Attrs(10, 3, 18), std::string(18, 'R')) << "the main menu on its line"; });
  // From the topic menu of incident 7: a line of the references.
  p.Key(keys::kEnter);
  p.Key(keys::kEnter);
  p.Key(keys::Char('/'));
  for (char c : std::string_view("reference 3.")) p.Key(keys::Char(c));
  p.Key(keys::kEnter);
  journey.Then([&] { watched.visits.back().titleBox = p.Text(2, 37); });
  p.Key(keys::kEsc, 2);
  p.Then([&] { EXPECT_EQ(p.Attrs(11, 22, 20), std::string(20, 'R')) << "back in the topic menu it was opened from"; });
  p.Key(keys::kEsc, 2);
  RunLoop(true);
  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].topic, Topic::kManagement);
  EXPECT_EQ(v[0].incident, 1);
  ASSERT_TRUE(v[0].at);
  EXPECT_EQ(v[0].at->in, TopicPlace::In::kSection);
  EXPECT_TRUE(v[0].titleBox.starts_with("║  methotrexate intrathecal overdose ║")) << v[0].titleBox;
  EXPECT_NE(v[0].picture.find("Line 14 of 15"), std::string::npos) << v[0].picture;
  EXPECT_EQ(v[1].topic, Topic::kReferences);
  EXPECT_EQ(v[1].incident, 7);
  EXPECT_TRUE(v[1].titleBox.starts_with("║  platinum compound IV overdose ║")) << v[1].titleBox;
}

// '/' and F3 open Find over a topic and over the "Incident" submenu: ESC
// gives the screen back as it was, and a match chosen there opens as one
// chosen from the menus, the screens under it gone back the way ESC takes
// them.
TEST_F(MainLoopTest, FindOpensOverATopicAndTheSubmenuAndEscGivesThemBack) {
  std::string topic, submenu;
  journey.Incident(9, 2);  // incident 6
  journey.Topic(5);        // the references
  p.Key(keys::kDown, 3);
  p.Then([&] { topic = p.Rows(1, kRows - 1); });
  p.Key(keys::Char('/'));
  p.Then([&] { EXPECT_NE(p.Text(5).find("Find: _"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::Char('x'));
  p.Key(keys::kEsc);
  p.Then([&] { EXPECT_EQ(p.Rows(1, kRows - 1), topic) << "the references as they were"; });
  p.Key(keys::kDown);
  p.Then([&] { EXPECT_NE(p.Rows(1, kRows - 1), topic) << "the references take keys again"; });
  // Now a line of a management text of another incident.
  p.Key(keys::F(3));
  for (char c : std::string_view("line 14 of 15")) p.Key(keys::Char(c));
  p.Key(keys::kEnter);
  p.Key(keys::kEsc, 2);  // the text, the measures: Find as it was left
  p.Then([&] { EXPECT_NE(p.Text(5).find("Find: line 14 of 15_"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::kEsc);  // to the topic menu Find was opened over
  p.Then([&] {
    EXPECT_NE(p.Rows(6, 8).find("nitrogen mustard IV overdose"), std::string::npos) << p.Rows(0, kRows - 1);
    EXPECT_EQ(p.Attrs(15, 22, 15), std::string(15, 'R')) << "on the references, the topic left";
  });
  p.Key(keys::kEsc);
  // The submenu of nitrogen mustards: Find over it and back.
  p.Key(keys::kEnter);
  p.Key(keys::kDown);
  p.Then([&] { submenu = p.Rows(1, kRows - 1); });
  p.Key(keys::Char('/'));
  p.Key(keys::kEsc);
  p.Then([&] { EXPECT_EQ(p.Rows(1, kRows - 1), submenu) << "the submenu as it was"; });
  p.Key(keys::Char('/'));
  for (char c : std::string_view("vincristine")) p.Key(keys::Char(c));
  p.Key(keys::kEnter);
  p.Then([&] { EXPECT_NE(p.Rows(6, 8).find("vinca alkaloid IV overdose"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::kEsc, 2);
  RunLoop(true);
  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].topic, Topic::kReferences);
  EXPECT_EQ(v[1].topic, Topic::kManagement);
  EXPECT_EQ(v[1].incident, 1);
  EXPECT_TRUE(v[1].at);
}

// A letter in the main menu or the topic menu opens Find with it typed;
// the empty Find lists the incidents opened, latest first, and Enter opens
// one's topic menu.
TEST_F(MainLoopTest, ALetterOpensFindAndTheEmptyFindListsTheIncidentsOpened) {
  journey.Incident(17, 1);  // podophyllin oral poisoning
  p.Key(keys::kEsc);
  for (char c : std::string_view("melphalan")) p.Key(keys::Char(c));
  p.Then([&] { EXPECT_NE(p.Text(5).find("Find: melphalan_"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::kEnter);
  p.Then([&] { EXPECT_NE(p.Rows(6, 8).find("nitrogen mustard IV overdose"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::Char('q'));
  p.Then([&] { EXPECT_NE(p.Text(5).find("Find: q_"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::kBackspace);
  p.Then([&] {
    EXPECT_NE(p.Text(6).find("Incidents opened, latest first."), std::string::npos) << p.Rows(0, kRows - 1);
    EXPECT_NE(p.Text(8).find("nitrogen mustard IV overdose"), std::string::npos) << p.Rows(0, kRows - 1);
    EXPECT_NE(p.Text(9).find("nitrogen mustards ─ IV overdose"), std::string::npos) << p.Rows(0, kRows - 1);
    EXPECT_NE(p.Text(10).find("podophyllin oral poisoning"), std::string::npos) << p.Rows(0, kRows - 1);
    EXPECT_EQ(p.Text(12, 1, 78), std::string(78, ' ')) << "each incident once";
  });
  p.Key(keys::kDown);
  p.Key(keys::kEnter);
  p.Then([&] { EXPECT_NE(p.Rows(6, 8).find("podophyllin oral poisoning"), std::string::npos) << p.Rows(0, kRows - 1); });
  p.Key(keys::Char('3'));  // the interventions, by their number
  p.Key(keys::kEsc, 3);
  RunLoop(true);
  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].topic, Topic::kInterventions);
  EXPECT_EQ(IncidentTitle(v[0].incident), "podophyllin oral poisoning");
}

// A topic Find opened for another incident leaves that incident's lines on
// the shelf: the topic menu's incident reads its own again.
TEST_F(MainLoopTest, AfterFindShowedAnotherIncidentsTopicTheTopicReadsAgain) {
  journey.Incident(9, 2);  // incident 6
  VisitTopic(Topic::kManagement);
  VisitTopic(Topic::kManagement);
  p.Key(keys::Char('/'));
  for (char c : std::string_view("line 14 of 15")) p.Key(keys::Char(c));  // incident 1's
  p.Key(keys::kEnter);
  p.Key(keys::kEsc, 3);  // the text, the measures, Find
  p.Key(keys::kEnter);   // the management of incident 6 again
  p.Key(keys::kEsc);
  p.Key(keys::kEnter);
  p.Key(keys::kEsc);
  p.Key(keys::kEsc, 2);
  RunLoop(true);
  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 5u);
  std::vector<bool> reads;
  for (const Visit& visit : v) reads.push_back(!visit.read.empty());
  EXPECT_EQ(reads, (std::vector<bool>{true, false, true, true, false}));
  EXPECT_EQ(v[2].incident, 1);
  EXPECT_EQ(v[3].incident, 6);
}
// A topic whose file is damaged names it on row 24 while it shows, but not
// over Find opened over it, whose window's bottom edge stands there; ESC in
// Find gives the topic back with its line.
TEST_F(MainLoopTest, TheDamageLineStaysOffFindOverTheTopic) {
  files.Put("sortref.cdf", std::string(193 * 78, '\0'));
  std::string topicRow, findRow, backRow;
  journey.Incident(9, 2);
  journey.Topic(5);
  journey.Then([&] { topicRow = p.Text(kRows - 1); });
  p.Key(keys::Char('/'));
  p.Then([&] { findRow = p.Text(kRows - 1); });
  p.Key(keys::kEsc);
  p.Then([&] { backRow = p.Text(kRows - 1); });
  p.Key(keys::kEsc);
  journey.Back().Quit();
  RunLoop(true);
  EXPECT_NE(topicRow.find("sortref.cdf is damaged"), std::string::npos) << topicRow;
  EXPECT_EQ(findRow, "╚" + testing::Repeat("═", kCols - 2) + "╝") << "Find's window, whole";
  EXPECT_EQ(backRow, topicRow);
}

// The set the files hold with every "laceholder" spelt "laceholdex" and
// every "Demonstration" "Demonstratiox": the same layout, told apart on
// every topic's first picture. Applied to a picture of the sample, it gives
// the picture of the other set.
std::string Retagged(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string_view, char>{"laceholder", 'x'}, {"Demonstration", 'x'}}) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += from.size()) {
      text[at + from.size() - 1] = to;
    }
  }
  return text;
}

MemoryFiles RetaggedSet(const MemoryFiles& files) {
  MemoryFiles other;
  for (std::string_view name : layout::kFileNames) {
    std::unique_ptr<DataFile> f = files.Open(name);
    std::string bytes(1 << 20, '\0');
    bytes.resize(f->ReadAt(0, bytes));
    other.Put(name, Retagged(std::move(bytes)));
  }
  return other;
}

// The set replaced whole during the run, as a rebuild or the data tool's
// preview replaces the folder: from then on every topic, those read once
// per run too, and Find show the new set; Find's match opens its line in
// the new set.
TEST_F(MainLoopTest, AfterTheSetIsReplacedEveryTopicAndFindShowTheNewSet) {
  const MemoryFiles other = RetaggedSet(files);
  const auto findCount = [&](std::string_view query, std::string& count) {
    p.Key(keys::Char('/'));
    for (char c : query) p.Key(keys::Char(c));
    p.Then([&] { count = p.Text(6); });
  };
  std::string countBefore, countAfter;
  journey.Incident(9, 2);  // incident 6
  for (int t = 1; t <= kTopicCount; ++t) VisitTopic(static_cast<Topic>(t - 1));
  findCount("placeholdex", countBefore);
  p.Key(keys::kEsc);
  journey.Then([&] { files.ReplaceAll(other); });
  for (int t = 1; t <= kTopicCount; ++t) VisitTopic(static_cast<Topic>(t - 1));
  findCount("placeholdex reference", countAfter);
  p.Key(keys::kEnter);  // the best match: a line of a shared list
  journey.Then([&] { watched.visits.back().picture = p.Rows(4, kRows - 1); });
  p.Key(keys::kEsc, 2);  // the topic, then Find
  journey.Back().Quit();
  RunLoop(true);

  const std::vector<Visit>& v = watched.visits;
  ASSERT_EQ(v.size(), 2u * kTopicCount + 1);
  for (int t = 0; t < kTopicCount; ++t) {
    const Visit& old = v[static_cast<std::size_t>(t)];
    const Visit& now = v[static_cast<std::size_t>(t + kTopicCount)];
    EXPECT_FALSE(old.read.empty()) << "first visit of topic " << t + 1;
    EXPECT_EQ(now.read, kFilesOf.at(now.topic)) << "topic " << t + 1 << " reads the new set";
    EXPECT_NE(now.picture, old.picture) << "topic " << t + 1;
    EXPECT_EQ(now.picture, Retagged(old.picture)) << "topic " << t + 1 << " shows the new set alone";
  }
  EXPECT_TRUE(countBefore.find("No match") != std::string::npos) << countBefore;
  EXPECT_TRUE(countAfter.find(" match") != std::string::npos && countAfter.find("No match") == std::string::npos) << countAfter;
  const Visit& found = v.back();
  ASSERT_TRUE(found.at);
  EXPECT_EQ(found.incident, 6) << "a shared list, under the incident Find was opened from";
  EXPECT_NE(found.picture.find("laceholdex"), std::string::npos) << found.picture;
  EXPECT_EQ(found.picture.find("laceholder"), std::string::npos) << found.picture;
}
}  // namespace
}  // namespace misadose
