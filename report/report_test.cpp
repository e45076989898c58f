#include "report/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "records/catalogue.h"
#include "records/layout.h"
#include "records/test_case_file.h"
#include "records/test_toxicity_files.h"
#include "records/time_scale.h"
#include "report/document.h"
#include "tests/support/files_in_memory.h"
#include "tests/support/scratch_dir.h"
#include "text/codepage437.h"
#include "text/search.h"

namespace misadose {
namespace {

MemoryFiles SampleFiles() { return testing::FilesInMemory(MISADOSE_SAMPLE_DATA); }

using testing::Bytes;

// The nine files of the sample data set, in memory.
std::string Report(const DataFiles& files, std::string_view incident, ReportFormat format,
                   MissingFiles* missing = nullptr) {
  std::string out;
  const ReportChoice choice = ChooseReportIncidents(incident);
  EXPECT_EQ(choice.error, "");
  const MissingFiles m = WriteReport(files, choice, format, out);
  if (missing) *missing = m;
  return out;
}

// Where each of `parts` stands in `text`, in order; npos for the first one
// missing and every one after it.
std::vector<std::size_t> InOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::vector<std::size_t> at;
  std::size_t from = 0;
  for (const std::string& part : parts) {
    const std::size_t found = from == std::string::npos ? from : text.find(part, from);
    at.push_back(found);
    from = found == std::string::npos ? found : found + part.size();
  }
  return at;
}

::testing::AssertionResult HasInOrder(const std::string& text, const std::vector<std::string>& parts) {
  const std::vector<std::size_t> at = InOrder(text, parts);
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (at[i] == std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << parts[i] << "\" missing or out of order";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ChooseReportIncidents, ByNumberTitleWordsOrAll) {
  struct Row {
    const char* named;
    std::vector<int> incidents;
    bool all;
    const char* error;  // its start
    std::vector<int> candidates;
  };
  const std::vector<int> every = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  const Row rows[] = {
      {"1", {1}, false, "", {}},
      {"19", {19}, false, "", {}},
      {"07", {7}, false, "", {}},
      {"0", {}, false, "there is no incident 0: they are numbered 1 to 19", {}},
      {"20", {}, false, "there is no incident 20", {}},
      {"all", every, true, "", {}},
      {"ALL", every, true, "", {}},
      // Words of a title, case and accents folded, as Find matches them.
      {"nitrogen mustard IV", {6}, false, "", {}},
      {"MUSTARD iv", {6}, false, "", {}},
      {"méthotrexate oral", {2}, false, "", {}},
      {"cyclosporin", {15}, false, "", {}},
      {"purine", {14}, false, "", {}},
      {"analog", {}, false, "\"analog\" is in 3 incident titles", {8, 9, 14}},
      {"podophyllin", {}, false, "\"podophyllin\" is in 3 incident titles", {17, 18, 19}},
      // Every word, in any order, as the Find window takes them.
      {"IV overdose mustard", {6}, false, "", {}},
      {"overdose IV", {}, false, "\"overdose IV\" is in 6 incident titles", {3, 6, 7, 9, 11, 12}},
      {"mustard poisoning", {5}, false, "", {}},
      {"mustard arsenic", {}, false, "no incident title holds \"mustard arsenic\"", every},
      {"日本", {}, false, "no incident title holds", every},
      {"", {}, false, "--report needs an incident", {}},
      {"   ", {}, false, "--report needs an incident", {}},
  };
  for (const Row& r : rows) {
    const ReportChoice c = ChooseReportIncidents(r.named);
    if (r.error[0] == '\0') {
      EXPECT_EQ(c.incidents, r.incidents) << r.named;
      EXPECT_EQ(c.all, r.all) << r.named;
      EXPECT_EQ(c.error, "") << r.named;
    } else {
      EXPECT_TRUE(c.incidents.empty()) << r.named;
      EXPECT_TRUE(c.error.starts_with(r.error)) << r.named << ": " << c.error;
      EXPECT_EQ(c.candidates, r.candidates) << r.named;
    }
  }
}

TEST(ChooseReportIncidents, EachWholeTitleNamesItsIncident) {
  for (int k = 1; k <= kIncidentCount; ++k) {
    const ReportChoice c = ChooseReportIncidents(IncidentTitle(k));
    EXPECT_EQ(c.incidents, std::vector<int>{k}) << IncidentTitle(k);
  }
}

// Where the title words are taken by Find's rules rather than as letters
// anywhere in a title: each row's plain-search answer differs from the
// report's.
TEST(ChooseReportIncidents, TitleWordsFollowFindsRulesForShortWordsAndRoutes) {
  struct Row {
    const char* named;
    std::vector<int> incidents;  // the titles the report takes
    std::vector<int> letters;    // the titles holding each word's letters anywhere
  };
  const Row rows[] = {
      {"it", {1, 8, 10, 13}, {4, 5, 6}},           // intrathecal, not nitrogen
      {"IT", {1, 8, 10, 13}, {4, 5, 6}},
      {"vinca it", {13}, {}},
      {"intravenous mustard", {6}, {}},            // a route written out
      {"mustard, swallowed", {4, 5}, {}},          // a sign, and a common word of a route
      {"anthracycline IT", {10}, {}},
      {"po", {2, 4, 5, 14, 16, 17, 18, 19}, {2, 5, 7, 14, 15, 16, 17, 18, 19}},  // oral, not compound or cyclosporin
      {"nitrogen po", {4, 5}, {5}},
      {"mustard in", {}, {5}},                     // "in" inside poisoning only
      {"im", {}, {8, 9}},                          // pyrimidine
      {"og", {}, {4, 5, 6, 8, 9, 14}},             // nitrogen, analog
  };
  for (const Row& r : rows) {
    std::vector<int> letters;
    const search::LineQuery query(r.named);
    for (int k = 1; k <= kIncidentCount; ++k) {
      bool all = true;
      for (const std::string& w : query.Words()) {
        all = all && search::Find(search::Fold(IncidentTitle(k)), w) != std::string::npos;
      }
      if (all) letters.push_back(k);
    }
    EXPECT_EQ(letters, r.letters) << r.named;
    ASSERT_NE(letters, r.incidents) << r.named << ": a row where both rules agree shows nothing";
    const ReportChoice c = ChooseReportIncidents(r.named);
    if (r.incidents.size() == 1) {
      EXPECT_EQ(c.incidents, r.incidents) << r.named;
      EXPECT_EQ(c.error, "") << r.named;
    } else if (r.incidents.empty()) {
      EXPECT_TRUE(c.error.starts_with("no incident title holds")) << r.named << ": " << c.error;
    } else {
      EXPECT_EQ(c.candidates, r.incidents) << r.named;
      EXPECT_TRUE(c.error.find("is in " + std::to_string(r.incidents.size()) + " incident titles") != std::string::npos)
          << r.named << ": " << c.error;
    }
  }
}

TEST(ParseReportFormat, KnowsTheThreeForms) {
  EXPECT_EQ(ParseReportFormat("text"), ReportFormat::kText);
  EXPECT_EQ(ParseReportFormat("markdown"), ReportFormat::kMarkdown);
  EXPECT_EQ(ParseReportFormat("html"), ReportFormat::kHtml);
  EXPECT_EQ(ParseReportFormat("TEXT"), ReportFormat::kText);
  EXPECT_EQ(ParseReportFormat("MarkDown"), ReportFormat::kMarkdown);
  EXPECT_EQ(ParseReportFormat("HTML"), ReportFormat::kHtml);
  for (const char* other : {"", "md", "htm", "pdf", "html ", "\xC4\xB0html"}) {
    EXPECT_EQ(ParseReportFormat(other), std::nullopt) << other;
  }
}

TEST(Paragraphs, JoinLinesAndTheWordsSplitAtTheirEnds) {
  EXPECT_EQ(report::Paragraphs({"The information is based on case experi-", "ences, and", "more.", "",
                                "  Second paragraph.", "", ""}),
            (std::vector<std::string>{"The information is based on case experiences, and more.", "Second paragraph."}));
  // A hyphen before a capital or after a blank is not a split word.
  EXPECT_EQ(report::Paragraphs({"ends in A-", "Z; and -", "so"}), (std::vector<std::string>{"ends in A- Z; and - so"}));
  // The disclaimer reads as prose: its split words joined again.
  const std::vector<std::string> disclaimer = report::Paragraphs(report::DisclaimerLines());
  ASSERT_EQ(disclaimer.size(), 3u);
  EXPECT_NE(disclaimer[0].find("best-outcome case experiences, the pharmacology"), std::string::npos);
  EXPECT_NE(disclaimer[1].find("being consulted.  The author"), std::string::npos);
  EXPECT_TRUE(disclaimer[2].ends_with("experiences with similar incidents."));
}

// The topics' headings, in the order of the topic menu, in each form.
std::vector<std::string> TopicHeadings(ReportFormat format, const std::string& prefix = "") {
  std::vector<std::string> out;
  for (int t = 0; t < kTopicCount; ++t) {
    const std::string name = std::to_string(t + 1) + ". " + std::string(TopicName(static_cast<Topic>(t)));
    switch (format) {
      case ReportFormat::kText:
        out.push_back("\n" + name + "\n" + std::string(name.size(), '-') + "\n");
        break;
      case ReportFormat::kMarkdown:
        out.push_back("\n" + prefix + " " + name + "\n");
        break;
      case ReportFormat::kHtml:
        out.push_back(">" + name + "</" + prefix + ">");
        break;
    }
  }
  return out;
}

TEST(WriteReport, EveryTopicInTheOrderOfTheMenuInEachForm) {
  const MemoryFiles files = SampleFiles();
  MissingFiles missing;
  const std::string text = Report(files, "1", ReportFormat::kText, &missing);
  EXPECT_TRUE(missing.empty());
  EXPECT_TRUE(text.starts_with("methotrexate intrathecal overdose\n=================================\n"));
  EXPECT_TRUE(HasInOrder(text, TopicHeadings(ReportFormat::kText)));
  EXPECT_TRUE(HasInOrder(Report(files, "1", ReportFormat::kMarkdown), TopicHeadings(ReportFormat::kMarkdown, "##")));
  EXPECT_TRUE(HasInOrder(Report(files, "1", ReportFormat::kHtml), TopicHeadings(ReportFormat::kHtml, "h2")));
  // The warning stands before the first topic.
  for (ReportFormat f : {ReportFormat::kText, ReportFormat::kMarkdown, ReportFormat::kHtml}) {
    const std::string doc = Report(files, "1", f);
    EXPECT_LT(doc.find("Any incident involving an antineoplastic agent"), doc.find("Case characteristics"));
    EXPECT_LT(doc.find("is synthetic"), doc.find("Case characteristics"));
  }
}

// All incidents: a table of contents, each incident's four topics of its
// own in turn, and the two lists that are the same for every incident
// once, at the end.
TEST(WriteReport, AllIncidentsInTurnAndTheSharedListsOnce) {
  const MemoryFiles files = SampleFiles();
  for (ReportFormat f : {ReportFormat::kText, ReportFormat::kMarkdown, ReportFormat::kHtml}) {
    const std::string doc = Report(files, "all", f);
    std::vector<std::string> contents, incidents;
    // Markdown's headings and contents links have their runs of blanks
    // made one ("cyclosporin:  all incidents"), as their anchors have.
    const auto asWritten = [f](std::string_view title) {
      std::string out;
      for (char c : title) {
        if (f != ReportFormat::kMarkdown || c != ' ' || !out.ends_with(' ')) out += c;
      }
      return out;
    };
    for (int k = 1; k <= kIncidentCount; ++k) {
      const std::string heading = "Incident " + std::to_string(k) + ": " + asWritten(IncidentTitle(k));
      contents.push_back(asWritten(IncidentTitle(k)));
      incidents.push_back(heading);
      incidents.push_back(std::string(TopicName(Topic::kManagement)));
    }
    EXPECT_TRUE(HasInOrder(doc, contents)) << static_cast<int>(f);
    const std::size_t afterContents = InOrder(doc, contents).back();
    EXPECT_TRUE(HasInOrder(doc.substr(afterContents), incidents)) << static_cast<int>(f);
    // The first reference and the first non-English citation, once each.
    for (const char* once : {"Specimen C, Example D. Demonstration reference 1.",
                             "Specimen C, Example D. Demonstration reference 1 (not in English)."}) {
      const std::size_t first = doc.find(once);
      ASSERT_NE(first, std::string::npos) << once;
      EXPECT_EQ(doc.find(once, first + 1), std::string::npos) << once;
      EXPECT_GT(first, doc.rfind("Incident 19: ")) << once;
    }
  }
}

// The values of `attribute` in `html`, in order.
std::vector<std::string> AttributeValues(const std::string& html, const std::string& attribute) {
  std::vector<std::string> values;
  const std::string open = " " + attribute + "=\"";
  for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
    const std::size_t from = at + open.size();
    values.push_back(html.substr(from, html.find('"', from) - from));
  }
  return values;
}

// What a screen reader lists of the web page: each landmark section by a
// name no other has ("Incident 6: Case characteristics" in the report of
// all), and list items that read as their text, with no name of their own
// in its place.
TEST(WriteReport, TheWebPagesLandmarksHaveNamesOfTheirOwn) {
  const MemoryFiles files = SampleFiles();
  for (const char* which : {"6", "all"}) {
    const std::string html = Report(files, which, ReportFormat::kHtml);
    std::map<std::string, int> names;
    for (const std::string& name : AttributeValues(html, "aria-label")) {
      if (!name.starts_with("Timeline") && !name.starts_with("Time axis")) ++names[name];
    }
    // A section named by its heading: the heading's text.
    for (const std::string& id : AttributeValues(html, "aria-labelledby")) {
      const std::size_t at = html.find(" id=\"" + id + "\">");
      ASSERT_NE(at, std::string::npos) << id;
      const std::size_t from = at + id.size() + 7;
      ++names[html.substr(from, html.find('<', from) - from)];
    }
    EXPECT_GE(names.size(), 8u) << which;  // the warning, the contents and the six topics at least
    for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << which << ": " << name;
    EXPECT_EQ(html.find("<li aria-label"), std::string::npos) << which;
  }
  const std::string all = Report(files, "all", ReportFormat::kHtml);
  EXPECT_NE(all.find("<section class=\"topic\" aria-label=\"Incident 6: Case characteristics\">"), std::string::npos);
  EXPECT_NE(all.find("aria-label=\"Incident 19: " + std::string(TopicName(Topic::kNonEnglish)) + "\""),
            std::string::npos);
}

// A data file missing: its topic says so as the screen's notice does, and
// the rest of the report is as it would be.
TEST(WriteReport, AMissingFileGivesItsNoticeInItsTopicAndTheRest) {
  struct Row {
    std::string_view file;
    Topic topic;
  };
  const Row rows[] = {
      {"cases.cdf", Topic::kCases},           {"tox.cdx", Topic::kToxicities},
      {"tox.cdf", Topic::kToxicities},        {"therapy.cdx", Topic::kInterventions},
      {"therapy.cdf", Topic::kInterventions}, {"manage.cdx", Topic::kManagement},
      {"manage.cdf", Topic::kManagement},     {"sortref.cdf", Topic::kReferences},
      {"nonrefs.cdf", Topic::kNonEnglish},
  };
  // A line of each topic's data in the sample data set.
  const char* const kData[kTopicCount] = {
      "Number of cases: 10", "   2 (1)  Placeholder effect A  ├───┤",
      "Indication: Placeholder indication B", "  Placeholder measure 1                 Placeholder condition 1",
      "   1. Specimen C, Example D. Demonstration reference 1.",
      " Specimen C, Example D. Demonstration reference 1 (not in English)."};
  const std::vector<std::string> headings = TopicHeadings(ReportFormat::kText);
  for (const Row& r : rows) {
    MemoryFiles files = SampleFiles();
    files.Remove(r.file);
    MissingFiles missing;
    const std::string text = Report(files, "1", ReportFormat::kText, &missing);
    EXPECT_EQ(missing, MissingFiles{r.file});
    const std::vector<std::size_t> at = InOrder(text, headings);
    for (int t = 0; t < kTopicCount; ++t) {
      ASSERT_NE(at[static_cast<std::size_t>(t)], std::string::npos) << r.file << ": topic " << t + 1;
      const std::size_t from = at[static_cast<std::size_t>(t)];
      const std::size_t to = t + 1 < kTopicCount ? at[static_cast<std::size_t>(t) + 1] : text.size();
      const std::string section = text.substr(from, to - from);
      const bool hit = static_cast<int>(r.topic) == t;
      EXPECT_EQ(section.find(report::NotFoundLine(r.file)) != std::string::npos, hit) << r.file << ": topic " << t + 1;
      EXPECT_EQ(section.find(kData[t]) != std::string::npos, !hit) << r.file << ": topic " << t + 1;
      EXPECT_EQ(section.find("File not found"), hit ? section.find(report::NotFoundLine(r.file)) : std::string::npos)
          << r.file << ": no other notice in topic " << t + 1;
    }
    // The other forms say it too.
    EXPECT_NE(Report(files, "1", ReportFormat::kMarkdown).find("File not found:  \"" + std::string(r.file) + "\""),
              std::string::npos)
        << r.file;
    EXPECT_NE(Report(files, "1", ReportFormat::kHtml).find("File not found:  &quot;" + std::string(r.file) + "&quot;"),
              std::string::npos)
        << r.file;
  }
  // Both files of a topic missing: both notices, the index's first, and
  // each file once in what is returned however many incidents miss it.
  MemoryFiles files = SampleFiles();
  files.Remove("tox.cdx");
  files.Remove("tox.cdf");
  MissingFiles missing;
  const std::string all = Report(files, "all", ReportFormat::kText, &missing);
  EXPECT_EQ(missing, (MissingFiles{"tox.cdx", "tox.cdf"}));
  EXPECT_TRUE(HasInOrder(all, {"File not found:  \"tox.cdx\"\nFile not found:  \"tox.cdf\"\n",
                               "Incident 19: ", "File not found:  \"tox.cdx\"\nFile not found:  \"tox.cdf\"\n"}));
}

// The number in `text` after `before`, as the web page writes its
// coordinates; NaN when there is none.
double NumberAfter(const std::string& text, const std::string& before, std::size_t from = 0) {
  const std::size_t at = text.find(before, from);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + before.size(), nullptr);
}

// The web page's time axis: the scale's marks at their times on a
// logarithmic axis, each doubling of time about as wide as the next, and a
// bar's ends where the marks of their times stand.
TEST(WriteReport, TheWebPagesTimelinesStandOnALogarithmicAxis) {
  const std::string html = Report(SampleFiles(), "1", ReportFormat::kHtml);
  const std::size_t axis = html.find("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"axis\"");
  ASSERT_NE(axis, std::string::npos);
  std::map<std::string, double> tick;
  for (const char* label : {"0h", "2h", "6h", "12h", "24h", "48h", "4d", "8d", "16d", "30d", "60d"}) {
    const std::string text = "\" y=\"20\" text-anchor=\"middle\">" + std::string(label) + "</text>";
    const std::size_t at = html.find(text, axis);
    ASSERT_NE(at, std::string::npos) << label;
    tick[label] = NumberAfter(html, "<text x=\"", html.rfind("<text x=\"", at));
  }
  EXPECT_EQ(tick["0h"], 10);
  EXPECT_EQ(tick["60d"], 334);
  for (const auto& label : timescale::kLabels) {
    const double expected = 10 + 324 * std::log1p(label.hours) / std::log1p(1440.0);
    EXPECT_NEAR(tick[std::string(label.text)], expected, 0.051) << label.text << ": ln(1 + hours), written to a tenth";
  }
  const double doubling = tick["48h"] - tick["24h"];
  for (auto [from, to] : {std::pair{"48h", "4d"}, {"4d", "8d"}, {"8d", "16d"}, {"30d", "60d"}}) {
    EXPECT_NEAR(tick[to] - tick[from], doubling, doubling * 0.05) << from << " to " << to;
  }
  EXPECT_GT(tick["2h"] - tick["0h"], doubling);  // a linear axis would crowd the first hours

  // Effect A runs from column 1 of the scale to column 5: from half an
  // hour to between the 2h and 6h marks. Effect F starts on the 24h mark;
  // effect D too on the 6h one, and goes past 60 days, to the arrow.
  const std::size_t a = html.find("aria-label=\"Timeline: start about 0.5h, stop about 2.7h\"");
  ASSERT_NE(a, std::string::npos);
  const std::size_t line = html.rfind("<line", html.find("class=\"run\"", a));
  EXPECT_GT(NumberAfter(html, "x1=\"", line), tick["0h"]);
  EXPECT_LT(NumberAfter(html, "x1=\"", line), tick["2h"]);
  EXPECT_GT(NumberAfter(html, "x2=\"", line), tick["2h"]);
  EXPECT_LT(NumberAfter(html, "x2=\"", line), tick["6h"]);
  const std::size_t f = html.find("aria-label=\"Timeline: start about 24h, stop about 5d\"");
  ASSERT_NE(f, std::string::npos);
  EXPECT_EQ(NumberAfter(html, "x1=\"", html.rfind("<line", html.find("class=\"run\"", f))), tick["24h"]);
  const std::size_t d = html.find("aria-label=\"Timeline: start about 6h, stop more than 60 days\"");
  ASSERT_NE(d, std::string::npos);
  const std::size_t dRun = html.rfind("<line", html.find("class=\"run\"", d));
  EXPECT_EQ(NumberAfter(html, "x1=\"", dRun), tick["6h"]);
  EXPECT_GT(NumberAfter(html, "x2=\"", dRun), tick["60d"]);
  EXPECT_LT(html.find("<polygon", dRun), html.find("</svg>", dRun));
  // A fatality drawn on a therapy's bar, and named in words.
  EXPECT_NE(html.find("aria-label=\"Timeline: start about 1.5h, stop about 4h; fatality about 4.7h\""),
            std::string::npos);
}

// Text that looks like markup stays text in every form; the web page stays
// well-formed whatever bytes the data hold.
class HostileText : public ::testing::Test {
 protected:
  HostileText() : files(SampleFiles()) {
    // Every byte but NUL, CR and LF (which the reader turns into others),
    // in the toxicity list, and markup in the case record.
    std::string every;
    for (int b = 1; b < 256; ++b) {
      if (b != '\r' && b != '\n') every += static_cast<char>(b);
    }
    testing::ToxBlock block;
    for (std::size_t at = 0; at < every.size(); at += 70) {
      block.entries.push_back({testing::ToxFirstLine("<b>&amp;</b>"), every.substr(at, 70), "``` | *x* _y_ # ]]>"});
    }
    testing::PutToxFiles(files, 1, block);
    testing::StoredCase record = testing::SampleCase(1);
    record.pairs[0][0] = "<i>a|b</i> & \"c\"";
    record.comments = {"```", "</p><script>x</script>", "", "", "", ""};
    Bytes cases;
    testing::PutCase(cases, 1, record);
    files.Put("cases.cdf", cases.str());
  }
  MemoryFiles files;
};

TEST_F(HostileText, StaysTextInTheWebPage) {
  const std::string html = Report(files, "1", ReportFormat::kHtml);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<i>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;&amp;amp;&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;i&gt;a|b&lt;/i&gt; &amp; &quot;c&quot;"), std::string::npos);
  EXPECT_NE(html.find("&lt;/p&gt;&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  // The glyphs of the control bytes, as the screen shows them.
  EXPECT_NE(html.find("☺☻♥♦"), std::string::npos);

  // Well-formed as XML, which an HTML parser reads as written.
  testing::ScratchDir dir;
  dir.Write("report.html", html);
  const std::string command = std::string(MISADOSE_XMLLINT) + " --noout " + dir.str() + "/report.html";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(HostileText, StaysTextInMarkdown) {
  const std::string md = Report(files, "1", ReportFormat::kMarkdown);
  // Table cells: the pipe and the markup escaped.
  EXPECT_NE(md.find("| Age (mean/yr) | \\<i\\>a\\|b\\</i\\> \\& \"c\" | age1.2 |"), std::string::npos);
  // Blocks holding a fence of three are fenced by four.
  EXPECT_NE(md.find("````text\n```\n</p><script>x</script>\n````\n"), std::string::npos);
  EXPECT_NE(md.find("````text\nCases (fatalities)"), std::string::npos);
}

}  // namespace
}  // namespace misadose
