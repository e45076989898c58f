// headless_cells SCRIPTS DATA_DIR: runs the program on the headless
// platform once for each key script of SCRIPTS (web/tests/key_scripts.txt,
// which the page's tests play in a browser too) over the data files of
// DATA_DIR, and prints the cells the program leaves when the script runs
// out (or the program ends), for the page's cells to be compared with:
//
//   == NAME
//   25 rows of text (UTF-8)
//   25 rows of attributes, two hex digits a cell
//
// A script line is `NAME: TOKEN...`; a token is a key by name (Enter, Esc,
// Up, Down, Left, Right, PgUp, PgDn, Home, End, Backspace, F1 to F10), a
// quoted text typed a character at a time, or click:ROW,COL,
// wheelup:ROW,COL or wheeldown:ROW,COL for the mouse on a cell.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/headless_platform.h"
#include "frontmatter/status_line.h"
#include "records/block_heap.h"
#include "text/codepage437.h"
#include "tests/support/files_in_memory.h"
#include "topics/topics.h"

namespace misadose {
namespace {

struct Script {
  std::string name;
  std::vector<std::string> tokens;
};

std::vector<std::string> Tokens(const std::string& text, int line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == '"') {
      const std::size_t end = text.find('"', i + 1);
      if (end == std::string::npos) throw std::runtime_error("line " + std::to_string(line) + ": unclosed quote");
      out.push_back(text.substr(i, end + 1 - i));
      i = end + 1;
    } else {
      const std::size_t end = std::min(text.find(' ', i), text.size());
      out.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

std::vector<Script> ReadScripts(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Script> scripts;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) throw std::runtime_error(path + ":" + std::to_string(n) + ": no NAME:");
    scripts.push_back(Script{line.substr(0, colon), Tokens(line.substr(colon + 1), n)});
  }
  return scripts;
}

void Queue(HeadlessPlatform& p, const std::string& token) {
  static const std::map<std::string, KeyStroke> kNamed = {
      {"Enter", keys::kEnter}, {"Esc", keys::kEsc},   {"Up", keys::kUp},     {"Down", keys::kDown},
      {"Left", keys::kLeft},   {"Right", keys::kRight}, {"PgUp", keys::kPgUp}, {"PgDn", keys::kPgDn},
      {"Home", keys::kHome},   {"End", keys::kEnd},   {"Backspace", keys::kBackspace}};
  if (auto k = kNamed.find(token); k != kNamed.end()) return p.Key(k->second);
  if (token.size() >= 2 && token[0] == 'F' && token.find_first_not_of("0123456789", 1) == std::string::npos) {
    return p.Key(keys::F(std::stoi(token.substr(1))));
  }
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    for (char c : token.substr(1, token.size() - 2)) p.Key(keys::Char(c));
    return;
  }
  int row = 0, col = 0;
  char action[16] = {};
  if (std::sscanf(token.c_str(), "%15[a-z]:%d,%d", action, &row, &col) == 3) {
    const std::string a = action;
    if (a == "click") return p.Click(row, col);
    if (a == "wheelup") return p.Wheel(row, col, true);
    if (a == "wheeldown") return p.Wheel(row, col, false);
  }
  throw std::runtime_error("unknown token " + token);
}

void Print(const Script& script, const ScreenCells& cells) {
  std::cout << "== " << script.name << '\n';
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) std::cout << cp437::ToUtf8(cells[static_cast<std::size_t>(r * kCols + c)].ch);
    std::cout << '\n';
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      static constexpr char kHex[] = "0123456789abcdef";
      const std::uint8_t a = cells[static_cast<std::size_t>(r * kCols + c)].attr;
      std::cout << kHex[a >> 4] << kHex[a & 15];
    }
    std::cout << '\n';
  }
}

}  // namespace
}  // namespace misadose

int main(int argc, char** argv) {
  using namespace misadose;
  if (argc != 3) {
    std::cerr << "usage: headless_cells SCRIPTS DATA_DIR\n";
    return 2;
  }
  try {
    const MemoryFiles files = testing::FilesInMemory(argv[2]);
    for (const auto& script : ReadScripts(argv[1])) {
      HeadlessPlatform p;
      for (const auto& token : script.tokens) Queue(p, token);
      // The cells as they stand when the program asks for input and the
      // script has none left: taken before the exception that ends the
      // run unwinds the screens (and their windows restore what they hid).
      std::optional<ScreenCells> waiting;
      p.onWait = [&](std::uint32_t ms) {
        if (ms == 0 && p.ScriptEmpty() && !waiting) waiting = p.Cells();
      };
      Ui ui(p);
      StatusLine status(ui);
      BlockHeap heap;
      ProgramTopics topics(ui, files, heap);
      try {
        RunProgram(ui, heap, topics, &files);
      } catch (const ScriptExhausted&) {
      }
      Print(script, waiting ? *waiting : p.Cells());
    }
  } catch (const std::exception& e) {
    std::cerr << "headless_cells: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
