// Journeys through the program on the sample data set, as a user takes
// them: through the menus into each topic, to the end of its lists and back.
// What each screen must show comes from the sample's source, read by the
// data tool's own reader; the fixed texts of the screens are written out.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"

namespace misadose::testing {
namespace {

using data::Incident;

const std::string kShade80 = Repeat("▒", 80);

// The top edge of a framed window from column 0 to 79 with a centred title.
std::string TitledEdge(const std::string& title) {
  const int cells = CellCount(title);
  const int left = (78 - cells) / 2;
  return "╔" + Repeat("═", left) + title + Repeat("═", 78 - left - cells) + "╗";
}

class Journey : public ::testing::Test {
 protected:
  // Starts the program in `dir` and passes the title screen and the two
  // pages.
  void Start(const std::string& dir = SampleDataDir()) {
    PtyOptions o;
    o.workDir = dir;
    t = std::make_unique<PtyTerminal>(o);
    ASSERT_TRUE(PassFrontMatter(*t)) << t->Dump();
  }

  // ESC from a topic: back in the topic menu, on the topic just left.
  void BackToTopicMenu(const std::string& title, const std::string& topic) {
    t->Send(Key::Esc);
    const int row = TopicRow(topic);
    ASSERT_TRUE(Shows(
        *t,
        [&](const PtyTerminal& s) {
          return ShowsTopicMenu(s, title) && Attrs(s, row, 22, static_cast<int>(topic.size())) ==
                                                 std::string(topic.size(), 'R');
        },
        "the topic menu on \"" + topic + "\""));
  }

  static int TopicRow(const std::string& topic) {
    const char* const topics[] = {"Case characteristics", "Reported toxicities and complications",
                                  "Reported interventions", "Suggested management",
                                  "Case references",      "Nonenglish references"};
    for (int i = 0; i < 6; ++i) {
      if (topic == topics[i]) return 11 + i;
    }
    return -1;
  }

  static const Incident& Sample(int incident) { return SampleData().incidents[static_cast<std::size_t>(incident - 1)]; }

  std::unique_ptr<PtyTerminal> t;
};

// Nothing chosen but an incident, then ESC out one level at a time: the
// topic menu back to the main menu, the reopened "Incident" submenu back to
// it, and the main menu to the end: exit code 0, the terminal as it was.
TEST_F(Journey, AnIncidentChosenThenEscapeToTheEndRestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "nitrogen mustards", "IV overdose"));
  ASSERT_TRUE(Shows(
      *t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "nitrogen mustard IV overdose"); },
      "\"nitrogen mustard IV overdose\" in the title box"));
  EXPECT_TRUE(ShowsAttrs(*t, 11, 22, std::string(20, 'R')));

  // Back on the drug just used, the title box gone.
  auto mainMenuOnNitrogenMustards = [](const PtyTerminal& s) {
    return ShowsMainScreen(s) && Attrs(s, 9, 3, 17) == std::string(17, 'R') && s.Text(7, 24, 56) == Repeat("▒", 56) &&
           s.Text(22, 0, 16) == "║  ESC exits.  ║";
  };
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, mainMenuOnNitrogenMustards, "the main menu on \"nitrogen mustards\", the title box gone"));
  t->Send(Key::Enter);
  ASSERT_TRUE(ShowsAt(*t, 8, 25, "╔" + Repeat("═", 4) + "Incident" + Repeat("═", 4) + "╗"));
  ASSERT_TRUE(ShowsAt(*t, 9, 25, "║ oral poisoning ║▒║ chlorambucil ║"));
  ASSERT_TRUE(ShowsAt(*t, 22, 0, "║ ESC returns. ║"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, mainMenuOnNitrogenMustards, "the main menu again, the submenu gone"));

  t->Send(Key::Esc);
  auto end = t->WaitExit(kScreenWait);
  ASSERT_TRUE(end) << t->Dump();
  EXPECT_EQ(*end, Exited(0)) << Describe(*end);
  EXPECT_FALSE(t->AltScreen());
  EXPECT_TRUE(t->CursorVisible());
  const struct termios modes = t->Modes();
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  constexpr tcflag_t kLocal = ECHO | ICANON | ISIG | IEXTEN;
  EXPECT_EQ(modes.c_lflag & kLocal, t->InitialModes().c_lflag & kLocal);
  EXPECT_EQ(t->ScreenText().find("▒"), std::string::npos) << t->Dump();
}

// Topic 1: the case window over the comments, scrolled to its last line.
TEST_F(Journey, CaseCharacteristicsShowTheRecordAndItsComments) {
  const Incident& incident = Sample(11);
  const data::CaseRecord& c = incident.cases;
  auto pair = [&](layout::cases::Pair p, int line) {
    return Trimmed(c.pairs[static_cast<std::size_t>(p)][static_cast<std::size_t>(line)]);
  };
  auto two = [](std::string left, const std::string& right, std::size_t at) {
    left.resize(std::max(left.size(), at), ' ');
    return left + right;
  };
  using enum layout::cases::Pair;
  const std::vector<std::string> lines = {
      "Number of cases: " + Trimmed(c.numberOfCases),
      "",
      two("Age (mean/yr): " + pair(kAge, 0), "Weight (mean/kg): " + pair(kWeight, 0), 34),
      two(pair(kAge, 1), pair(kWeight, 1), 34),
      "",
      two("Dose (mean/mg): " + pair(kDose, 0), "Normalized dose (mean/mg/kg): " + pair(kNormalizedDose, 0), 34),
      two(pair(kDose, 1), pair(kNormalizedDose, 1), 34),
      "",
      "Time to discovery (mean/h): " + pair(kDiscovery, 0),
      pair(kDiscovery, 1),
      "",
      "Prior exposure to drug (mean/wk): " + pair(kPriorExposure, 0),
      pair(kPriorExposure, 1),
      "",
      two("Time to death (mean/days): " + pair(kDeath, 0), "Number of deaths: " + Trimmed(c.numberOfDeaths), 50),
      pair(kDeath, 1),
  };
  ASSERT_GE(c.comments.size(), 2u);
  const int comments = static_cast<int>(c.comments.size());

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "anthracyclines", "IV overdose"));
  ASSERT_TRUE(ChooseTopic(*t, "Case characteristics"));
  ASSERT_TRUE(Shows(
      *t, [](const PtyTerminal& s) { return ShowsTitleTopRight(s, "anthracycline IV overdose"); },
      "the title box at the top right"));
  ASSERT_TRUE(ShowsAt(*t, 5, 0,
                      TitledEdge("Case characteristics" + Repeat("═", 10) + "Cursor keys scroll" + Repeat("═", 10) +
                                     "ESC returns")));
  ASSERT_TRUE(ShowsLines(*t, 6, 1, 78, std::vector<std::string>(lines.begin(), lines.begin() + 10)));
  // The comments window below, as high as its lines.
  EXPECT_TRUE(ShowsAt(*t, 17, 0, TitledEdge("Comments")));
  for (int i = 0; i < comments; ++i) {
    EXPECT_TRUE(ShowsAt(*t, 18 + i, 0, "║ " + Cells(c.comments[static_cast<std::size_t>(i)], 76) + " ║"));
  }
  EXPECT_TRUE(ShowsAt(*t, 18 + comments, 0, "╚" + Repeat("═", 78) + "╝"));
  for (int r = 19 + comments; r <= 23; ++r) EXPECT_TRUE(ShowsAt(*t, r, 0, kShade80)) << "row " << r;

  // Six lines down the view shows lines 7 to 16, and no further.
  for (int i = 0; i < 6; ++i) t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 6, 1, 78, std::vector<std::string>(lines.begin() + 6, lines.end())));
  ASSERT_TRUE(DownChangesNothing(*t, 6, 15, 1, 78));
  ASSERT_NO_FATAL_FAILURE(BackToTopicMenu("anthracycline IV overdose", "Case characteristics"));
  // Both windows are gone.
  for (int r : {18, 19, 23}) EXPECT_TRUE(ShowsAt(*t, r, 0, kShade80)) << "row " << r;
}

// Topic 2: the list of toxicities under the time scale, scrolled to its end.
TEST_F(Journey, ToxicitiesScrollToTheEndOfTheList) {
  std::vector<std::string> lines;
  for (const data::ToxicityEntry& e : Sample(6).toxicities) {
    lines.push_back(e.first);
    if (HasText(e.second)) lines.push_back(e.second);
    if (HasText(e.third)) lines.push_back(e.third);
    lines.push_back("");
  }
  lines.push_back("");
  lines.push_back("End of reported toxicities and complications");
  ASSERT_GT(lines.size(), 14u);

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "nitrogen mustards", "IV overdose"));
  ASSERT_TRUE(ChooseTopic(*t, "Reported toxicities and complications"));
  ASSERT_TRUE(ShowsAt(*t, 5, 0, TitledEdge("Reported toxicities" + Repeat("═", 22) + "ESC returns")));
  const std::string scale = "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d";
  const std::string legend = "Cursor moves up and down  ──  ├ = start     ┤ = stop     > = more than 60 days";
  ASSERT_TRUE(ShowsLines(*t, 8, 2, 77, std::vector<std::string>(lines.begin(), lines.begin() + 14)));
  EXPECT_TRUE(ShowsAt(*t, 6, 1, "Cases (fatalities)                     Mean onset, duration, and stop times:"));
  EXPECT_TRUE(ShowsAt(*t, 7, 32, scale));
  EXPECT_TRUE(ShowsAttrs(*t, 7, 32, std::string(45, '#')));
  EXPECT_TRUE(ShowsAt(*t, 23, 1, legend));
  EXPECT_TRUE(ShowsAttrs(*t, 23, 1, std::string(78, '#')));

  for (std::size_t i = 14; i < lines.size(); ++i) t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 8, 2, 77, std::vector<std::string>(lines.end() - 14, lines.end())));
  EXPECT_TRUE(ShowsAt(*t, 21, 2, "End of reported toxicities and complications"));
  // The heading, the scale and the legend did not move.
  EXPECT_TRUE(ShowsAt(*t, 7, 32, scale));
  EXPECT_TRUE(ShowsAt(*t, 23, 1, legend));
  ASSERT_TRUE(DownChangesNothing(*t, 8, 21, 2, 77));
  ASSERT_NO_FATAL_FAILURE(BackToTopicMenu("nitrogen mustard IV overdose", "Reported toxicities and complications"));
}

// Topic 3: an indication chosen in the selector, its chart with the scale
// and the legend, scrolled to its end, and back to the selector.
TEST_F(Journey, InterventionsShowTheChartOfAnIndication) {
  const Incident& incident = Sample(1);
  ASSERT_GE(incident.indications.size(), 2u);
  const data::Indication& first = incident.indications[0];
  std::vector<std::string> lines;
  for (const data::Therapy& th : first.therapies) {
    lines.insert(lines.end(), th.lines.begin(), th.lines.end());
    lines.push_back("");
  }
  ASSERT_GT(lines.size(), 12u);
  ASSERT_GT(first.name.size(), 37u);  // cut in the selector, whole over the chart

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "methotrexate", "intrathecal overdose"));
  ASSERT_TRUE(ChooseTopic(*t, "Reported interventions"));
  ASSERT_TRUE(ShowsAt(*t, 5, 0, TitledEdge("Reported interventions" + Repeat("═", 22) + "ESC returns")));
  auto selector = [&](const PtyTerminal& s) {
    return s.Text(10, 20, 40) == "╔════Indications═════Scroll to view════╗" &&
           s.Text(11, 22, 37) == Cells(first.name, 37) && s.Text(12, 37, 6) == "    ▼ " &&
           s.Text(16, 8, 65) == "Press [Enter] to view the reported therapies for this indication.";
  };
  ASSERT_TRUE(Shows(*t, selector, "the selector on the first indication"));
  EXPECT_TRUE(ShowsAttrs(*t, 12, 41, "#"));
  EXPECT_TRUE(ShowsAttrs(*t, 16, 8, std::string(65, '#')));

  t->Send(Key::Enter);
  const std::string name = Cells(first.name, first.name.size());
  ASSERT_TRUE(ShowsAt(*t, 7, 3, "║ " + name + " ║"));
  ASSERT_TRUE(ShowsLines(*t, 10, 1, 78, std::vector<std::string>(lines.begin(), lines.begin() + 12)));
  EXPECT_TRUE(ShowsAt(*t, 8, 33, "Onset, duration, and stop times:"));
  EXPECT_TRUE(ShowsAt(*t, 9, 33, "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d"));
  EXPECT_TRUE(ShowsAttrs(*t, 9, 33, std::string(45, '#')));
  EXPECT_TRUE(ShowsAt(*t, 23, 2, "√=fatality                      ├=start  ┤=stop  >=more than 60 days"));
  EXPECT_TRUE(ShowsAttrs(*t, 23, 2, std::string(68, '#')));
  // More lines below: "▼" in the title box, no "▲".
  EXPECT_TRUE(ShowsAt(*t, 8, 5, "  ▼"));

  for (std::size_t i = 12; i < lines.size(); ++i) t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 10, 1, 78, std::vector<std::string>(lines.end() - 12, lines.end())));
  ASSERT_TRUE(ShowsAt(*t, 8, 5, "▲  "));
  EXPECT_TRUE(ShowsAttrs(*t, 8, 5, "#"));
  ASSERT_TRUE(DownChangesNothing(*t, 10, 21, 1, 78));

  // ESC: the selector again, on the same indication, over the emptied
  // window.
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, selector, "the selector back on the first indication"));
  for (int r : {6, 7, 8, 9, 19, 20, 21, 22, 23}) EXPECT_TRUE(ShowsAt(*t, r, 1, std::string(78, ' '))) << "row " << r;

  // The next indication, then ESC twice: out of the topic.
  t->Send(Key::Down);
  ASSERT_TRUE(ShowsAt(*t, 11, 22, Cells(incident.indications[1].name, 37)));
  ASSERT_TRUE(ShowsAt(*t, 12, 37, "▲"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(
      *t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
      "the topic menu"));
}

// Topic 4: the menu of measures, one measure's text under its heading box,
// scrolled to its end, and back to the menu on the same measure.
TEST_F(Journey, ManagementShowsTheTextOfAMeasure) {
  const Incident& incident = Sample(15);
  const std::size_t pairs = incident.measures.size();
  ASSERT_GE(pairs, 3u);
  const data::Measure& third = incident.measures[2];
  ASSERT_GT(third.text.size(), 12u);

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "cyclosporin", "IM overdose"));
  ASSERT_TRUE(ChooseTopic(*t, "Suggested management"));
  ASSERT_TRUE(ShowsAt(*t, 5, 5, "╔══════Suggested Management" + Repeat("═", 14) + "When to consider" +
                                    Repeat("═", 12) + "╗"));
  for (std::size_t k = 0; k < pairs; ++k) {
    const int row = 6 + 2 * static_cast<int>(k);
    EXPECT_TRUE(ShowsAt(*t, row, 8, Cells(incident.measures[k].name, 38))) << "row " << row;
    EXPECT_TRUE(ShowsAt(*t, row, 46, Cells(incident.measures[k].when, 28))) << "row " << row;
  }
  EXPECT_TRUE(ShowsAt(*t, 6 + 2 * static_cast<int>(pairs), 5, "╚" + Repeat("═", 68) + "╝"));
  EXPECT_TRUE(ShowsAt(*t, 23, 9, "Cursor keys scroll.  Press [Enter] to select.  [ESC] returns."));

  ASSERT_TRUE(Choose(*t, Cells(third.name, third.name.size()), 8, 6, 22));
  const std::string name = Cells(third.name, third.name.size());
  ASSERT_TRUE(ShowsAt(*t, 7, 3, "║ " + name + " ║"));
  ASSERT_TRUE(ShowsLines(*t, 10, 2, 76, std::vector<std::string>(third.text.begin(), third.text.begin() + 12)));
  EXPECT_TRUE(ShowsAt(*t, 5, 0, TitledEdge("Suggested management" + Repeat("═", 35) + "ESC returns")));
  EXPECT_TRUE(ShowsAt(*t, 23, 31, "Cursor keys scroll."));
  EXPECT_TRUE(ShowsAt(*t, 8, 10, "  ▼"));
  EXPECT_TRUE(ShowsAttrs(*t, 8, 12, "#"));

  for (std::size_t i = 12; i < third.text.size(); ++i) t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 10, 2, 76, std::vector<std::string>(third.text.end() - 12, third.text.end())));
  ASSERT_TRUE(ShowsAt(*t, 8, 10, "▲  "));
  ASSERT_TRUE(DownChangesNothing(*t, 10, 21, 2, 76));

  t->Send(Key::Esc);
  const int row = 10;  // the third pair
  ASSERT_TRUE(Shows(
      *t,
      [&](const PtyTerminal& s) {
        return s.Text(row, 8, static_cast<int>(third.name.size())) == name &&
               Attrs(s, row, 8, static_cast<int>(third.name.size())) == std::string(third.name.size(), 'R') &&
               Attrs(s, 6, 8, 1) == ".";
      },
      "the menu back on the third measure"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(
      *t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "cyclosporin:  all incidents"); }, "the topic menu"));
}

// Topic 5: the reference list, scrolled to the last line it reaches.
TEST_F(Journey, CaseReferencesScrollToLine190) {
  std::vector<std::string> lines = SampleData().references;
  lines.resize(190);

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "podophyllin", "injection"));
  ASSERT_TRUE(ChooseTopic(*t, "Case references"));
  ASSERT_TRUE(ShowsAt(*t, 5, 0, TitledEdge("References" + Repeat("═", 35) + "ESC returns")));
  ASSERT_TRUE(ShowsLines(*t, 7, 2, 76, std::vector<std::string>(lines.begin(), lines.begin() + 15)));
  EXPECT_TRUE(ShowsAt(*t, 23, 28, "   Cursor keys scroll.  ▼"));
  EXPECT_TRUE(ShowsAttrs(*t, 23, 52, "#"));

  for (int i = 0; i < 175; ++i) t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 7, 2, 76, std::vector<std::string>(lines.end() - 15, lines.end())));
  ASSERT_TRUE(ShowsAt(*t, 23, 28, "▲  Cursor keys scroll.   "));
  EXPECT_TRUE(ShowsAttrs(*t, 23, 28, "#"));
  ASSERT_TRUE(DownChangesNothing(*t, 7, 21, 2, 76));
  ASSERT_NO_FATAL_FAILURE(BackToTopicMenu("podophyllin injection", "Case references"));
}

// Topic 6: the introduction, the citations one at a time, an abstract
// opened and scrolled, and ESC back to the list.
TEST_F(Journey, NonEnglishReferencesOpenAnAbstract) {
  const std::vector<data::NonEnglishReference>& refs = SampleData().nonEnglish;
  ASSERT_GE(refs.size(), 2u);
  const std::vector<std::string>& abstract = refs[0].abstract;
  ASSERT_GT(abstract.size(), 7u);
  ASSERT_TRUE(refs[1].abstract.empty());

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ChooseIncident(*t, "platinum compounds", "IV overdose"));
  ASSERT_TRUE(ChooseTopic(*t, "Nonenglish references"));
  ASSERT_TRUE(ShowsAt(*t, 6, 10, "There are a number of references in the nonenglish litera-"));
  EXPECT_TRUE(ShowsAt(*t, 14, 10, "also presented in this section."));
  EXPECT_TRUE(ShowsAt(*t, 16, 27, "Press any key to proceed"));
  EXPECT_TRUE(ShowsAt(*t, 5, 7, "╔" + Repeat("═", 64) + "╗"));

  t->Send(" ");
  const std::string prompt = "Press [Enter] for abstract of reference.";
  auto citation = [&](std::size_t i) {
    return std::vector<std::string>(refs[i].citation.begin(), refs[i].citation.end());
  };
  ASSERT_TRUE(ShowsLines(*t, 6, 2, 76, citation(0)));
  EXPECT_TRUE(ShowsAt(*t, 5, 0, TitledEdge("Nonenglish references" + Repeat("═", 35) + "ESC returns")));
  EXPECT_TRUE(ShowsAt(*t, 11, 3, "▼  Cursor keys scroll.      " + prompt));
  EXPECT_TRUE(ShowsAttrs(*t, 11, 3, "#"));
  EXPECT_TRUE(ShowsAt(*t, 13, 0, kShade80));

  // The second reference has no abstract: no prompt, and Enter does nothing.
  t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 6, 2, 76, citation(1)));
  ASSERT_TRUE(ShowsAt(*t, 11, 3, "▼▲ Cursor keys scroll." + std::string(46, ' ')));
  t->Send(Key::Enter);
  t->Send(Key::Up);
  ASSERT_TRUE(ShowsLines(*t, 6, 2, 76, citation(0)));
  ASSERT_TRUE(ShowsAt(*t, 11, 3, "▼  Cursor keys scroll.      " + prompt));
  EXPECT_TRUE(ShowsAt(*t, 13, 0, kShade80));

  t->Send(Key::Enter);
  ASSERT_TRUE(ShowsLines(*t, 15, 2, 76, std::vector<std::string>(abstract.begin(), abstract.begin() + 7)));
  EXPECT_TRUE(ShowsAt(*t, 13, 0, "╔" + Repeat("═", 78) + "╗"));
  EXPECT_TRUE(ShowsAt(*t, 23, 28, "▼  Cursor keys scroll.   "));
  EXPECT_TRUE(ShowsAttrs(*t, 23, 28, "#"));

  for (std::size_t i = 7; i < abstract.size(); ++i) t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 15, 2, 76, std::vector<std::string>(abstract.end() - 7, abstract.end())));
  ASSERT_TRUE(ShowsAt(*t, 23, 28, "   Cursor keys scroll.  ▲"));
  EXPECT_TRUE(ShowsAttrs(*t, 23, 52, "#"));
  ASSERT_TRUE(DownChangesNothing(*t, 15, 21, 2, 76));

  // ESC closes the abstract: the list is still on the first reference.
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return s.Row(13) == kShade80; }, "the abstract window gone"));
  EXPECT_TRUE(ShowsAt(*t, 6, 2, Cells(refs[0].citation[0], 76)));
  ASSERT_NO_FATAL_FAILURE(BackToTopicMenu("platinum compound IV overdose", "Nonenglish references"));
}

// A data file missing from an otherwise complete folder: its notice, then
// the topic with an empty list, and the program goes on: another topic
// shows its data and ESC still ends it with 0.
struct MissingFile {
  std::string file;
  std::string topic;
  std::string windowTitle;
  int top, bottom, left, width;  // the list area, which stays blank
};

void PrintTo(const MissingFile& m, std::ostream* os) { *os << m.file; }

class MissingDataFile : public Journey, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingDataFile, ShowsItsNoticeThenAnEmptyList) {
  const MissingFile& m = GetParam();
  ScratchDir dir;
  std::filesystem::copy(SampleDataDir(), dir.path(), std::filesystem::copy_options::recursive);
  dir.Remove(m.file);
  ASSERT_FALSE(dir.Exists(m.file));

  ASSERT_NO_FATAL_FAILURE(Start(dir.str()));
  ASSERT_TRUE(ChooseIncident(*t, "methotrexate", "oral poisoning"));
  ASSERT_TRUE(ChooseTopic(*t, m.topic));

  const std::string message = "File not found:  \"" + m.file + "\"";
  const int width = static_cast<int>(message.size()) + 4;
  const int left = 40 - width / 2;
  ASSERT_TRUE(ShowsAt(*t, 11, left, "║ " + message + " ║"));
  EXPECT_TRUE(ShowsAt(*t, 10, left, "╔" + Repeat("═", width - 2) + "╗"));
  EXPECT_TRUE(ShowsAt(*t, 12, left, "╚" + Repeat("═", width - 2) + "╝"));
  EXPECT_TRUE(ShowsAttrs(*t, 11, left + 2, std::string(message.size(), '#')));

  // The notice goes by itself; the topic follows with nothing in its list.
  auto emptyTopic = [&](const PtyTerminal& s) {
    if (s.Row(5) != TitledEdge(m.windowTitle) || s.Row(11).find("File not found") != std::string::npos) {
      return false;
    }
    for (int r = m.top; r <= m.bottom; ++r) {
      if (s.Text(r, m.left, m.width) != std::string(static_cast<std::size_t>(m.width), ' ')) return false;
    }
    return true;
  };
  ASSERT_TRUE(Shows(*t, emptyTopic, "the topic with an empty list after the notice"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(
      *t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate oral poisoning"); }, "the topic menu"));

  ASSERT_TRUE(ChooseTopic(*t, "Case characteristics"));
  ASSERT_TRUE(ShowsAt(*t, 6, 1, "Number of cases: " + Trimmed(Sample(2).cases.numberOfCases)));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(
      *t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate oral poisoning"); }, "the topic menu"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, ShowsMainScreen, "the main menu"));
  t->Send(Key::Esc);
  auto end = t->WaitExit(kScreenWait);
  ASSERT_TRUE(end) << t->Dump();
  EXPECT_EQ(*end, Exited(0)) << Describe(*end);
}

const MissingFile kMissing[] = {
    {"tox.cdf", "Reported toxicities and complications", "Reported toxicities" + Repeat("═", 22) + "ESC returns", 8,
     21, 2, 76},
    // The selector opens empty, without arrows.
    {"therapy.cdx", "Reported interventions", "Reported interventions" + Repeat("═", 22) + "ESC returns", 11, 12, 21,
     38},
    {"sortref.cdf", "Case references", "References" + Repeat("═", 35) + "ESC returns", 7, 21, 2, 76},
};

std::string FileName(const ::testing::TestParamInfo<MissingFile>& p) {
  std::string name;
  for (char c : p.param.file) name += c == '.' ? '_' : c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(E2e, MissingDataFile, ::testing::ValuesIn(kMissing), FileName);

}  // namespace
}  // namespace misadose::testing
