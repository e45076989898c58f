// `misadose --report` as a user runs it, without a terminal: the text of an
// incident of the sample data set against what its screens show (read, as
// the journeys read it, from the sample's source), the usage errors, a
// missing file, a report that cannot be written, and the web page of every
// incident well-formed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/text.h"

namespace misadose::testing {
namespace {

using data::Incident;

constexpr milliseconds kRun{20'000};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A line of the data (code page 437) as a window shows it from its column
// `col`, `width` characters of it, the way the report writes it.
std::string AsShown(std::string_view cp437, std::size_t width, std::size_t col = 0) {
  const std::string cells = RightTrimmed(Cells(cp437, width));
  return cells.empty() ? cells : std::string(col, ' ') + cells;
}

// Where `block` stands as consecutive lines of `lines`, from `from` on;
// npos when it does not.
std::size_t FindBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block,
                      std::size_t from = 0) {
  if (block.empty()) return from;
  for (std::size_t i = from; i + block.size() <= lines.size(); ++i) {
    if (std::equal(block.begin(), block.end(), lines.begin() + static_cast<std::ptrdiff_t>(i))) return i;
  }
  return std::string::npos;
}

// Finds each block after the one before it; names the first that is not there.
::testing::AssertionResult HasBlocks(const std::vector<std::string>& lines,
                                     const std::vector<std::vector<std::string>>& blocks) {
  std::size_t from = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::size_t at = FindBlock(lines, blocks[b], from);
    if (at == std::string::npos) {
      ::testing::AssertionResult r = ::testing::AssertionFailure();
      r << "block " << b << " not found after line " << from << ":\n";
      for (const std::string& l : blocks[b]) r << "  |" << l << "|\n";
      return r;
    }
    from = at + blocks[b].size();
  }
  return ::testing::AssertionSuccess();
}

CapturedRun Report(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--report"};
  all.insert(all.end(), args.begin(), args.end());
  return RunWithoutTerminal(all, kRun, {{"MISADOSE_DATA", std::nullopt}});
}

// Everything the six topic screens of incident 1 show, as the sample's
// source gives it, stands in the text report in that order, in the
// windows' columns: the case window's sixteen lines and the comments, the
// toxicity list under its scale, each indication's chart, the management
// menu and each measure's text, the 190 reference lines the list reaches,
// and each non-English citation with its abstract.
TEST(Report, TheTextOfAnIncidentIsWhatItsScreensShow) {
  const Incident& incident = SampleData().incidents[0];
  const CapturedRun run = Report({"1", "--data", SampleDataDir()});
  ASSERT_EQ(run.status, Exited(0)) << Describe(run.status) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  const std::vector<std::string> lines = SplitLines(run.out);
  std::vector<std::vector<std::string>> blocks;

  blocks.push_back({"methotrexate intrathecal overdose", "=================================", "Incident 1 of 19, MISADOSE"});
  // Topic 1, as the journeys build the case window's lines.
  const data::CaseRecord& c = incident.cases;
  auto pair = [&](layout::cases::Pair p, int line) {
    return Trimmed(c.pairs[static_cast<std::size_t>(p)][static_cast<std::size_t>(line)]);
  };
  auto two = [](std::string left, const std::string& right, std::size_t at) {
    left.resize(std::max(left.size(), at), ' ');
    return RightTrimmed(left + right);
  };
  using enum layout::cases::Pair;
  blocks.push_back({"1. Case characteristics", "-----------------------",
                    "Number of cases: " + Trimmed(c.numberOfCases), "",
                    two("Age (mean/yr): " + pair(kAge, 0), "Weight (mean/kg): " + pair(kWeight, 0), 34),
                    two(pair(kAge, 1), pair(kWeight, 1), 34), "",
                    two("Dose (mean/mg): " + pair(kDose, 0),
                        "Normalized dose (mean/mg/kg): " + pair(kNormalizedDose, 0), 34),
                    two(pair(kDose, 1), pair(kNormalizedDose, 1), 34), "",
                    "Time to discovery (mean/h): " + pair(kDiscovery, 0), pair(kDiscovery, 1), "",
                    "Prior exposure to drug (mean/wk): " + pair(kPriorExposure, 0), pair(kPriorExposure, 1), "",
                    two("Time to death (mean/days): " + pair(kDeath, 0),
                        "Number of deaths: " + Trimmed(c.numberOfDeaths), 50),
                    pair(kDeath, 1)});
  std::vector<std::string> comments = {"Comments:"};
  for (const std::string& comment : c.comments) comments.push_back(AsShown(comment, 76, 1));
  blocks.push_back(comments);

  // Topic 2: the window's heading and scale, its list lines from column
  // 1 (77 characters of each), the end line.
  std::vector<std::string> tox = {
      "2. Reported toxicities and complications", "----------------------------------------",
      "Cases (fatalities)                     Mean onset, duration, and stop times:",
      std::string(31, ' ') + "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d"};
  for (const data::ToxicityEntry& e : incident.toxicities) {
    tox.push_back(AsShown(e.first, 77, 1));
    if (HasText(e.second)) tox.push_back(AsShown(e.second, 77, 1));
    if (HasText(e.third)) tox.push_back(AsShown(e.third, 77, 1));
    tox.push_back("");
  }
  tox.insert(tox.end(), {"", " End of reported toxicities and complications", "",
                         std::string(30, ' ') + "├ = start     ┤ = stop     > = more than 60 days"});
  blocks.push_back(tox);

  // Topic 3: each indication's chart, its lines from column 0 (78
  // characters of each), under the heading and the scale at column 32.
  blocks.push_back({"3. Reported interventions", "-------------------------"});
  ASSERT_GE(incident.indications.size(), 2u);
  for (const data::Indication& indication : incident.indications) {
    const std::string heading = "Indication: " + Cells(indication.name, indication.name.size());
    std::vector<std::string> chart = {heading, std::string(heading.size(), '~'),
                                      std::string(32, ' ') + "Onset, duration, and stop times:",
                                      std::string(32, ' ') + "0h──2h────6h──12h─24h─48h─4d──8d──16d─30d─60d"};
    for (const data::Therapy& therapy : indication.therapies) {
      for (const std::string& line : therapy.lines) chart.push_back(AsShown(line, 78));
      chart.push_back("");
    }
    chart.push_back(" √=fatality                      ├=start  ┤=stop  >=more than 60 days");
    blocks.push_back(chart);
  }

  // Topic 4: the menu's two columns, then each measure's text.
  std::vector<std::string> menu = {"4. Suggested management", "-----------------------",
                                   "  Suggested Management                  When to consider"};
  for (const data::Measure& m : incident.measures) {
    menu.push_back(RightTrimmed(Pad("  " + Cells(m.name, m.name.size()), 40) + Cells(m.when, m.when.size())));
  }
  blocks.push_back(menu);
  for (const data::Measure& m : incident.measures) {
    std::vector<std::string> text = {Cells(m.name, m.name.size()), std::string(m.name.size(), '~')};
    for (const std::string& line : m.text) text.push_back(AsShown(line, 76, 1));
    blocks.push_back(text);
  }

  // Topic 5: the lines the list reaches, without the blank ones at its end.
  std::vector<std::string> refs = {"5. Case references", "------------------"};
  std::vector<std::string> referenceLines = SampleData().references;
  referenceLines.resize(190);
  while (!HasText(referenceLines.back())) referenceLines.pop_back();
  for (const std::string& line : referenceLines) refs.push_back(AsShown(line, 76, 1));
  blocks.push_back(refs);

  // Topic 6: the introduction, then each reference.
  blocks.push_back({"6. Nonenglish references", "------------------------",
                    "There are a number of references in the nonenglish litera-"});
  const std::vector<data::NonEnglishReference>& nonEnglish = SampleData().nonEnglish;
  ASSERT_EQ(nonEnglish.size(), 38u);
  for (std::size_t i = 0; i < nonEnglish.size(); ++i) {
    std::vector<std::string> ref = {"Reference " + std::to_string(i + 1) + " of 38:"};
    for (const std::string& line : nonEnglish[i].citation) {
      if (HasText(line)) ref.push_back(AsShown(line, 76, 1));
    }
    if (!nonEnglish[i].abstract.empty()) ref.push_back("Abstract:");
    for (const std::string& line : nonEnglish[i].abstract) ref.push_back(AsShown(line, 76, 1));
    blocks.push_back(ref);
  }
  EXPECT_TRUE(HasBlocks(lines, blocks));
  EXPECT_EQ(lines.back(), blocks.back().back());
}

TEST(Report, AWrongIncidentFormatOrOptionIsAUsageError) {
  struct Case {
    std::vector<std::string> args;  // after --report
    std::string message;            // after "misadose: ", before the usage
  };
  const Case cases[] = {
      {{"0"}, "there is no incident 0: they are numbered 1 to 19\n"},
      {{"20"}, "there is no incident 20: they are numbered 1 to 19\n"},
      {{"analog"},
       "\"analog\" is in 3 incident titles; name one by more of its title or by its number:\n"
       "   8  pyrimidine analog intrathecal overdose\n"
       "   9  pyrimidine analog IV overdose\n"
       "  14  purine analog oral poisoning\n"},
      {{"1", "--format", "pdf"}, "unknown format 'pdf' (text, markdown or html)\n"},
      {{"1", "--format"}, "option '--format' needs a format (text, markdown or html)\n"},
      {{"1", "--report", "2"}, "option '--report' is given twice\n"},
      {{""}, "option '--report' needs an incident\n"},
      {{"1", "extra"}, "unexpected argument 'extra'\n"},
  };
  for (const Case& c : cases) {
    const CapturedRun run = Report(c.args);
    EXPECT_EQ(run.status, Exited(2)) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err, "misadose: " + c.message + kUsageErrorEnd) << c.message;
  }
  // Words no title holds: every incident listed.
  const CapturedRun none = Report({"xyz"});
  EXPECT_EQ(none.status, Exited(2));
  EXPECT_TRUE(none.err.starts_with("misadose: no incident title holds \"xyz\"; the incidents are:\n"
                                   "   1  methotrexate intrathecal overdose\n"))
      << none.err;
  EXPECT_NE(none.err.find("  19  podophyllin injection\n" + kUsageErrorEnd), std::string::npos) << none.err;
  // --format without a report.
  const CapturedRun format = RunWithoutTerminal({"--format", "html"}, kRun);
  EXPECT_EQ(format.status, Exited(2));
  EXPECT_EQ(format.err, "misadose: option '--format' needs --report\n" + kUsageErrorEnd);
}

TEST(Report, TheHelpTellsOfIt) {
  const CapturedRun help = RunWithoutTerminal({"--help"}, kRun);
  EXPECT_EQ(help.status, Exited(0));
  EXPECT_TRUE(help.out.starts_with(kUsage)) << help.out;
  for (const char* part : {"--report INCIDENT", "words of its title", "\"all\" for every incident",
                           "--format text|markdown|html"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

// An incident named by its title's words, case and accents aside; the
// data folder from the environment, as for the screens.
TEST(Report, TitleWordsAndTheEnvironmentsFolder) {
  const CapturedRun run = RunWithoutTerminal({"--report=MÉTHOTREXATE Oral"}, kRun, {{"MISADOSE_DATA", SampleDataDir()}});
  EXPECT_EQ(run.status, Exited(0)) << run.err;
  EXPECT_TRUE(run.out.starts_with("methotrexate oral poisoning\n===")) << run.out.substr(0, 200);
  const CapturedRun nowhere = Report({"1", "--data", SampleDataDir() + "/no-such-folder"});
  EXPECT_EQ(nowhere.status, Exited(1));
  EXPECT_EQ(nowhere.out, "");
  EXPECT_EQ(nowhere.err, "misadose: data folder \"" + SampleDataDir() + "/no-such-folder\" (--data) does not exist\n");
}

// A folder without one of the files: the report says so in its topic and
// on standard error, and ends with 3 (written, with files missing).
TEST(Report, AMissingFileIsNamedAndTheRestWritten) {
  ScratchDir dir;
  std::filesystem::copy(SampleDataDir(), dir.path(), std::filesystem::copy_options::recursive);
  dir.Remove("manage.cdx");
  for (const char* format : {"text", "markdown", "html"}) {
    const CapturedRun run = Report({"6", "--format", format, "--data", dir.str()});
    EXPECT_EQ(run.status, Exited(3)) << format;
    EXPECT_EQ(run.err, "misadose: File not found:  \"manage.cdx\" (the report says so where its topic stands)\n")
        << format;
    const std::string notice = std::string(format) == "html" ? "File not found:  &quot;manage.cdx&quot;"
                                                             : "File not found:  \"manage.cdx\"";
    const std::size_t at = run.out.find(notice);
    EXPECT_NE(at, std::string::npos) << format;
    EXPECT_LT(run.out.find("Suggested management"), at) << format;
    EXPECT_LT(at, run.out.find("Case references", at)) << format;
  }
}

// Standard output full: the document was not written, and the status says so.
TEST(Report, AReportThatCannotBeWrittenFails) {
  ScratchDir dir;
  const std::string command = "'" + MisadoseBinary() + "' --report all --data '" + SampleDataDir() +
                              "' > /dev/full 2> '" + dir.str() + "/err'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 1) << command;
  std::ifstream err(dir.path() / "err");
  const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(message, "misadose: the report could not be written: No space left on device\n");
}

// Every incident in each form; the web page is well-formed XML.
TEST(Report, AllIncidentsInEachFormAndTheWebPageWellFormed) {
  for (const char* format : {"text", "markdown", "html"}) {
    const CapturedRun run = Report({"all", "--format", format, "--data", SampleDataDir()});
    EXPECT_EQ(run.status, Exited(0)) << format;
    EXPECT_EQ(run.err, "") << format;
    for (int k = 1; k <= 19; ++k) {
      EXPECT_NE(run.out.find("Incident " + std::to_string(k) + ": "), std::string::npos) << format << " " << k;
    }
    if (std::string(format) != "html") continue;
    ScratchDir dir;
    dir.Write("all.html", run.out);
    const std::string command = std::string(MISADOSE_XMLLINT) + " --noout '" + dir.str() + "/all.html'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // Nothing to fetch and nothing to run.
    for (const char* never : {"<script", "<link", "src=", "@import", "url(", "href=\"http"}) {
      EXPECT_EQ(run.out.find(never), std::string::npos) << never;
    }
  }
}

}  // namespace
}  // namespace misadose::testing
