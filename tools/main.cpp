// misadose-data: builds the nine data files from their source, checks a
// folder of data files as the program reads them, and writes the source of
// an existing data set.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"

namespace {

using namespace misadose::data;

constexpr int kProblems = 1;
constexpr int kUsageError = 2;

int Build(const std::string& sourcePath, const std::string& outDir) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(sourcePath, ec)) {
    std::cerr << "misadose-data: cannot read " << sourcePath << "\n";
    return kProblems;
  }
  std::ifstream in(sourcePath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "misadose-data: cannot read " << sourcePath << "\n";
    return kProblems;
  }
  SourceResult source = ReadSource(text.str(), sourcePath);
  for (const std::string& e : source.errors) std::cerr << e << "\n";
  if (!source.dataSet) {
    std::cerr << "misadose-data: " << source.errors.size() << (source.errors.size() == 1 ? " error" : " errors")
              << "; nothing written\n";
    return kProblems;
  }
  std::string failure = WriteFolder(BuildFiles(*source.dataSet), outDir);
  if (!failure.empty()) {
    std::cerr << "misadose-data: " << failure << "; nothing written\n";
    return kProblems;
  }
  return 0;
}

int Check(const std::string& dir) {
  misadose::DirectoryFiles files(dir);
  return CheckFolder(files, dir, std::cout);
}

int Dump(const std::string& dir) {
  misadose::DirectoryFiles files(dir);
  FolderContents contents = ReadFolder(files);
  if (!contents.problems.empty()) {
    // A source of files the program would misread would not build them.
    for (const Problem& p : contents.problems) std::cerr << Describe(p) << "\n";
    std::cerr << "misadose-data: " << dir << " has problems (see `misadose-data check`); nothing dumped\n";
    return kProblems;
  }
  std::cout << WriteSource(contents.dataSet);
  std::cout.flush();
  return std::cout ? 0 : kProblems;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds, checks and dumps the data files of misadose.", "misadose-data"};
  app.require_subcommand(1);
  app.footer(
      "Run `misadose-data COMMAND --help` for one command. tools/README.md\n"
      "describes the source format.");

  std::string source;
  std::string outDir;
  std::string dir;
  CLI::App* build = app.add_subcommand("build", "build the nine data files from a source file");
  build->add_option("SOURCE", source, "the source file (TOML, UTF-8)")->required();
  build->add_option("OUTDIR", outDir, "the folder for the files, made if missing")->required();
  build->footer(
      "Writes cases.cdf, tox.cdx, tox.cdf, therapy.cdx, therapy.cdf, manage.cdx,\n"
      "manage.cdf, sortref.cdf and nonrefs.cdf into OUTDIR. Each error names the\n"
      "source file, line and field; nothing is written unless the whole source is\n"
      "valid. Exit 0 when built, 1 on errors, 2 on a usage error.");
  CLI::App* check = app.add_subcommand("check", "check a folder of data files as the program reads them");
  check->add_option("DIR", dir, "the folder of the data files")->required();
  check->footer(
      "Lists every problem as `file: byte offset: what is wrong`. Exit 0 when\n"
      "there is none, 1 when there are some, 2 on a usage error.");
  CLI::App* dump = app.add_subcommand("dump", "write the source of a data set to standard output");
  dump->add_option("DIR", dir, "the folder of the data files")->required();
  dump->footer(
      "For files that `build` wrote, `build` of the output gives the same bytes\n"
      "again. A data set with problems is not dumped (exit 1; see `check`).");

  // Without this, a mistyped command reads as a missing one.
  if (argc > 1 && argv[1][0] != '-' &&
      !(build->check_name(argv[1]) || check->check_name(argv[1]) || dump->check_name(argv[1]))) {
    std::cerr << "misadose-data: unknown command '" << argv[1] << "'\n" << app.help();
    return kUsageError;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);  // help goes to standard output, errors to standard error
    return code == 0 ? 0 : kUsageError;
  }
  if (build->parsed()) return Build(source, outDir);
  if (check->parsed()) return Check(dir);
  return Dump(dir);
}
