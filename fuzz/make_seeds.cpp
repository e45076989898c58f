// misadose-fuzz-seeds DATA_DIR OUT_DIR SOURCE: the seed corpora of the fuzz
// targets, cut from a data set (the sample one, as the build makes it) and
// its source. Each target gets its files as they are, for every incident
// where the topic reads per incident, with keys that walk its screens, and
// once with each file missing; the source target gets the source whole and
// cut down to its first incident. OUT_DIR/<target>/ holds one input per
// file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_case.h"
#include "records/layout.h"

namespace {

namespace fs = std::filesystem;
using misadose::fuzz::EncodeCase;
using misadose::fuzz::FuzzCase;
namespace key = misadose::fuzz::key;
namespace layout = misadose::layout;

// Spells out runs of presses as single key bytes, in the order given: {down, 3}, {esc, 1} becomes
// 4, 4, 4, 10. A count of 0 adds nothing; a count must not be negative, since the cast would turn
// it into a huge length.
std::string Keys(std::initializer_list<std::pair<char, int>> presses) {
  std::string out;
  for (auto [k, times] : presses) out.append(static_cast<std::size_t>(times), k);
  return out;
}

// What main needs to write one corpus folder. The order of files must be the order in which the
// fuzz target hands them to its rig, because an encoded case holds contents by position and no
// names. At least one journey is needed: the seeds with a missing file take the first.
struct Target {
  std::string name;
  std::vector<std::string_view> files;
  bool perIncident;
  std::vector<std::string> journeys;  // key bytes, one seed each (per incident)
};

std::vector<Target> Targets() {
  const char up = key::kUp, down = key::kDown, enter = key::kEnter, esc = key::kEsc, letter = key::kLetter,
             pause = key::kPause;
  std::vector<std::string> nonEnglish;
  // Takes one reference in three to keep the corpus small in proportion: r = 1 presses Down not at
  // all before Enter, r = 4 three times, r = 7 six times.
  for (int r = 1; r <= static_cast<int>(layout::nonrefs::kReferences); r += 3) {
    nonEnglish.push_back(Keys({{letter, 1},
                               {down, r - 1},
                               {enter, 1},
                               {down, 12},
                               {up, 2},
                               {esc, 1},
                               {up, 1},
                               {esc, 1},
                               {pause, 1},
                               {letter, 1},
                               {enter, 1},
                               {esc, 2}}));
  }
  // Where a topic has an index and a data file, the index comes first, as in the name lists of the
  // interventions and management targets.
  return {
      {"cases", {layout::cases::kFile}, true, {Keys({{down, 8}, {up, 3}, {letter, 1}, {esc, 1}, {down, 2}, {esc, 1}})}},
      {"toxicities",
       {layout::tox::kIndex.name, layout::tox::kIndex.dataName},
       true,
       {Keys({{down, 40}, {up, 5}, {pause, 1}, {esc, 1}, {down, 3}, {esc, 1}})}},
      {"interventions",
       {layout::therapy::kIndex.name, layout::therapy::kIndex.dataName},
       true,
       {Keys({{enter, 1},
              {down, 15},
              {up, 2},
              {esc, 1},
              {down, 1},
              {enter, 1},
              {down, 3},
              {esc, 1},
              {down, 9},
              {enter, 1},
              {down, 20},
              {esc, 2},
              {enter, 1},
              {esc, 2}})}},
      {"management",
       {layout::manage::kIndex.name, layout::manage::kIndex.dataName},
       true,
       {Keys({{enter, 1},
              {down, 14},
              {up, 1},
              {esc, 1},
              {down, 1},
              {enter, 1},
              {down, 20},
              {esc, 1},
              {down, 8},
              {enter, 1},
              {down, 30},
              {up, 3},
              {esc, 2},
              {enter, 1},
              {esc, 2}})}},
      {"references",
       {layout::sortref::kFile},
       false,
       {Keys({{down, 180}, {up, 3}, {letter, 1}, {esc, 1}, {down, 2}, {esc, 1}})}},
      {"non_english", {layout::nonrefs::kFile}, false, nonEnglish},
  };
}

// Gives no value only when the file cannot be opened, so an empty file still counts as present.
// Binary mode keeps the bytes as they are on disk.
std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A stream that did not open ignores the write and stays failed, so false also covers a folder
// that could not be made.
bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: misadose-fuzz-seeds DATA_DIR OUT_DIR SOURCE\n");
    return 2;
  }
  const fs::path dataDir = argv[1], outDir = argv[2], sourcePath = argv[3];
  // The keys are views of the layout's names, not copies; lookups compare the text, so a target's
  // own view of the same name finds the entry.
  std::map<std::string_view, std::string> files;
  // The data files are read before the first output folder is cleared, so an unreadable one ends
  // the run with the earlier seeds still in place.
  for (std::string_view name : layout::kFileNames) {
    std::optional<std::string> bytes = ReadFile(dataDir / std::string(name));
    if (!bytes) {
      std::fprintf(stderr, "misadose-fuzz-seeds: cannot read %s\n", (dataDir / std::string(name)).c_str());
      return 1;
    }
    files[name] = *bytes;
  }

  std::vector<Target> targets = Targets();
  std::vector<std::string_view> all(std::begin(layout::kFileNames), std::end(layout::kFileNames));
  targets.push_back({"check", all, false, {""}});
  targets.push_back({"diff", all, false, {""}});
  // Per incident, because the report target picks the incident it reports from the case.
  targets.push_back({"report", all, true, {""}});
  // Find: a drug, a word of the management texts and one of the references
  // typed, moved over, opened and left again.
  {
    namespace fk = misadose::fuzz::findkey;
    // Maps text to Find's key bytes: "m" is at index 6 of kFindCharacters, so it becomes 6 << 3 =
    // 48. A character not in that list would come out as its last one, "(", because npos % 32 is
    // 31.
    const auto typed = [](std::string_view s) {
      std::string out;
      for (char ch : s) out += fk::Typed(ch);
      return out;
    };
    const std::string back(3, fk::kBackspace);
    targets.push_back({"find",
                       all,
                       false,
                       {typed("mel") + std::string{fk::kEnter} + typed("line 1") + std::string{fk::kDown, fk::kPgDn,
                        fk::kEnter, fk::kEsc, fk::kEsc, fk::kEsc} + back + back + typed("demo") +
                            std::string{fk::kEnd, fk::kEnter, fk::kEsc, fk::kEsc, fk::kEsc},
                        typed("placeholder") + std::string{fk::kEnter, fk::kDown, fk::kDown, fk::kEnter, fk::kEsc,
                                                           fk::kEsc, fk::kEsc},
                        // A route, a misspelt drug beside it, a label with its value; the
                        // empty query's list of incidents.
                        std::string{fk::Phrase(0), fk::Phrase(4), fk::kDown, fk::kEnter, fk::kEsc} + back + back + back +
                            back + std::string{fk::Phrase(5), fk::kEnter, fk::kEsc} + std::string(40, fk::kBackspace) +
                            std::string{fk::kEnter, fk::kEsc}}});
  }

  std::size_t written = 0;
  for (const Target& t : targets) {
    const fs::path dir = outDir / t.name;
    std::error_code ec;
    // Clears seeds of an earlier run, which would otherwise linger under labels no longer written.
    // The error codes go unread here; a folder that is not there shows up when the first seed is
    // written.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    auto put = [&](const std::string& label, std::uint16_t incident, const std::string& keys,
                   std::optional<std::size_t> missing) {
      FuzzCase c;
      c.incident = incident;
      // The next incident, with the last one wrapping round to 1.
      c.laterIncident = static_cast<std::uint16_t>(incident % layout::kIncidents + 1);
      // Bit 1 stands for visit 3, as (3 - 2) % 8 = 1, and again for visits 11, 19 and so on. Bit 0
      // stays clear, which the report target takes as one incident rather than all.
      c.rereads = 0x02;  // the third visit reads the next incident
      c.keys = keys;
      for (std::size_t i = 0; i < t.files.size(); ++i) {
        // An empty optional equals no index, so a journey seed keeps all its files.
        if (missing == i) {
          c.files.emplace_back(std::nullopt);
        } else {
          // A name that is not among kFileNames would be added to the map here as an empty file,
          // without an error.
          c.files.emplace_back(files[t.files[i]]);
        }
      }
      if (!WriteFile(dir / label, EncodeCase(c))) {
        std::fprintf(stderr, "misadose-fuzz-seeds: cannot write %s\n", (dir / label).c_str());
        // The lambda cannot return main's status, so it ends the process itself.
        std::exit(1);
      }
      ++written;
    };
    const std::uint16_t incidents = t.perIncident ? layout::kIncidents : 1;
    for (std::size_t j = 0; j < t.journeys.size(); ++j) {
      for (std::uint16_t k = 1; k <= incidents; ++k) {
        put("journey" + std::to_string(j + 1) + "-incident" + std::to_string(k), k, t.journeys[j], std::nullopt);
      }
    }
    // One seed for each file left out, at incident 1 only, to exercise the paths for a file that
    // is not there.
    for (std::size_t i = 0; i < t.files.size(); ++i) {
      put("without-" + std::string(t.files[i]), 1, t.journeys.front(), i);
    }
  }
  // The key decoder: every key form, mouse reports, a paste, Alt chords,
  // UTF-8 whole and broken, and them cut short (0xFF and a byte: a pause).
  {
    const fs::path keysDir = outDir / "keys";
    std::error_code ec;
    fs::remove_all(keysDir, ec);
    fs::create_directories(keysDir, ec);
    // These bytes go to the decoder without a case header. Each string ends at its first NUL, so
    // none can be written inside one. Literals are split where a hex escape would swallow the next
    // character: "\x9b" "B" is two bytes. A pause counts 5 ms units, so \xff\x14 is 100 ms; the
    // leading \xfe of single-byte selects the Latin-1 table, in which \x81 is the byte that is
    // lacking.
    const std::pair<const char*, std::string> seeds[] = {
        {"cursor-keys", "\x1b[A\x1bOB\x1b[1;5C\x1bO5D\x1b[H\x1bOF\x1b[a\x1bOb"},
        {"editing-keys", "\x1b[1~\x1b[2~\x1b[3;5~\x1b[4~\x1b[5;2~\x1b[6~\x1b[7$\x1b[8^\x1b[Z"},
        {"function-keys", "\x1b[[A\x1b[[E\x1b[11~\x1b[21~\x1bOP\x1b[1;2S\x1b[23~"},
        {"mouse", "\x1b[<0;4;8M\x1b[<64;1;1M\x1b[<0;4;8m\x1b[M $(\x1b[Ma!!"},
        {"paste", "\x1b[200~ab\r\nc\x1b[20x\x1b[201~\r"},
        {"lone-esc", "\x1b\xff\x08\x1b\xff\x14\x1b[B\x1b[\xff\x08\x1bO\xff\x08q\x1b[1;\xff\x08"},
        {"replies", "\x1b[24;80R\x1b[?1;2c\x1b[>41;380;0c\x1b[?2004;1$y\x9b" "B"},
        {"alt-chords", "\x1bx\x1b" "3\x1b\x1b\x1b\r\x1b\xc3\xa9\x1b\x1b[A\x1c\xff\x02\x1b\xff\x01y"},
        {"utf8", "ab\xff\xff" "cd\xc3\xff\x01\xa9\xe2\x96\xff\x01\x92\xc0\x80\xed\xa0\x80\xf0\x9f\x98\x80\x9b" "B\x8f" "A"},
        {"single-byte", "\xfe" "caf\xe9\x81\xa4\x9b" "A\x1b\xe9\x1b[200~\xe9\x1b[201~"},
        {"paste-unended", "\x1b[200~ab\x1b[200~c\xff\x28\x1b[B\xff\x06\x1b[B\x1b[200~d\xff\x28\r\x1b[200~e\xff\xc8q"},
    };
    for (const auto& [name, bytes] : seeds) {
      if (!WriteFile(keysDir / name, bytes)) {
        std::fprintf(stderr, "misadose-fuzz-seeds: cannot write %s\n", keysDir.c_str());
        return 1;
      }
      ++written;
    }
  }
  const std::optional<std::string> source = ReadFile(sourcePath);
  if (!source) {
    std::fprintf(stderr, "misadose-fuzz-seeds: cannot read %s\n", sourcePath.c_str());
    return 1;
  }
  // The source target reads its input as plain text, so these two seeds are written without
  // EncodeCase.
  const fs::path sourceDir = outDir / "source";
  std::error_code ec;
  fs::remove_all(sourceDir, ec);
  fs::create_directories(sourceDir, ec);
  // The leading line feed matches the header only at the start of a line, and the cut falls before
  // it. With no second incident the result is npos, and substr then gives the whole source again.
  const std::size_t second = source->find("\n[incident.2]");
  if (!WriteFile(sourceDir / "whole", *source) || !WriteFile(sourceDir / "first-incident", source->substr(0, second))) {
    std::fprintf(stderr, "misadose-fuzz-seeds: cannot write %s\n", sourceDir.c_str());
    return 1;
  }
  written += 2;
  std::printf("misadose-fuzz-seeds: %zu seeds in %s\n", written, outDir.c_str());
  return 0;
}
