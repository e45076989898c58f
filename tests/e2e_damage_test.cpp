// Damaged data files, as a user meets them: a folder whose files are in
// turn made noise, cut short or given letters for a count. The main menu's
// row 24 says that files are damaged and names `misadose-data check`; each
// topic that reads the damaged file names it on row 24 while it shows; the
// report of the incident names it on standard error and in the document
// and exits 3. The sample gives no damage line anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "records/layout.h"
#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screens.h"
#include "tools/file_writer.h"
#include "tools/largest_data_set.h"

namespace misadose::testing {
namespace {

namespace fs = std::filesystem;

// Incident 2, the one every case damages.
constexpr const char* kDrug = "methotrexate";
constexpr const char* kKind = "oral poisoning";
constexpr const char* kTitle = "methotrexate oral poisoning";
constexpr const char* kMenuNote = "Data files damaged: run misadose-data check";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// Bytes of no pattern, the same on every run for one seed.
std::string Noise(std::size_t n, std::uint64_t seed) {
  std::string out(n, '\0');
  for (char& c : out) {
    seed += 0x9E3779B97F4A7C15u;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    c = static_cast<char>((z ^ (z >> 31)) & 0xFF);
  }
  return out;
}

// The block offset of incident 2 in an index file's bytes.
std::uint32_t BlockOf(const std::string& index, const layout::IndexFile& layout) {
  return static_cast<std::uint32_t>(std::stoul(index.substr(layout.EntryAt(2), layout.offsetWidth)));
}

struct Damaged {
  const char* name;
  const char* file;   // the file named damaged
  const char* topic;  // the topic that reads it
  std::function<void(const fs::path& dir)> damage;
};

void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

Damaged Noisy(const char* name, const char* file, const char* topic, std::uint64_t seed) {
  return {name, file, topic, [file, seed](const fs::path& dir) {
            const std::size_t size = fs::file_size(dir / file);
            Spit(dir / file, Noise(size, seed));
          }};
}

const Damaged kDamaged[] = {
    Noisy("CasesNoise", "cases.cdf", "Case characteristics", 1),
    Noisy("ToxIndexNoise", "tox.cdx", "Reported toxicities and complications", 2),
    Noisy("ToxNoise", "tox.cdf", "Reported toxicities and complications", 3),
    Noisy("TherapyIndexNoise", "therapy.cdx", "Reported interventions", 4),
    Noisy("TherapyNoise", "therapy.cdf", "Reported interventions", 5),
    Noisy("ManageIndexNoise", "manage.cdx", "Suggested management", 6),
    Noisy("ManageNoise", "manage.cdf", "Suggested management", 7),
    Noisy("ReferencesNoise", "sortref.cdf", "Case references", 8),
    Noisy("NonEnglishNoise", "nonrefs.cdf", "Nonenglish references", 9),
    {"ToxAMebibyteOfNoise", "tox.cdf", "Reported toxicities and complications",
     [](const fs::path& dir) { Spit(dir / "tox.cdf", Noise(std::size_t{1} << 20, 10)); }},
    {"ToxIndexCutShort", "tox.cdx", "Reported toxicities and complications",
     [](const fs::path& dir) {
       // Incident 1's entry whole, incident 2's gone.
       Spit(dir / "tox.cdx", Slurp(dir / "tox.cdx").substr(0, layout::tox::kIndex.EntryAt(2)));
     }},
    {"ManageCountOfLetters", "manage.cdf", "Suggested management",
     [](const fs::path& dir) {
       std::string bytes = Slurp(dir / "manage.cdf");
       const std::uint32_t block = BlockOf(Slurp(dir / "manage.cdx"), layout::manage::kIndex);
       bytes.replace(block + layout::manage::kSectionCount.offset, layout::manage::kSectionCount.width, "ab");
       Spit(dir / "manage.cdf", bytes);
     }},
    {"TherapyCountOfLetters", "therapy.cdf", "Reported interventions",
     [](const fs::path& dir) {
       std::string bytes = Slurp(dir / "therapy.cdf");
       const std::uint32_t block = BlockOf(Slurp(dir / "therapy.cdx"), layout::therapy::kIndex);
       bytes.replace(block + layout::therapy::kIndicationCount.offset, layout::therapy::kIndicationCount.width, "xy");
       Spit(dir / "therapy.cdf", bytes);
     }},
};

std::string CaseName(const ::testing::TestParamInfo<Damaged>& p) { return p.param.name; }

class Damage : public ::testing::TestWithParam<Damaged> {
 protected:
  void SetUp() override {
    fs::copy(SampleDataDir(), dir_.path(), fs::copy_options::recursive);
    GetParam().damage(dir_.path());
  }
  ScratchDir dir_;
};

bool Row24Has(const PtyTerminal& s, const std::string& text) { return s.Row(24).find(text) != std::string::npos; }

// Waits for the clock to move on: the picture before it was sent whole.
::testing::AssertionResult Settled(PtyTerminal& t) {
  const std::string clock = t.Row(0);
  return Shows(t, [&](const PtyTerminal& s) { return s.Row(0) != clock; }, "the clock to move on");
}

// Out of a topic that shows, back to the topic menu: ESC, after a key that
// passes the introduction page of the non-English references, once the
// list stands in its place.
::testing::AssertionResult LeaveTopic(PtyTerminal& t, std::string_view topic) {
  if (topic == "Nonenglish references") {
    if (auto intro = Shows(t, [](const PtyTerminal& s) { return s.Row(16).find("Press any key to proceed") != std::string::npos; },
                           "the introduction page");
        !intro) {
      return intro;
    }
    t.Send(" ");
    if (auto list = Shows(t,
                          [](const PtyTerminal& s) {
                            return s.Row(5).find("Nonenglish references") != std::string::npos &&
                                   s.Row(16).find("Press any key") == std::string::npos;
                          },
                          "the list of references");
        !list) {
      return list;
    }
  }
  t.Send(Key::Esc);
  return Shows(t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, kTitle); }, "the topic menu");
}

TEST_P(Damage, TheMenuSaysSoAndTheTopicNamesTheFileWhileItShows) {
  const Damaged& d = GetParam();
  PtyOptions o;
  o.workDir = dir_.str();
  auto t = std::make_unique<PtyTerminal>(o);
  ASSERT_TRUE(PassFrontMatter(*t)) << t->Dump();
  ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsMainScreen(s) && Row24Has(s, kMenuNote); },
                    "the main menu naming the check on row 24"));
  // Bright, beside the hint: not in the selection bar's colours, which
  // mark the highlighted line for the eye and the page's screen reader.
  EXPECT_TRUE(ShowsAttrs(*t, 24, 37, std::string(std::string_view(kMenuNote).size(), '#')));
  ASSERT_TRUE(ChooseIncident(*t, kDrug, kKind));
  EXPECT_FALSE(Row24Has(*t, "damaged")) << "the topic menu is as ever\n" << t->Dump();
  ASSERT_TRUE(ChooseTopic(*t, d.topic));
  const std::string named = std::string(d.file) + " is damaged: ";
  // The file, then what was expected and what was found, between the
  // frame's corners.
  ASSERT_TRUE(Shows(
      *t, [&](const PtyTerminal& s) { return Row24Has(s, named + "expected ") && Row24Has(s, ", found "); },
      "row 24 naming " + named + "with what was expected and found"));
  EXPECT_TRUE(ShowsAttrs(*t, 24, 3, std::string(named.size(), '#')));
  // Out of the topic: the line goes with it.
  ASSERT_TRUE(LeaveTopic(*t, d.topic));
  EXPECT_TRUE(Shows(*t, [](const PtyTerminal& s) { return ShowsTopicMenu(s, kTitle) && !Row24Has(s, "damaged"); },
                    "the topic menu without the line"));
}

TEST_P(Damage, TheReportNamesTheFileAndExitsThree) {
  const Damaged& d = GetParam();
  const fs::path out = dir_.path() / "report.txt";
  CapturedRun run =
      RunWithoutTerminal({"--report", "2", "--data", dir_.str(), "-o", out.string()}, milliseconds(20'000));
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.status, Exited(3)) << run.err;
  EXPECT_NE(run.err.find("misadose: " + std::string(d.file) + " is damaged at byte "), std::string::npos) << run.err;
  const std::string document = Slurp(out);
  EXPECT_NE(document.find("Damaged file:  \"" + std::string(d.file) + "\" at byte "), std::string::npos);
  // Whole: it ends as every report of the incident ends, with the shared
  // topics after the damaged one.
  EXPECT_NE(document.find("Nonenglish references"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(E2e, Damage, ::testing::ValuesIn(kDamaged), CaseName);

// The sample and the largest set the format allows: no line of damage on
// the main menu nor in any topic, and their reports exit 0.
class NoDamage : public ::testing::TestWithParam<const char*> {};

TEST_P(NoDamage, ShowsNoDamageLineAnywhere) {
  ScratchDir largest;
  std::string dir = SampleDataDir();
  if (std::string_view(GetParam()) == "Largest") {
    for (const data::FileImage& f : data::BuildFiles(data::LargestDataSet())) {
      Spit(largest.path() / std::string(f.name), f.bytes);
    }
    dir = largest.str();
  }
  PtyOptions o;
  o.workDir = dir;
  auto t = std::make_unique<PtyTerminal>(o);
  ASSERT_TRUE(PassFrontMatter(*t)) << t->Dump();
  ASSERT_TRUE(Shows(*t, ShowsMainScreen, "the main menu"));
  ASSERT_TRUE(Settled(*t));
  EXPECT_FALSE(Row24Has(*t, "damaged")) << t->Dump();
  ASSERT_TRUE(ChooseIncident(*t, kDrug, kKind));
  for (const char* topic : {"Case characteristics", "Reported toxicities and complications", "Reported interventions",
                            "Suggested management", "Case references", "Nonenglish references"}) {
    SCOPED_TRACE(topic);
    ASSERT_TRUE(ChooseTopic(*t, topic));
    ASSERT_TRUE(Shows(*t, [](const PtyTerminal& s) { return !ShowsTopicMenu(s, kTitle); }, "the topic"));
    ASSERT_TRUE(Settled(*t));
    EXPECT_FALSE(Row24Has(*t, "damaged")) << t->Dump();
    ASSERT_TRUE(LeaveTopic(*t, topic));
  }
  CapturedRun run = RunWithoutTerminal({"--report", "all", "--data", dir}, milliseconds(20'000));
  EXPECT_EQ(run.status, Exited(0)) << run.err;
  EXPECT_EQ(run.out.find("Damaged file"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(E2e, NoDamage, ::testing::Values("Sample", "Largest"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
}  // namespace misadose::testing
