/*
 * Builds the strings that the forms of a report have in common, from the front pages, the
 * catalogue's names and the damage notes. The functions keep no state; only Paragraphs does more
 * than put a sentence together, carrying an open paragraph from line to line.
 */
#include "report/document.h"

#include <cctype>

#include "records/front_pages.h"
#include "records/shown_lines.h"
#include "text/fields.h"

namespace misadose::report {

std::vector<std::string> DisclaimerLines() {
  std::vector<std::string> lines;
  const IntroPage& page = DisclaimerPage();
  for (std::size_t i = 0; i < kIntroTextLines; ++i) lines.push_back(ShownUtf8(Text(page[i])));
  return lines;
}

std::vector<std::string> Paragraphs(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  bool open = false;
  for (const std::string& raw : lines) {
    // Indentation is dropped and does not open a paragraph; only a line that is empty or all
    // blanks ends one, and several in a row add nothing.
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string::npos) {
      open = false;
      continue;
    }
    const std::string line = raw.substr(first);
    if (!open) {
      out.push_back(line);
      open = true;
      continue;
    }
    std::string& p = out.back();
    // The casts matter: UTF-8 bytes above 127 can be negative as char, which these functions do
    // not accept. line[0] exists because the line starts at a non-blank.
    const bool splitWord = p.size() >= 2 && p.back() == '-' && std::isalpha(static_cast<unsigned char>(p[p.size() - 2])) &&
                           std::islower(static_cast<unsigned char>(line[0]));
    if (splitWord) {
      p.pop_back();
    } else {
      p += ' ';
    }
    p += line;
  }
  return out;
}

std::string DamagedLine(const DamageNote& note) {
  return "Damaged file:  \"" + note.file + "\" at byte " + std::to_string(note.offset) + ": " + note.what +
         " (what this topic shows from it may be wrong or missing)";
}

std::string NotFoundLine(std::string_view file) { return "File not found:  \"" + std::string(file) + "\""; }

std::string SharedTopicNote(Topic topic) {
  return std::string(TopicName(topic)) + ": the same for every incident, at the end of this document.";
}

std::string IncidentOf(int incident) {
  return "Incident " + std::to_string(incident) + " of " + std::to_string(kIncidentCount);
}

std::string AllIncidentsTitle() { return "All " + std::to_string(kIncidentCount) + " incidents"; }

}  // namespace misadose::report
