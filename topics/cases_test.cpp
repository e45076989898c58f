/*
 * Drives the case topic through a scripted console and compares what appears on the screen,
 * character for character, with pictures built by hand. A test stores records in a temporary
 * "cases.cdf", queues keys and picture points, and then starts the visit, which plays the queue in
 * order. Expected text is composed here from the sample values instead of being taken from the
 * program's own formatter, so a formatting change shows up as a difference. Screen rows are
 * absolute: the case window starts at row 5 and the comments window at row 17.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "records/layout.h"
#include "records/test_case_file.h"
#include "tests/support/topic_harness.h"
#include "topics/not_found.h"
#include "topics/topics.h"

namespace misadose {
namespace {

// A visit as the program makes it: the record read afresh, its file
// announced when it cannot be opened, then the screen.
void VisitCases(testing::TopicHarness& h, int incident) {
  // The result stays an optional because both later steps need it: an empty one first triggers the
  // notice, and is then still turned into lines, so the windows open after a failed read too.
  const std::optional<CaseRecord> record = ReadCases(h.files, incident);
  if (!record) ShowFileNotFound(h.ui, layout::cases::kFile);
  CasesTopic(h.ui, ShownLinesOf(record));
}

namespace cases = layout::cases;
using testing::Bytes;
using testing::Pad;
using testing::PutCase;
using testing::Repeat;
using testing::SampleCase;
using testing::SamePicture;
using testing::StoredCase;
using testing::TopicHarness;

class CasesTopicTest : public ::testing::Test {
 protected:
  // Builds the whole file from the given records alone, so a second call in one test stands for
  // the file having changed between visits.
  void WriteFile(std::initializer_list<std::pair<int, StoredCase>> records) {
    Bytes file;
    for (const auto& [incident, r] : records) PutCase(file, incident, r);
    t.dir.Write(cases::kFile, file);
  }
  // A framed row of the case or comments window around `text`.
  static std::string Framed(std::string_view text) { return "║" + Pad(text, 78) + "║"; }
  // The title passed in must fill exactly 78 columns, since nothing pads it here; with the two
  // corners the edge is then 80 wide, like a framed row.
  static std::string Edge(std::string_view left, std::string_view title, std::string_view right) {
    return std::string(left) + std::string(title) + std::string(right);
  }
  static std::string CaseTop() {
    // The pieces add up to the inner width: 4 + 20 + 10 + 18 + 10 + 11 + 5 = 78.
    return Edge("╔", Repeat("═", 4) + "Case characteristics" + Repeat("═", 10) + "Cursor keys scroll" + Repeat("═", 10) +
                         "ESC returns" + Repeat("═", 5),
                "╗");
  }
  static std::string CommentsTop() { return Edge("╔", Repeat("═", 35) + "Comments" + Repeat("═", 35), "╗"); }
  static std::string Bottom() { return Edge("╚", Repeat("═", 78), "╝"); }

  // Runs the topic with the keys, taking a picture of rows 5 to 24 at each
  // point marked by Snap().
  void Snap() {
    // The picture is taken when the queue reaches this point, not when Snap() is called, so its
    // place among the queued keys decides what it shows.
    t.p.Then([this] { shots.push_back(t.p.Rows(5, 24)); });
  }
  // Queues the closing ESC behind whatever the test has queued already, so keys and Snap() calls
  // for a visit must come before this call. Without that ESC the topic's modal loop would have no
  // key to end it.
  void RunTopic(int incident) {
    t.p.Key(keys::kEsc);
    t.Run([&] { VisitCases(t, incident); });
  }

  TopicHarness t;
  std::vector<std::string> shots;
};

// The sixteen lines expected for a sample record, index 0 being the top one. Each value carries
// its field, incident and line, so incident 2 gives "age2.1" and a mix-up of records or fields is
// visible. Right-hand items start at column 34, except the number of deaths at column 50.
std::vector<std::string> SampleLines(int incident) {
  const std::string k = std::to_string(incident);
  auto item = [&](const char* name, int line) { return name + k + "." + std::to_string(line); };
  return {"Number of cases: 1" + k,
          "",
          Pad("Age (mean/yr): " + item("age", 1), 34) + "Weight (mean/kg): " + item("wt", 1),
          Pad(item("age", 2), 34) + item("wt", 2),
          "",
          Pad("Dose (mean/mg): " + item("dose", 1), 34) + "Normalized dose (mean/mg/kg): " + item("ndose", 1),
          Pad(item("dose", 2), 34) + item("ndose", 2),
          "",
          "Time to discovery (mean/h): " + item("disc", 1),
          item("disc", 2),
          "",
          "Prior exposure to drug (mean/wk): " + item("prior", 1),
          item("prior", 2),
          "",
          Pad("Time to death (mean/days): " + item("death", 1), 50) + "Number of deaths: " + k,
          item("death", 2)};
}

TEST_F(CasesTopicTest, ShowsTheIncidentsRecordInTheCaseAndCommentsWindows) {
  // Neighbours on both sides of incident 2 make a read at the wrong record show different text.
  WriteFile({{1, SampleCase(1)}, {2, SampleCase(2)}, {3, SampleCase(3)}});
  const std::string before = t.Picture();
  Snap();
  RunTopic(2);

  ASSERT_EQ(shots.size(), 1u);
  const std::vector<std::string> lines = SampleLines(2);
  std::string expected = CaseTop() + "\n";
  for (int i = 0; i < 10; ++i) expected += Framed(lines[static_cast<std::size_t>(i)]) + "\n";
  expected += Bottom() + "\n";
  expected += CommentsTop() + "\n";
  expected += Framed(" Sample comment one of 2") + "\n";
  expected += Framed("   Sample comment two") + "\n";
  expected += Bottom() + "\n";
  // Two comments put the window's bottom edge on row 20, which leaves rows 21 to 23 as background
  // and row 24 blank.
  for (int row = 21; row <= 23; ++row) expected += Repeat("▒", 80) + "\n";
  expected += std::string(80, ' ');
  EXPECT_TRUE(SamePicture(shots[0], expected));
  EXPECT_TRUE(SamePicture(t.Picture(), before)) << "ESC removes both windows";
  EXPECT_EQ(t.files.counters().opens, 1u);
}

TEST_F(CasesTopicTest, TheViewScrollsOverTheSixteenLinesAndStopsAtEitherEnd) {
  WriteFile({{4, SampleCase(4)}});
  const std::vector<std::string> lines = SampleLines(4);
  // Ten of sixteen lines are visible, so `first` may be at most 6; a larger value would index past
  // the end of `lines`.
  auto view = [&](std::size_t first) {
    std::string out;
    for (std::size_t i = first; i < first + 10; ++i) out += Framed(lines[i]) + (i + 1 < first + 10 ? "\n" : "");
    return out;
  };
  t.p.Key(keys::kUp);
  Snap();
  t.p.Key(keys::kDown, 6);
  Snap();
  t.p.Key(keys::kDown);
  t.p.Key(keys::kRight);
  Snap();
  // One Up after the surplus Down must give 5. Had that Down been counted beyond the end, the view
  // would still stand at 6.
  t.p.Key(keys::kUp);
  Snap();
  RunTopic(4);

  ASSERT_EQ(shots.size(), 4u);
  // Cuts the ten rows between the frame edges out of a picture: it skips the first line, steps
  // over ten line ends and drops the last of them, to match the form view() returns.
  auto interior = [](const std::string& shot) {
    std::size_t from = shot.find('\n') + 1;
    std::size_t to = from;
    for (int i = 0; i < 10; ++i) to = shot.find('\n', to) + 1;
    return shot.substr(from, to - from - 1);
  };
  EXPECT_TRUE(SamePicture(interior(shots[0]), view(0))) << "Up at the start changes nothing";
  EXPECT_TRUE(SamePicture(interior(shots[1]), view(6)));
  EXPECT_TRUE(SamePicture(interior(shots[2]), view(6))) << "Down at the end, and other keys, change nothing";
  EXPECT_TRUE(SamePicture(interior(shots[3]), view(5)));
  EXPECT_EQ(shots[3].substr(0, shots[3].find('\n')), CaseTop()) << "the frame does not scroll";
}

TEST_F(CasesTopicTest, CommentsAreTheLinesBeforeTheFirstEmptyOneAtMostSix) {
  struct Case {
    std::array<std::string, 6> stored;
    std::vector<std::string> shown;
  };
  const std::string six[] = {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"};
  // The cases cover an empty first comment, one of blanks only, which counts as empty too, a gap
  // that hides later text, and all six in use.
  for (const Case& c : {Case{{"", "Later text", "More", "", "", ""}, {}},
                        Case{{"   ", "Later text", "", "", "", ""}, {}},
                        Case{{"One", "Two", "Three", "", "After the gap", ""}, {"One", "Two", "Three"}},
                        Case{{six[0], six[1], six[2], six[3], six[4], six[5]},
                             {six[0], six[1], six[2], six[3], six[4], six[5]}}}) {
    StoredCase r = SampleCase(5);
    r.comments = c.stored;
    TopicHarness h;
    Bytes file;
    PutCase(file, 5, r);
    h.dir.Write(cases::kFile, file);
    std::string shot;
    h.p.Then([&] { shot = h.p.Rows(17, 24); });
    h.p.Key(keys::kEsc);
    h.Run([&] { VisitCases(h, 5); });

    std::string expected = CommentsTop() + "\n";
    for (const std::string& line : c.shown) expected += Framed(" " + line) + "\n";
    expected += Bottom();
    // With n comments the bottom edge is on row 18 + n and background begins at 19 + n. Three
    // comments leave rows 22 and 23; six put the edge on row 24, so the blank last row is covered
    // and is not expected.
    for (int row = 19 + static_cast<int>(c.shown.size()); row <= 23; ++row) expected += "\n" + Repeat("▒", 80);
    if (c.shown.size() < 6) expected += "\n" + std::string(80, ' ');
    EXPECT_TRUE(SamePicture(shot, expected)) << "first stored comment '" << c.stored[0] << "'";
  }
}

TEST_F(CasesTopicTest, EveryVisitReadsTheRecordAfresh) {
  WriteFile({{7, SampleCase(7)}});
  RunTopic(7);
  StoredCase changed = SampleCase(7);
  changed.numberOfCases = "   99";
  WriteFile({{7, changed}});
  std::string line;
  // Queued after the first visit has ended, so it reads row 6, the top line of the case window,
  // during the second visit.
  t.p.Then([&] { line = t.p.Text(6); });
  RunTopic(7);
  EXPECT_EQ(line, Framed("Number of cases: 99"));
  EXPECT_EQ(t.files.counters().opens, 2u);
}

TEST_F(CasesTopicTest, FieldsAreTrimmedAndPlacedByColumn) {
  StoredCase r = SampleCase(19);
  r.numberOfCases = "   12";
  r.pairs[cases::kAge] = {"4.5", ""};
  // The 25 characters end in a blank that is trimmed, leaving 24. With the 16 of the label that
  // makes 40, past column 34; the joined line is 79 long and loses its last character.
  r.pairs[cases::kDose] = {"Dose text long enough to overrun", "x"};  // read as its first 25 characters
  // The label's 27 characters and these 25 make 52, past column 50, so the number of deaths
  // follows without a space.
  r.pairs[cases::kDeath] = {std::string(25, 'D'), ""};
  WriteFile({{18, SampleCase(18)}, {19, r}});
  std::string shot, weight;
  t.p.Then([&] {
    shot = t.p.Rows(6, 15);
    weight = t.p.Text(8, 35, 6);
  });
  // The death line is the fifteenth and lies below the first view; six steps down bring it onto
  // the screen.
  t.p.Key(keys::kDown, 6);
  std::string scrolled;
  t.p.Then([&] { scrolled = t.p.Rows(6, 15); });
  RunTopic(19);

  const std::string line3 = "Age (mean/yr): 4.5" + std::string(34 - 18, ' ') + "Weight (mean/kg): wt19.1";
  EXPECT_NE(shot.find("║" + Pad("Number of cases: 12", 78) + "║"), std::string::npos) << shot;
  EXPECT_NE(shot.find("║" + Pad(line3, 78) + "║"), std::string::npos) << shot;
  EXPECT_EQ(weight, "Weight") << "column 34 of the line is screen column 35";
  // A left part that already reaches the right item's column is followed
  // by it directly; the line is cut at 78 characters.
  const std::string line6 = "Dose (mean/mg): Dose text long enough to" "Normalized dose (mean/mg/kg): ndose19.1";
  EXPECT_NE(shot.find("║" + line6.substr(0, 78) + "║"), std::string::npos) << shot;
  const std::string line15 = "Time to death (mean/days): " + std::string(25, 'D') + "Number of deaths: 19";
  EXPECT_NE(scrolled.find("║" + Pad(line15, 78) + "║"), std::string::npos) << scrolled;
}

// No file is written, so the open fails. The notice comes from the visit helper before the topic
// runs, and scrolling the empty window afterwards must leave the picture unchanged.
TEST_F(CasesTopicTest, AMissingFileGivesTheNoticeThenEmptyWindows) {
  const std::string before = t.Picture();
  Snap();
  t.p.Key(keys::kDown, 3);
  Snap();
  RunTopic(1);

  ASSERT_EQ(t.notices.size(), 1u);
  const testing::NoticeBox box = testing::ExpectedNotice("cases.cdf", 24, 55);
  EXPECT_EQ(t.notices[0].top, box.top);
  EXPECT_EQ(t.notices[0].middle, box.middle);
  EXPECT_EQ(t.notices[0].bottom, box.bottom);
  EXPECT_EQ(t.notices[0].sleptMs, 4000u);

  std::string expected = CaseTop() + "\n";
  for (int i = 0; i < 10; ++i) expected += Framed("") + "\n";
  expected += Bottom() + "\n" + CommentsTop() + "\n" + Bottom() + "\n";
  for (int row = 19; row <= 23; ++row) expected += Repeat("▒", 80) + "\n";
  expected += std::string(80, ' ');
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(SamePicture(shots[0], expected)) << "no labels: nothing was read";
  EXPECT_TRUE(SamePicture(shots[1], expected));
  EXPECT_TRUE(SamePicture(t.Picture(), before));
}

}  // namespace
}  // namespace misadose
