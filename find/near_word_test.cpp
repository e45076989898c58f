// The rule by which a word nothing holds is corrected, as one table: what
// each word typed becomes (or that it stays), on the sample and on small
// vocabularies made to show each part of the rule.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "find/find_index.h"
#include "find/line_index.h"
#include "records/abbreviations.h"
#include "tests/support/files_in_memory.h"

namespace misadose {
namespace {

struct Case {
  std::string_view typed;
  std::string_view becomes;  // empty: never corrected
  bool warned;               // the reader is told a drug name was put in
};

// On the sample: misspelt drugs land on the drug and say so; short words,
// the ones that once became a one-letter word matching nearly anything,
// stay as typed.
TEST(NearWordRule, OnTheSampleShortWordsStayAndMisspeltDrugsSaySo) {
  const MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  const FindIndex index(files);
  const Case cases[] = {
      {"vc it", "", false},  {"sc", "", false},  {"vc", "", false},  {"vb", "", false},
      {"bl", "", false},     {"vcr", "", false}, {"mtx", "", false}, {"xyz", "", false},
      {"vinkristine", "vincristine", true},
      {"metotrexate", "methotrexate", true},
      {"etopside", "etoposide", true},
      {"daunorubicine", "daunorubicin", true},
      {"vinkristine intrathecal", "vincristine intrathecal", true},
      {"ketotrexate", "", false},  // a correction keeps the first letter
  };
  for (const Case& c : cases) {
    FindSearch search(index);
    search.Set(c.typed);
    EXPECT_EQ(search.Replacement(), c.becomes) << c.typed;
    EXPECT_EQ(!search.Warning().empty(), c.warned) << c.typed << ": " << search.Warning();
    if (c.warned) {
      EXPECT_NE(search.Warning().find("CHECK THE DRUG"), std::string::npos) << search.Warning();
      EXPECT_NE(search.Warning().find(c.becomes.substr(0, c.becomes.find(' '))), std::string::npos) << search.Warning();
    }
    if (c.becomes.empty()) {
      EXPECT_TRUE(search.Typed() || !search.Said().empty()) << c.typed;
    }
  }
}

// Each part of the rule on a vocabulary of its own. "vinflastine" stands
// for a drug name the program knows that the index does not hold.
TEST(NearWordRule, EachPartOfTheRule) {
  LineIndex index;
  for (std::string_view line : {"vinblastine", "abc", "abcdef", "abcdefg", "mopq", "zeta"}) {
    ASSERT_TRUE(index.AddLine(line, -1, true));
  }
  index.Seal();
  const std::vector<std::string> guarded = {"vinblastine", "vinflastine"};
  struct Rule {
    std::string_view typed, becomes;
    std::string_view why;
  };
  const Rule rules[] = {
      {"abd", "", "three letters or fewer: never"},
      {"mop", "", "three letters: never, though \"mopq\" is one letter more"},
      {"abcx", "", "\"abc\" is one edit away, but has fewer than four letters"},
      {"abcdex", "abcdef", "six letters: one edit"},
      {"abcxyf", "", "six letters: two edits are too many"},
      {"abcdxyg", "abcdefg", "seven letters: two edits"},
      {"abcdefxyz", "", "three edits"},
      {"xopq", "", "the first letter stays"},
      {"ompq", "", "not even swapped"},
      {"vinclastine", "vinblastine", "a word no drug name is may become one"},
      {"vinflastine", "", "a drug name is never turned into another"},
  };
  for (const Rule& r : rules) {
    EXPECT_EQ(index.Nearest(r.typed, guarded).value_or(""), r.becomes) << r.typed << ": " << r.why;
  }
}

// No word of one to three letters is corrected at all, so none to a word
// of one or two letters: random words, alone and two or three together.
TEST(NearWordRule, NoShortWordIsEverCorrected) {
  const MemoryFiles files = testing::FilesInMemory(MISADOSE_SAMPLE_DATA);
  const FindIndex index(files);
  std::mt19937 random(20270104);
  std::uniform_int_distribution<int> letter('a', 'z'), length(1, 3), words(1, 3);
  FindSearch search(index);
  int tried = 0;
  for (; tried < 400; ++tried) {
    std::string query;
    for (int w = words(random); w > 0; --w) {
      if (!query.empty()) query += ' ';
      for (int n = length(random); n > 0; --n) query += static_cast<char>(letter(random));
    }
    search.Set(query);
    EXPECT_EQ(search.Replacement(), "") << query;
    // A word shown that was not typed is a class's name put in for its
    // drug, never a short word.
    for (const search::QueryWord& w : search.Query().Terms()) {
      if (query.find(w.text) == std::string::npos) {
        EXPECT_GE(w.text.size(), 4u) << query << ": " << w.text;
      }
    }
  }
  EXPECT_GE(tried, 300);
}

}  // namespace
}  // namespace misadose
