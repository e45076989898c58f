// A data set replaced while the program runs on it, as the data tool
// replaces one: the screens go on reading one whole set, and the next
// visit that reads shows the new one, with no "File not found" between.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "tools/file_writer.h"
#include "tools/folder_writer.h"
#include "records/data_files.h"
#include "records/interventions.h"
#include "records/management.h"
#include "records/non_english.h"
#include "records/references.h"
#include "records/cases.h"
#include "records/toxicities.h"
#include "records/block_heap.h"
#include "records/catalogue.h"
#include "records/shelf.h"
#include "text/fields.h"

namespace misadose::testing {
namespace {

TEST(Rebuild, TheNextVisitThatReadsShowsTheNewSetWhole) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  data::DataSet set = SampleData();
  ASSERT_EQ(data::WriteFolder(data::BuildFiles(set), folder).failure, "");

  PtyOptions o;
  o.args = {"--data", folder.string()};
  o.env["MISADOSE_DATA"] = std::nullopt;
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ChooseIncident(t, "methotrexate", "intrathecal overdose"));
  ASSERT_TRUE(ChooseTopic(t, "Case characteristics"));
  const std::string before = "Number of cases: " + Trimmed(set.incidents[0].cases.numberOfCases);
  ASSERT_TRUE(ShowsAt(t, 6, 1, before));

  // The maintainer rebuilds the set with other counts while the case
  // window is up, then the user looks again.
  set.incidents[0].cases.numberOfCases = "987";
  const data::WriteResult rebuilt = data::WriteFolder(data::BuildFiles(set), folder);
  ASSERT_EQ(rebuilt.failure, "");
  ASSERT_EQ(rebuilt.target, data::WriteResult::Target::kReplaced);
  t.Send(Key::Esc);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
                    "the topic menu"));
  t.Send(Key::Enter);
  ASSERT_TRUE(ShowsAt(t, 6, 1, "Number of cases: 987")) << "the case record is read afresh from the new set";
  EXPECT_EQ(t.Text(11, 0, 80).find("File not found"), std::string::npos);
  t.Send(Key::Esc);
  t.Send(Key::Down);
  t.Send(Key::Down);
  t.Send(Key::Down);
  t.Send(Key::Down);
  t.Send(Key::Enter);  // the case references, read for the first time, from the new set
  ASSERT_TRUE(ShowsAt(t, 7, 2, Cells(set.references.at(0), 76))) << t.Dump();
}

// The sample's files, and the same with every "placeholder" spelt
// "placeholdex": two sets of the same layout, told apart in any topic.
std::vector<data::FileImage> Tagged(bool other) {
  std::vector<data::FileImage> files = data::BuildFiles(SampleData());
  if (!other) return files;
  for (data::FileImage& f : files) {
    for (std::size_t at = 0; (at = f.bytes.find("laceholder", at)) != std::string::npos; at += 10) f.bytes[at + 9] = 'x';
  }
  return files;
}

std::size_t Count(const std::string& text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) ++n;
  return n;
}

// Rebuilds the folder, one set and then the other, until stopped.
class Rebuilding {
 public:
  explicit Rebuilding(const std::filesystem::path& folder)
      : thread_([this, folder] {
          const std::vector<data::FileImage> sets[] = {Tagged(false), Tagged(true)};
          for (int i = 0; !stop_; ++i) {
            if (!data::WriteFolder(sets[i % 2], folder).failure.empty()) ++failures_;
            ++builds_;
          }
        }) {}
  ~Rebuilding() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int builds() const { return builds_; }
  int failures() const { return failures_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> builds_{0}, failures_{0};
  std::thread thread_;
};

// The case references are read once per run, but of one set: seen, the
// set rebuilt with another text, and seen again, they show the new text.
TEST(Rebuild, TheListReadOncePerRunShowsTheNewSetAfterARebuild) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  ASSERT_EQ(data::WriteFolder(Tagged(false), folder).failure, "");
  PtyOptions o;
  o.args = {"--data", folder.string()};
  o.env["MISADOSE_DATA"] = std::nullopt;
  o.workDir = dir.str();
  PtyTerminal t(o);
  ASSERT_TRUE(PassFrontMatter(t)) << t.Dump();
  ASSERT_TRUE(ChooseIncident(t, "methotrexate", "intrathecal overdose"));
  ASSERT_TRUE(ChooseTopic(t, "Case references"));
  ASSERT_TRUE(ShowsAt(t, 8, 2, "     Journal of Placeholder Studies 1981"));
  t.Send(Key::Esc);
  ASSERT_TRUE(Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, "methotrexate intrathecal overdose"); },
                    "the topic menu"));
  ASSERT_EQ(data::WriteFolder(Tagged(true), folder).failure, "");
  t.Send(Key::Enter);  // the topic menu reopens on the references
  ASSERT_TRUE(ShowsAt(t, 8, 2, "     Journal of Placeholdex Studies 1981")) << t.Dump();
  // Find over them looks through the new set too: its index, built at the
  // start from the old one, is built again.
  t.Send("/placeholdex studies");
  EXPECT_TRUE(t.WaitFor(
      [](const PtyTerminal& s) {
        return s.Row(6).find(" match") != std::string::npos && s.Row(6).find("No match") == std::string::npos;
      },
      kScreenWait))
      << t.Dump();
}

// Reports written while the set is rebuilt again and again: each is of one
// set whole, and none says a file is missing.
TEST(Rebuild, EveryReportIsOfOneWholeSet) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  ASSERT_EQ(data::WriteFolder(Tagged(false), folder).failure, "");
  Rebuilding rebuilding(folder);
  int ofEach[2] = {0, 0};
  int round = 0;
  for (; round < 1000 && (round < 40 || rebuilding.builds() < 80); ++round) {
    CapturedRun run = RunWithoutTerminal({"--report", round % 4 == 0 ? "1" : "all", "--data", folder.string()},
                                         milliseconds(20'000));
    EXPECT_EQ(run.status, Exited(0)) << "round " << round << ": " << run.err;
    EXPECT_EQ(run.err.find("File not found"), std::string::npos) << "round " << round << ": " << run.err;
    EXPECT_EQ(run.out.find("File not found"), std::string::npos) << "round " << round;
    const std::size_t first = Count(run.out, "laceholder"), second = Count(run.out, "laceholdex");
    EXPECT_TRUE((first == 0) != (second == 0)) << "round " << round << ": " << first << " and " << second;
    ++ofEach[second > 0 ? 1 : 0];
  }
  rebuilding.Stop();
  EXPECT_EQ(rebuilding.failures(), 0);
  EXPECT_GE(rebuilding.builds(), 80) << "rebuilt while " << round << " reports were read";
  EXPECT_GT(ofEach[0], 0);
  EXPECT_GT(ofEach[1], 0);
}

// A folder whose set is rebuilt, as the data tool rebuilds it, just before
// the file `name` is opened, once: the worst moment for a visit.
class RebuiltWhileOpening final : public DataFiles {
 public:
  RebuiltWhileOpening(const std::filesystem::path& folder, std::string_view name)
      : files_(folder.string()), folder_(folder), name_(name) {}
  std::unique_ptr<DataFile> Open(std::string_view name) const override {
    if (name == name_ && !rebuilt_) {
      rebuilt_ = true;
      failure_ = data::WriteFolder(Tagged(true), folder_).failure;
    }
    return files_.Open(name);
  }
  void Refresh() const override { files_.Refresh(); }
  bool Moved() const override { return files_.Moved(); }
  bool rebuilt() const { return rebuilt_; }
  const std::string& failure() const { return failure_; }

 private:
  DirectoryFiles files_;
  std::filesystem::path folder_;
  std::string_view name_;
  mutable bool rebuilt_ = false;
  mutable std::string failure_;
};

// Each reader, with its set replaced and the old one's files removed just
// before it opens its data file (after its index, where it has one): it
// reads the new set whole, and finds nothing missing.
TEST(Rebuild, AVisitWhoseSetIsReplacedAsItOpensItsFilesReadsTheNewSet) {
  struct Reader {
    std::string_view opened;  // the file before whose open the set is replaced
    std::function<std::string(const DataFiles&, BlockHeap&, TopicShelf&)> read;  // what it read, or "missing"
  };
  const auto text = [](const auto& lines, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += std::string(Text(*lines[i])) + "\n";
    return all;
  };
  const Reader readers[] = {
      {"cases.cdf",
       [](const DataFiles& f, BlockHeap&, TopicShelf&) {
         auto r = ReadCases(f, 1);
         if (!r) return std::string("missing");
         std::string all;
         for (const auto& c : r->comments) all += std::string(Text(c)) + "\n";
         return all;
       }},
      {"tox.cdf",
       [&](const DataFiles& f, BlockHeap&, TopicShelf& s) {
         return ReadToxicities(f, 1, s.toxicities).empty() ? text(s.toxicities.lines, s.toxicities.count) : "missing";
       }},
      {"therapy.cdf",
       [&](const DataFiles& f, BlockHeap&, TopicShelf& s) {
         return ReadInterventions(f, 1, s.interventions).empty() ? text(s.interventions.lines, s.interventions.count)
                                                                 : "missing";
       }},
      {"manage.cdf",
       [&](const DataFiles& f, BlockHeap&, TopicShelf& s) {
         if (!ReadManagement(f, 1, s.management).empty()) return std::string("missing");
         return text(s.management.texts[1], s.management.counts[1]);
       }},
      {"sortref.cdf",
       [](const DataFiles& f, BlockHeap&, TopicShelf& s) {
         if (!ReadReferences(f, s.references).empty()) return std::string("missing");
         std::string all;
         for (const auto& line : s.references.lines) all += std::string(Text(line)) + "\n";
         return all;
       }},
      {"nonrefs.cdf",
       [&](const DataFiles& f, BlockHeap& heap, TopicShelf& s) {
         FreeAbstracts(heap, s.nonEnglish);
         if (!ReadNonEnglish(f, heap, s.nonEnglish).empty()) return std::string("missing");
         return text(s.nonEnglish.abstracts[0], s.nonEnglish.abstractLines[0]);
       }},
  };
  for (const Reader& r : readers) {
    ScratchDir dir;
    const std::filesystem::path folder = dir.path() / "data";
    ASSERT_EQ(data::WriteFolder(Tagged(true), dir.path() / "expected").failure, "");
    ASSERT_EQ(data::WriteFolder(Tagged(false), folder).failure, "");
    BlockHeap heap;
    TopicShelf shelf;
    LineBlocks blocks(heap, shelf);
    const std::string expected = r.read(DirectoryFiles((dir.path() / "expected").string()), heap, shelf);
    ASSERT_NE(expected.find("laceholdex"), std::string::npos) << r.opened << ": " << expected;
    RebuiltWhileOpening files(folder, r.opened);
    EXPECT_EQ(r.read(files, heap, shelf), expected) << r.opened;
    EXPECT_TRUE(files.rebuilt()) << r.opened;
    EXPECT_EQ(files.failure(), "") << r.opened;
  }
}

// The readers of the screens' visits, each load against rebuilds: no file
// is ever missing while every set is whole.
TEST(Rebuild, NoVisitFindsAFileMissing) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  ASSERT_EQ(data::WriteFolder(Tagged(false), folder).failure, "");
  DirectoryFiles files(folder.string());
  BlockHeap heap;
  TopicShelf shelf;
  LineBlocks blocks(heap, shelf);
  Rebuilding rebuilding(folder);
  int missing = 0, visits = 0;
  for (; visits < 100000 && (visits < 300 || rebuilding.builds() < 60); ++visits) {
    const int incident = visits % kIncidentCount + 1;
    switch (visits % 6) {
      case 0:
        missing += ReadCases(files, incident) ? 0 : 1;
        break;
      case 1:
        missing += static_cast<int>(ReadToxicities(files, incident, shelf.toxicities).size());
        break;
      case 2:
        missing += static_cast<int>(ReadInterventions(files, incident, shelf.interventions).size());
        break;
      case 3:
        missing += static_cast<int>(ReadManagement(files, incident, shelf.management).size());
        break;
      case 4:
        missing += static_cast<int>(ReadReferences(files, shelf.references).size());
        break;
      case 5:
        FreeAbstracts(heap, shelf.nonEnglish);
        missing += static_cast<int>(ReadNonEnglish(files, heap, shelf.nonEnglish).size());
        break;
    }
  }
  rebuilding.Stop();
  EXPECT_EQ(missing, 0) << "in " << visits << " visits during " << rebuilding.builds() << " builds";
  EXPECT_EQ(rebuilding.failures(), 0);
}

}  // namespace
}  // namespace misadose::testing
