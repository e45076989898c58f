// Find as a clinician types into it: a drug with a route, misspellings,
// routes in two letters, a reference's number, a case label with its
// value; Find opened from a topic and by typing a letter, the topic menu's
// digits, the hint on row 24 and the incidents opened, in a terminal on a
// data set made for it (the sample, with a few lines of its own).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "tools/file_writer.h"

namespace misadose::testing {
namespace {

// The Find window: the query on row 5, the count on row 6, the matches
// from row 8, two rows each (what matched from column 2, where it leads
// from column 4).
constexpr int kQueryRow = 5, kCountRow = 6, kFirstMatchRow = 8;
constexpr int kHeadCol = 2, kDetailCol = 4;

std::string BelowStatusLine(const PtyTerminal& t) { return t.ScreenText().substr(t.ScreenText().find('\n')); }

// The sample, with a toxicity that names a seizure in the first incident
// (methotrexate intrathecal overdose).
const ScratchDir& FixtureData() {
  static const ScratchDir* dir = [] {
    data::DataSet set = SampleData();
    set.incidents[0].toxicities.push_back({"  9 (2)  Seizure, placeholder entry", "         Demonstration only.", ""});
    auto* d = new ScratchDir;
    for (const data::FileImage& f : data::BuildFiles(set)) d->Write(f.name, f.bytes);
    return d;
  }();
  return *dir;
}

class FindQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    PtyOptions o;
    o.env["MISADOSE_DATA"] = FixtureData().str();
    o.workDir = dir.str();
    t = std::make_unique<PtyTerminal>(o);
    ASSERT_TRUE(PassFrontMatter(*t)) << t->Dump();
    ASSERT_TRUE(Shows(*t, ShowsMainScreen, "the main menu"));
  }

  // Types a query into Find (open) after clearing it; waits for `count`.
  ::testing::AssertionResult Query(std::string_view query, std::string_view count) {
    t->Send(std::string(60, '\x7f'));
    if (auto r = ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"); !r) return r;
    t->Send(query);
    if (auto r = ShowsAt(*t, kQueryRow, kHeadCol, "Find: " + std::string(query) + "_"); !r) return r;
    return ShowsAt(*t, kCountRow, kHeadCol, count);
  }
  // The first match: its two rows.
  ::testing::AssertionResult First(std::string_view head, std::string_view detail) {
    if (auto r = ShowsAt(*t, kFirstMatchRow, kHeadCol, head); !r) return r;
    return ShowsAt(*t, kFirstMatchRow + 1, kDetailCol, detail);
  }

  void Quit(int escapes) {
    for (int i = 0; i < escapes; ++i) t->Send(Key::Esc);
    auto end = t->WaitExit(milliseconds(5000));
    ASSERT_TRUE(end) << t->Dump();
    EXPECT_EQ(*end, Exited(0)) << Describe(*end);
  }

  ScratchDir dir;
  std::unique_ptr<PtyTerminal> t;
};

// A drug and a route (or an effect) find the names and lines that stand
// under an incident of that drug by that route: the words may be in the
// line or in the title of its incident.
TEST_F(FindQueries, ADrugWithARouteOrAnEffectFindsTheIncidentsOfBoth) {
  t->Send("/");
  ASSERT_TRUE(Query("vincristine intrathecal", ""));
  EXPECT_TRUE(First("vincristine ─ vinca alkaloids", "vinca alkaloid intrathecal injection"));
  ASSERT_TRUE(Query("melphalan iv", ""));
  EXPECT_TRUE(First("melphalan ─ nitrogen mustards", "nitrogen mustard IV overdose"));
  ASSERT_TRUE(Query("methotrexate oral", ""));
  EXPECT_TRUE(First("methotrexate", "methotrexate oral poisoning"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow + 2, kHeadCol, "oral poisoning ─ methotrexate"));
  ASSERT_TRUE(Query("methotrexate seizure", "1 match"));  // only the line: the title alone is no match
  EXPECT_TRUE(First("methotrexate intrathecal overdose ─ Reported toxicities and complications",
                    "9 (2)  Seizure, placeholder entry"));
  Quit(2);
}

// Words nothing holds give way to the nearest words of the index, and the
// screen says so; a word with nothing near is "No match".
TEST_F(FindQueries, MisspellingsShowTheNearestWordsAndSaySo) {
  t->Send("/");
  ASSERT_TRUE(Query("metotrexate", "No match for \"metotrexate\"; showing \"methotrexate\""));
  EXPECT_TRUE(First("methotrexate", "methotrexate intrathecal overdose"));
  ASSERT_TRUE(Query("etopside oral", "No match for \"etopside oral\"; showing \"etoposide oral\""));
  EXPECT_TRUE(First("etoposide ─ podophyllin", "podophyllin oral poisoning")) << t->Dump();
  ASSERT_TRUE(Query("zqxvbw", "No match"));
  EXPECT_EQ(t->Text(kFirstMatchRow, 0, 80), "║" + std::string(78, ' ') + "║");
  Quit(2);
}

// IT, PO and IV find their routes; a word of two letters matches at the
// start of a word only ("po" is not in "compounds").
TEST_F(FindQueries, RoutesInTwoLettersAndShortWordsAtWordStarts) {
  t->Send("/");
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"));
  t->Send("IT");
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: IT_"));
  EXPECT_TRUE(First("intrathecal overdose ─ methotrexate", "methotrexate intrathecal overdose"));
  ASSERT_TRUE(Query("po", ""));
  EXPECT_TRUE(First("oral poisoning ─ methotrexate", "methotrexate oral poisoning"));
  EXPECT_EQ(t->ScreenText().find("platinum compounds"), std::string::npos) << t->Dump();
  ASSERT_TRUE(Query("IV", ""));
  EXPECT_TRUE(First("IV overdose ─ dactinomycin", "dactinomycin IV overdose"));
  ASSERT_TRUE(Query("ni", ""));
  EXPECT_TRUE(First("nitrogen mustards", "nitrogen mustard oral poisoning"));
  Quit(2);
}

// A reference's number leads to the reference, before the pages where the
// number stands further on; a case label with its value, to that line.
TEST_F(FindQueries, ANumberAndALabelWithItsValue) {
  t->Send("/");
  ASSERT_TRUE(Query("63", ""));
  EXPECT_TRUE(First("Case references", "63. M\xc3\xbcller G, Example H. Demonstration reference 63."));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow + 3, kDetailCol, "Journal of Placeholder Studies 1982;62:62-63."));
  ASSERT_TRUE(Query("dose 10", ""));
  EXPECT_TRUE(First("methotrexate intrathecal overdose ─ Case characteristics", "Dose (mean/mg): 10 (demo)"));
  Quit(2);
}

// The hint on row 24 of the two menus, dim; no other screen has it. '/'
// in a topic opens Find over it and ESC gives the topic back as it was;
// digits choose a topic; a letter in the main menu opens Find with it.
TEST_F(FindQueries, TheHintFindOverATopicDigitsAndALetter) {
  const auto hint = [](const PtyTerminal& s) { return s.Row(24) == kFindHintRow; };
  ASSERT_TRUE(Shows(*t, hint, "the hint under the main menu"));
  // Dark grey: the bright form of black (or black made bold).
  const CellStyle dim = t->StyleAt(24, 2);
  EXPECT_EQ(dim.fg.kind, Colour::Kind::Indexed);
  EXPECT_TRUE(dim.fg.index == 8 || (dim.fg.index == 0 && dim.bold)) << int{dim.fg.index};
  EXPECT_EQ(Attrs(*t, 24, 2, 34), std::string(34, Attrs(*t, 24, 2, 1)[0])) << "the whole line alike";
  t->Send(Key::Enter);
  ASSERT_TRUE(ShowsAt(*t, 7, 27, "intrathecal overdose"));
  EXPECT_EQ(t->Row(24), std::string(80, ' ')) << "none under the submenu";
  t->Send(Key::Enter);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
                    "the topic menu"));
  ASSERT_TRUE(Shows(*t, hint, "the hint under the topic menu"));
  t->Send("5");
  const std::vector<std::string>& lines = SampleData().references;
  ASSERT_TRUE(ShowsLines(*t, 7, 2, 76, {lines.begin(), lines.begin() + 15})) << "5: the references";
  EXPECT_EQ(t->ScreenText().find("type a name to find"), std::string::npos) << "none under a topic";
  t->Send(Key::Down);
  ASSERT_TRUE(ShowsLines(*t, 7, 2, 76, {lines.begin() + 1, lines.begin() + 16}));
  t->WaitQuiet(milliseconds(50), milliseconds(1000));
  const std::string topic = BelowStatusLine(*t);
  t->Send("/");
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"));
  t->Send("xyz");
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: xyz_"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [&](const PtyTerminal& s) { return BelowStatusLine(s) == topic; }, "the topic as it was"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
                    "the topic menu again"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, ShowsMainScreen, "the main menu again"));
  t->Send("v");
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: v_"));
  t->Send("incr");
  ASSERT_TRUE(ShowsAt(*t, kCountRow, kHeadCol, "2 matches"));
  EXPECT_TRUE(First("vincristine ─ vinca alkaloids", "vinca alkaloid IV overdose"));
  Quit(2);
}

// Find's empty window lists the incidents opened in this run, latest
// first; Enter opens one's topic menu.
TEST_F(FindQueries, TheEmptyFindListsTheIncidentsOpened) {
  ASSERT_TRUE(ChooseIncident(*t, "dactinomycin", "IV overdose"));
  t->Send(Key::Esc);
  ASSERT_TRUE(Shows(*t, ShowsMainScreen, "the main menu"));
  ASSERT_TRUE(ChooseIncident(*t, "podophyllin", "injection"));
  t->Send("/");
  ASSERT_TRUE(ShowsAt(*t, kCountRow, kHeadCol, "Incidents opened, latest first."));
  EXPECT_TRUE(First("podophyllin injection", "podophyllin ─ injection"));
  EXPECT_TRUE(ShowsAt(*t, kFirstMatchRow + 2, kHeadCol, "dactinomycin IV overdose"));
  t->Send(Key::Down);
  t->Send(Key::Enter);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "dactinomycin IV overdose"); },
                    "the topic menu of the incident chosen"));
  Quit(2);
}

// A data set of its own, far smaller than the sample: a few lines of one
// incident (nitrogen mustard IV overdose), the names as always.
const ScratchDir& SmallData() {
  static const ScratchDir* dir = [] {
    data::DataSet set;
    data::Incident& six = set.incidents[5];
    six.toxicities = {{"Placeholder effect on the kestrel, demonstration", "", ""}};
    six.measures = {{"Placeholder measure", "When demonstrated", {"A line of demonstration text."}}};
    auto* d = new ScratchDir;
    for (const data::FileImage& f : data::BuildFiles(set)) d->Write(f.name, f.bytes);
    return d;
  }();
  return *dir;
}

// What clinicians write, on either data set: each query with the count
// row (its start; empty: any count), the warning row under it (its start
// from column 3; empty: blank), and the first match's two rows.
struct Written {
  std::string_view query, count, warning, head, detail;
};
const Written kWritten[] = {
    // Short words are never corrected into another drug.
    {"vc it", "No match", "", "", ""},
    {"sc", "No match", "", "", ""},
    {"vc", "No match", "", "", ""},
    {"vb", "No match", "", "", ""},
    {"bl", "No match", "", "", ""},
    // Misspelt drugs land on the drug, and say a drug name was put in.
    {"vinkristine", "No match for \"vinkristine\"; showing \"vincristine\"", "CHECK THE DRUG: \"vinkristine\"",
     "vincristine ─ vinca alkaloids", "vinca alkaloid IV overdose"},
    {"metotrexate", "No match for \"metotrexate\"; showing \"methotrexate\"", "CHECK THE DRUG", "methotrexate",
     "methotrexate intrathecal overdose"},
    {"etopside", "No match for \"etopside\"; showing \"etoposide\"", "CHECK THE DRUG", "etoposide ─ podophyllin",
     "podophyllin oral poisoning"},
    {"daunorubicine", "No match for \"daunorubicine\"; showing \"daunorubicin\"", "CHECK THE DRUG",
     "daunorubicin ─ anthracyclines", "anthracycline intrathecal injection"},
    // A drug with a topic word: that topic of its incidents, first.
    {"vincristine management", "", "", "Suggested management", "vinca alkaloid IV overdose"},
    {"melphalan toxicities", "", "", "Reported toxicities and complications", "nitrogen mustard IV overdose"},
    {"vincristine it management", "", "", "Suggested management", "vinca alkaloid intrathecal injection"},
    // Signs separate words.
    {"vincristine,", "", "", "vincristine ─ vinca alkaloids", "vinca alkaloid IV overdose"},
    {"melphalan.", "1 match", "", "melphalan ─ nitrogen mustards", "nitrogen mustard IV overdose"},
    {"melphalan (iv)", "1 match", "", "melphalan ─ nitrogen mustards", "nitrogen mustard IV overdose"},
    {"melphalan/iv", "1 match", "", "melphalan ─ nitrogen mustards", "nitrogen mustard IV overdose"},
    {"\"melphalan\"", "1 match", "", "melphalan ─ nitrogen mustards", "nitrogen mustard IV overdose"},
    {"nitrogen-mustard", "", "", "nitrogen mustards", "nitrogen mustard oral poisoning"},
    {"vinca-alkaloid", "", "", "vinca alkaloids", "vinca alkaloid IV overdose"},
    {"i.v.", "", "", "IV overdose ─ dactinomycin", "dactinomycin IV overdose"},
    {"p.o.", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    {"i.t. vincristine", "", "", "vincristine ─ vinca alkaloids", "vinca alkaloid intrathecal injection"},
    // Routes both ways, with their common words.
    {"intravenous", "", "", "IV overdose ─ dactinomycin", "dactinomycin IV overdose"},
    {"oral", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    {"swallowed", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    {"by mouth", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    {"ingested", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    {"spinal", "", "", "intrathecal overdose ─ methotrexate", "methotrexate intrathecal overdose"},
    {"ingestion", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    {"intramuscular", "", "", "IM overdose ─ cyclosporin", "cyclosporin:  all incidents"},
    {"it", "", "", "intrathecal overdose ─ methotrexate", "methotrexate intrathecal overdose"},
    {"po", "", "", "oral poisoning ─ methotrexate", "methotrexate oral poisoning"},
    // Ward abbreviations, like names.
    {"mtx it", "", "", "methotrexate", "methotrexate intrathecal overdose"},
    {"6-MP", "", "", "6-mercaptopurine ─ purine analogs", "purine analog oral poisoning"},
    {"VCR", "", "", "vincristine ─ vinca alkaloids", "vinca alkaloid IV overdose"},
    {"ara-C", "", "", "cytarabine ─ pyrimidine analogs", "pyrimidine analog intrathecal overdose"},
    {"ara c", "", "", "cytarabine ─ pyrimidine analogs", "pyrimidine analog intrathecal overdose"},
    {"VP-16", "", "", "etoposide ─ podophyllin", "podophyllin oral poisoning"},
    {"DNR", "", "", "daunorubicin ─ anthracyclines", "anthracycline intrathecal injection"},
    {"5-FU", "", "\"5-fu\" is fluorouracil, listed under its class: pyrimidine analogs", "pyrimidine analogs",
     "pyrimidine analog intrathecal overdose"},
    {"CPM", "", "\"cpm\" is cyclophosphamide", "nitrogen mustards", "nitrogen mustard oral poisoning"},
    {"fluorouracil iv", "", "\"fluorouracil\" is listed under its class: pyrimidine analogs", "pyrimidine analogs",
     "pyrimidine analog IV overdose"},
    {"aza", "", "\"aza\" may mean azacytidine or azathioprine", "purine analogs", "purine analog oral poisoning"},
    // A drug under its class's route, or by every route.
    {"vinblastine it", "vinblastine has no intrathecal incident; showing vinca alkaloids ─ intrathecal", "",
     "vinca alkaloids", "vinca alkaloid intrathecal injection"},
    {"methotrexate iv", "methotrexate has no intravenous incident; showing methotrexate", "", "methotrexate",
     "methotrexate intrathecal overdose"},
    // The best partial match.
    {"melphalan overdose iv child", "no match for every word; showing matches without \"child\"", "",
     "melphalan ─ nitrogen mustards", "nitrogen mustard IV overdose"},
};

class FindWritten : public FindQueries, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {}
};

// Every query of the table on the sample (with a line of its own) and on
// the small set; then Enter on a drug with a topic word opens that topic.
TEST_P(FindWritten, QueriesAsCliniciansWriteThem) {
  PtyOptions o;
  o.env["MISADOSE_DATA"] = GetParam() ? FixtureData().str() : SmallData().str();
  o.workDir = dir.str();
  t = std::make_unique<PtyTerminal>(o);
  ASSERT_TRUE(PassFrontMatter(*t)) << t->Dump();
  ASSERT_TRUE(Shows(*t, ShowsMainScreen, "the main menu"));
  t->Send("/");
  constexpr int kWarningRow = kCountRow + 1;
  for (const Written& w : kWritten) {
    SCOPED_TRACE(std::string(w.query));
    // A count row longer than the row from column 2 starts at column 1.
    if (CellCount(w.count) > 77) {
      ASSERT_TRUE(Query(w.query, ""));
      ASSERT_TRUE(ShowsAt(*t, kCountRow, kHeadCol - 1, w.count));
    } else {
      ASSERT_TRUE(Query(w.query, w.count));
    }
    if (w.warning.empty()) {
      EXPECT_TRUE(ShowsAt(*t, kWarningRow, 1, std::string(78, ' ')));
    } else {
      EXPECT_TRUE(ShowsAt(*t, kWarningRow, kHeadCol + 1, w.warning));
    }
    if (w.head.empty()) {
      EXPECT_EQ(t->Text(kFirstMatchRow, 0, 80), "║" + std::string(78, ' ') + "║");
    } else {
      EXPECT_TRUE(First(w.head, w.detail));
    }
  }
  ASSERT_TRUE(Query("vincristine management", ""));
  ASSERT_TRUE(First("Suggested management", "vinca alkaloid IV overdose"));
  t->Send(Key::Enter);
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return s.Row(5).find("Suggested Management") != std::string::npos; },
                    "the management menu"));
  EXPECT_TRUE(ShowsTitleTopRight(*t, "vinca alkaloid IV overdose")) << t->Dump();
  Quit(3);
}

// F1 in Find tells, in a few lines, what Find understands.
TEST_F(FindQueries, F1SaysWhatFindUnderstands) {
  t->Send("/");
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"));
  t->Send(Key::F1);
  for (std::string_view line : {"Find reads    signs as blanks: melphalan/iv, i.v., vincristine,",
                                "routes        IV intravenous; IT intrathecal spinal; PO oral by mouth",
                                "abbreviations MTX 6-MP VCR ara-C VP-16 DNR ... as their drugs",
                                "topic words   management toxicity therapy cases refs foreign",
                                "corrections   never of 3 letters or fewer, nor one drug into another;"}) {
    EXPECT_TRUE(Shows(*t, [&](const PtyTerminal& s) { return s.ScreenText().find(line) != std::string::npos; },
                      std::string(line)));
  }
  t->Send(Key::Esc);
  ASSERT_TRUE(ShowsAt(*t, kQueryRow, kHeadCol, "Find: _"));
  Quit(2);
}

INSTANTIATE_TEST_SUITE_P(OnEitherSet, FindWritten, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Sample" : "SmallSet"; });

}  // namespace
}  // namespace misadose::testing
