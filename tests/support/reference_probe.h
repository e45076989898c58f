// Telling from the screen which data folder a program reads: the case
// references of the sample data set, or the notice of a missing
// sortref.cdf. Folders that lack only that file tell themselves apart from
// the whole sample that way.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/journey.h"
#include "tests/support/pty_terminal.h"
#include "tests/support/screens.h"

namespace misadose::testing {

enum class References { kSample, kFileNotFound };

// From the start of the program: the front matter, then topic 5 of an
// incident, and what it shows.
inline ::testing::AssertionResult ShowsReferences(PtyTerminal& t, References expected) {
  if (!PassFrontMatter(t)) return ::testing::AssertionFailure() << "no main screen\n" << t.Dump();
  if (auto r = ChooseIncident(t, "podophyllin", "injection"); !r) return r;
  if (auto r = ChooseTopic(t, "Case references"); !r) return r;
  if (expected == References::kFileNotFound) {
    return Shows(
        t, [](const PtyTerminal& s) { return s.Row(11).find("File not found:  \"sortref.cdf\"") != std::string::npos; },
        "the notice for sortref.cdf");
  }
  std::vector<std::string> lines = SampleData().references;
  lines.resize(15);
  return ShowsLines(t, 7, 2, 76, lines);
}

}  // namespace misadose::testing
