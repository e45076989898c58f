/*
 * Checks ParseCommandLine through tables: each row holds the arguments, without the program's
 * name, and the result expected of them. Each test walks its table, parses the row and compares
 * the fields that the row's action gives a meaning to. The messages are compared whole, so a
 * change of wording in the parser needs the same change here. The parser keeps nothing between
 * calls, so the rows do not depend on their order.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace misadose {
namespace {

using Action = CommandLine::Action;

// Covers the data folder, the options that stand alone, "--" and arguments that fit nothing. The
// rows pin down which argument is blamed: for "-x --help" it is '-x', the first that does not fit,
// while for "--version --help" it is '--help', since --version was good until something followed
// it.
TEST(ParseCommandLine, ReadsTheOptionsAndNamesWhatDoesNotFit) {
  struct Row {
    std::vector<const char*> args;
    Action action;
    // Compared on error rows as well, where it is nullopt even if a folder was read before the
    // mistake, because the parser returns a new CommandLine with the error.
    std::optional<std::string> folder;
    std::string error;
  };
  // "--data --" and a lone "--" look alike but part ways: after --data the two dashes are the
  // folder's name, and elsewhere they end the options. In "--no-mouse -- --" the second pair comes
  // after the end and is therefore unexpected.
  const Row rows[] = {
      {{}, Action::kRun, std::nullopt, ""},
      {{"-h"}, Action::kHelp, std::nullopt, ""},
      {{"--help"}, Action::kHelp, std::nullopt, ""},
      {{"--version"}, Action::kVersion, std::nullopt, ""},
      {{"--incidents"}, Action::kIncidents, std::nullopt, ""},
      {{"--incidents", "-d", "x"}, Action::kUsageError, std::nullopt, "unexpected argument '-d'"},
      {{"--no-mouse", "--incidents"}, Action::kUsageError, std::nullopt, "unexpected argument '--incidents'"},
      {{"--data", "/srv/d"}, Action::kRun, "/srv/d", ""},
      {{"-d", "rel/d"}, Action::kRun, "rel/d", ""},
      {{"--data=/srv/d"}, Action::kRun, "/srv/d", ""},
      {{"-d/srv/d"}, Action::kRun, "/srv/d", ""},
      {{"--data", "--help"}, Action::kRun, "--help", ""},  // a value is a value
      {{"--data", "a b"}, Action::kRun, "a b", ""},
      // Help and version stand alone.
      {{"--help", "extra"}, Action::kUsageError, std::nullopt, "unexpected argument 'extra'"},
      {{"--version", "--help"}, Action::kUsageError, std::nullopt, "unexpected argument '--help'"},
      {{"-h", "--data", "d"}, Action::kUsageError, std::nullopt, "unexpected argument '--data'"},
      {{"--data", "d", "-h"}, Action::kUsageError, std::nullopt, "unexpected argument '-h'"},
      {{"-x", "--help"}, Action::kUsageError, std::nullopt, "unexpected argument '-x'"},
      // Anything else.
      {{"--helpx"}, Action::kUsageError, std::nullopt, "unexpected argument '--helpx'"},
      {{"--datafolder"}, Action::kUsageError, std::nullopt, "unexpected argument '--datafolder'"},
      {{"cases.cdf"}, Action::kUsageError, std::nullopt, "unexpected argument 'cases.cdf'"},
      {{""}, Action::kUsageError, std::nullopt, "unexpected argument ''"},
      {{"-"}, Action::kUsageError, std::nullopt, "unexpected argument '-'"},
      {{"--data", "d", "e"}, Action::kUsageError, std::nullopt, "unexpected argument 'e'"},
      // '--' ends the options; nothing may follow it, but a folder may be "--".
      {{"--"}, Action::kRun, std::nullopt, ""},
      {{"-d", "x", "--"}, Action::kRun, "x", ""},
      {{"--data", "--"}, Action::kRun, "--", ""},
      {{"--help", "--"}, Action::kHelp, std::nullopt, ""},
      {{"--", "--help"}, Action::kUsageError, std::nullopt, "unexpected argument '--help'"},
      {{"--", "-d", "x"}, Action::kUsageError, std::nullopt, "unexpected argument '-d'"},
      {{"--no-mouse", "--", "--"}, Action::kUsageError, std::nullopt, "unexpected argument '--'"},
      // The folder missing, empty or given twice.
      {{"--data"}, Action::kUsageError, std::nullopt, "option '--data' needs a folder"},
      {{"-d"}, Action::kUsageError, std::nullopt, "option '-d' needs a folder"},
      {{"--data="}, Action::kUsageError, std::nullopt, "option '--data' needs a folder"},
      {{"--data", ""}, Action::kUsageError, std::nullopt, "option '--data' needs a folder"},
      {{"-d", "a", "--data", "b"}, Action::kUsageError, std::nullopt, "the data folder is given twice ('--data')"},
  };
  for (const Row& r : rows) {
    std::string label;
    // The arguments go into the failure message in brackets, so that an empty one still shows, as
    // " []", and one with a space is seen to be a single argument.
    for (const char* a : r.args) label += std::string(" [") + a + "]";
    CommandLine c = ParseCommandLine(r.args);
    EXPECT_EQ(c.action, r.action) << label;
    EXPECT_EQ(c.dataFolder, r.folder) << label;
    EXPECT_EQ(c.error, r.error) << label;
  }
}

// Covers --report and --format in their long forms, with the value as the next argument or after
// '='. The incident is kept as typed: whether "mustard iv" or "--help" names one is not for the
// parser to say, so both are accepted here.
TEST(ParseCommandLine, ReadsTheReportsOptions) {
  struct Row {
    std::vector<const char*> args;
    Action action;
    std::string report;
    // On error rows this is only a filler, as the loop leaves such a row before it compares the
    // format.
    ReportFormat format;
    std::optional<std::string> folder;
    std::string error;
  };
  using F = ReportFormat;
  // The error rows show which check comes first. "--format html" alone is a good option with a
  // good value and fails only after the walk, for want of --report; "--report 1 -h" fails during
  // the walk, because -h is not the first argument; "--format=HTMl5" is quoted in the message with
  // its letters as typed.
  const Row rows[] = {
      {{"--report", "1"}, Action::kReport, "1", F::kText, std::nullopt, ""},
      {{"--report=all", "--format=html"}, Action::kReport, "all", F::kHtml, std::nullopt, ""},
      {{"--format", "markdown", "--report", "mustard iv", "-d", "x"}, Action::kReport, "mustard iv", F::kMarkdown, "x",
       ""},
      {{"--data=x", "--report", "--help"}, Action::kReport, "--help", F::kText, "x", ""},  // a value is a value
      {{"--report", "1", "--format", "text"}, Action::kReport, "1", F::kText, std::nullopt, ""},
      // Wrong, missing or repeated.
      {{"--report"}, Action::kUsageError, "", F::kText, std::nullopt, "option '--report' needs an incident"},
      {{"--report="}, Action::kUsageError, "", F::kText, std::nullopt, "option '--report' needs an incident"},
      {{"--report", "1", "--format"}, Action::kUsageError, "", F::kText, std::nullopt,
       "option '--format' needs a format (text, markdown or html)"},
      {{"--report", "1", "--format", "pdf"}, Action::kUsageError, "", F::kText, std::nullopt,
       "unknown format 'pdf' (text, markdown or html)"},
      {{"--report", "1", "--format=HTMl5"}, Action::kUsageError, "", F::kText, std::nullopt,
       "unknown format 'HTMl5' (text, markdown or html)"},
      {{"--format", "html"}, Action::kUsageError, "", F::kText, std::nullopt, "option '--format' needs --report"},
      {{"--report", "1", "--report=2"}, Action::kUsageError, "", F::kText, std::nullopt,
       "option '--report' is given twice"},
      {{"--report", "1", "-h"}, Action::kUsageError, "", F::kText, std::nullopt, "unexpected argument '-h'"},
      {{"--reports", "1"}, Action::kUsageError, "", F::kText, std::nullopt, "unexpected argument '--reports'"},
      {{"--report", "1", "2"}, Action::kUsageError, "", F::kText, std::nullopt, "unexpected argument '2'"},
  };
  for (const Row& r : rows) {
    std::string label;
    for (const char* a : r.args) label += std::string(" [") + a + "]";
    CommandLine c = ParseCommandLine(r.args);
    EXPECT_EQ(c.action, r.action) << label;
    EXPECT_EQ(c.error, r.error) << label;
    // An error carries no report to compare; its action and message have been checked above.
    if (r.action != Action::kReport) continue;
    EXPECT_EQ(c.report, r.report) << label;
    EXPECT_EQ(c.format, r.format) << label;
    EXPECT_EQ(c.dataFolder, r.folder) << label;
  }
}

// The short forms, the format in any case, and the report's file.
TEST(ParseCommandLine, ReadsTheShortFormsAndTheOutputFile) {
  struct Row {
    std::vector<const char*> args;
    Action action;
    ReportFormat format;
    // The report's file, or nullopt for standard output. "-" is expected back as "-", since the
    // parser gives it no meaning of its own.
    std::optional<std::string> output;
    std::string error;
  };
  using F = ReportFormat;
  // The error rows keep two ways of naming an option apart. A missing value is reported under the
  // form typed, '-o' or '--output', while a repeated option or one without --report is reported
  // under its long name: "-o r.txt" gives "option '--output' needs --report". A short and a long
  // form count as the same option, so "-o a --output b" is a repeat.
  const Row rows[] = {
      {{"--report", "1", "-f", "html"}, Action::kReport, F::kHtml, std::nullopt, ""},
      {{"--report", "1", "-fMarkdown"}, Action::kReport, F::kMarkdown, std::nullopt, ""},
      {{"--report", "1", "--format=HTML"}, Action::kReport, F::kHtml, std::nullopt, ""},
      {{"--report", "1", "--format", "Text"}, Action::kReport, F::kText, std::nullopt, ""},
      {{"--report", "1", "-o", "r.txt"}, Action::kReport, F::kText, "r.txt", ""},
      {{"-odir/r.html", "--report", "6", "-f", "html"}, Action::kReport, F::kHtml, "dir/r.html", ""},
      {{"--output=r.md", "--report=all", "-f", "markdown"}, Action::kReport, F::kMarkdown, "r.md", ""},
      {{"--report", "1", "--output", "-"}, Action::kReport, F::kText, "-", ""},  // a value is a value
      {{"--report", "1", "-o"}, Action::kUsageError, F::kText, std::nullopt, "option '-o' needs a file"},
      {{"--report", "1", "--output="}, Action::kUsageError, F::kText, std::nullopt, "option '--output' needs a file"},
      {{"--report", "1", "-f"}, Action::kUsageError, F::kText, std::nullopt,
       "option '-f' needs a format (text, markdown or html)"},
      {{"--report", "1", "-o", "a", "--output", "b"}, Action::kUsageError, F::kText, std::nullopt,
       "option '--output' is given twice"},
      {{"--report", "1", "-f", "html", "--format=text"}, Action::kUsageError, F::kText, std::nullopt,
       "option '--format' is given twice"},
      {{"-o", "r.txt"}, Action::kUsageError, F::kText, std::nullopt, "option '--output' needs --report"},
      {{"-f", "html"}, Action::kUsageError, F::kText, std::nullopt, "option '--format' needs --report"},
      {{"--report", "1", "-x"}, Action::kUsageError, F::kText, std::nullopt, "unexpected argument '-x'"},
      {{"--report", "1", "--outputs=a"}, Action::kUsageError, F::kText, std::nullopt,
       "unexpected argument '--outputs=a'"},
  };
  for (const Row& r : rows) {
    std::string label;
    for (const char* a : r.args) label += std::string(" [") + a + "]";
    const CommandLine c = ParseCommandLine(r.args);
    EXPECT_EQ(c.action, r.action) << label;
    EXPECT_EQ(c.error, r.error) << label;
    if (r.action != Action::kReport) continue;
    EXPECT_EQ(c.format, r.format) << label;
    EXPECT_EQ(c.output, r.output) << label;
  }
}

// The mouse is on unless --no-mouse is given, and the switch works on either side of the data
// folder. It takes no value, so "--no-mouse=yes" is an unexpected argument and not a way to turn
// the mouse off.
TEST(ParseCommandLine, NoMouseStandsBesideTheDataFolder) {
  struct Row {
    std::vector<const char*> args;
    Action action;
    bool mouse;
    std::optional<std::string> folder;
  };
  const Row rows[] = {
      {{}, Action::kRun, true, std::nullopt},
      {{"--no-mouse"}, Action::kRun, false, std::nullopt},
      {{"--no-mouse", "-d", "x"}, Action::kRun, false, "x"},
      {{"--data=x", "--no-mouse"}, Action::kRun, false, "x"},
      {{"--no-mouse", "--help"}, Action::kUsageError, false, std::nullopt},
      {{"--no-mouse=yes"}, Action::kUsageError, true, std::nullopt},
      {{"--nomouse"}, Action::kUsageError, true, std::nullopt},
  };
  for (const Row& r : rows) {
    const CommandLine c = ParseCommandLine(r.args);
    // The message shows how many arguments the row has, not which: 3 for "--no-mouse -d x".
    EXPECT_EQ(c.action, r.action) << r.args.size();
    // The mouse and the folder count only for a run. A usage error is a new CommandLine with the
    // defaults, whatever was read before it.
    if (c.action == Action::kRun) {
      EXPECT_EQ(c.mouse, r.mouse) << r.args.size();
      EXPECT_EQ(c.dataFolder, r.folder);
    }
  }
}

// --record belongs to a run in the terminal, so its good rows stay kRun. It goes with the data
// folder and --no-mouse but not with --report, and that clash is found only after the walk, when
// both are known.
TEST(ParseCommandLine, RecordNamesTheFileOfARunInTheTerminal) {
  struct Row {
    std::vector<const char*> args;
    Action action;
    std::optional<std::string> record;
    std::string error;
  };
  // "--record=" and a last "--record" give the same message: an empty file name is as good as
  // none. "--records" matches neither "--record" nor "--record=" and so is unexpected, instead of
  // being read as --record with something joined to it.
  const Row rows[] = {
      {{"--record", "run.cast"}, Action::kRun, "run.cast", ""},
      {{"--record=run.cast", "-d", "x", "--no-mouse"}, Action::kRun, "run.cast", ""},
      {{"--record", "--help"}, Action::kRun, "--help", ""},  // a value is a value
      {{}, Action::kRun, std::nullopt, ""},
      {{"--record"}, Action::kUsageError, std::nullopt, "option '--record' needs a file"},
      {{"--record="}, Action::kUsageError, std::nullopt, "option '--record' needs a file"},
      {{"--record", "a", "--record=b"}, Action::kUsageError, std::nullopt, "option '--record' is given twice"},
      {{"--record", "a", "--report", "1"}, Action::kUsageError, std::nullopt,
       "option '--record' records a run in the terminal, not a report"},
      {{"--records", "a"}, Action::kUsageError, std::nullopt, "unexpected argument '--records'"},
  };
  for (const Row& r : rows) {
    std::string label;
    for (const char* a : r.args) label += std::string(" [") + a + "]";
    const CommandLine c = ParseCommandLine(r.args);
    EXPECT_EQ(c.action, r.action) << label;
    EXPECT_EQ(c.error, r.error) << label;
    // Looks at the action the parser gave; if that is not the row's, the comparison above has
    // already failed the test.
    if (c.action == Action::kRun) {
      EXPECT_EQ(c.record, r.record) << label;
    }
  }
}

}  // namespace
}  // namespace misadose
