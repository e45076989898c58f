// misadose-data: builds the nine data files from their source, checks a
// folder of data files as the program reads them, writes the source of an
// existing data set, compares what two data sets show, previews a source
// on the screens while it is edited, and writes the browser edition's
// folder for a data set.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/folder_writer.h"
#include "tools/data_diff.h"
#include "tools/json.h"
#include "tools/output.h"
#include "tools/preview.h"
#include "tools/web_page.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"

namespace {

using namespace misadose::data;

constexpr int kProblems = 1;
constexpr int kUsageError = 2;

// The installed data-format guide, from the folder the tool is installed in
// (set by the install layout), and where the configured install puts it.
#ifndef MISADOSE_GUIDE_FROM_BIN
#define MISADOSE_GUIDE_FROM_BIN "../share/doc/misadose/data-format.md"
#endif
#ifndef MISADOSE_GUIDE
#define MISADOSE_GUIDE "/usr/local/share/doc/misadose/data-format.md"
#endif
// The browser edition's installed folder, the same ways.
#ifndef MISADOSE_WEB_FROM_BIN
#define MISADOSE_WEB_FROM_BIN "../share/misadose/web"
#endif
#ifndef MISADOSE_WEB
#define MISADOSE_WEB "/usr/local/share/misadose/web"
#endif

// Standard output and standard error, each text written whole. A write
// that fails makes the exit status 1; one to standard output is reported
// on standard error.
class Output {
 public:
  // A message of the tool's own: "misadose-data: " and the text.
  void Say(std::string_view text) { Err("misadose-data: " + std::string(text)); }
  // A line in a form of its own ("FILE:LINE: ...", "file: offset: ...").
  void Err(std::string_view line) { Write(2, Printable(line) + "\n", errError_); }
  // Text for standard output, as it stands. False if it could not be
  // written; the caller says so.
  bool Out(std::string_view text) {
    Write(1, text, outError_);
    return outError_ == 0;
  }
  int OutError() const { return outError_; }

  int Finish(int status) const { return errError_ != 0 || outError_ != 0 ? kProblems : status; }

 private:
  static void Write(int fd, std::string_view text, int& error) {
    if (error != 0) return;
    error = WriteAll(fd, text);
  }
  int outError_ = 0;
  int errError_ = 0;
};

// Reads the start of the source, no more than a source can be and one byte
// besides, so that one too large is known. `size` is the whole file's,
// where the system knows it.
// Only a regular file is read: the open does not wait (a FIFO would block
// it until a writer came), and anything else is refused at once.
bool ReadSourceFile(const std::string& path, std::string& text, std::uint64_t& size, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = Reason(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = Reason(errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = S_ISDIR(st.st_mode)    ? Reason(EISDIR)
          : S_ISFIFO(st.st_mode) ? "a FIFO, not a regular file"
                                 : "not a regular file";
    ::close(fd);
    return false;
  }
  size = static_cast<std::uint64_t>(st.st_size);
  text.resize(static_cast<std::size_t>(limits::kSourceBytes + 1));
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = Reason(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return true;
}

// A source read from its file and parsed; empty, with `failure` saying
// "cannot read PATH: why", when the file could not be read.
std::optional<SourceResult> LoadSource(const std::string& path, std::string& failure) {
  std::string text, why;
  std::uint64_t size = 0;
  if (!ReadSourceFile(path, text, size, why)) {
    failure = "cannot read " + path + ": " + why;
    return std::nullopt;
  }
  return ReadSource(text, path, size);
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

int Build(Output& o, const std::string& sourcePath, const std::string& outDir) {
  std::string failure;
  std::optional<SourceResult> loaded = LoadSource(sourcePath, failure);
  if (!loaded) {
    o.Say(failure);
    return kProblems;
  }
  SourceResult& source = *loaded;
  for (const std::string& e : source.errors) o.Err(e);
  if (!source.dataSet) {
    o.Say(Count(source.errors.size(), "error", "errors") + "; nothing changed in " + outDir);
    return kProblems;
  }
  std::vector<FileImage> files = BuildFiles(*source.dataSet);
  source = {};
  WriteSteps steps;
  steps.note = [&o](const std::string& note) { o.Say(note); };
  WriteResult r = WriteFolder(files, outDir, steps);
  switch (r.target) {
    case WriteResult::Target::kUnchanged:
      o.Say(r.failure + "; nothing changed in " + outDir);
      return kProblems;
    case WriteResult::Target::kMissing:
      o.Say(r.failure);
      return kProblems;
    case WriteResult::Target::kReplaced:
      break;
  }
  if (!r.failure.empty()) {
    o.Say("built " + outDir + ", but " + r.failure);
    return kProblems;
  }
  if (!o.Out(PrintableLines("misadose-data: built " + outDir + "\n"))) {
    o.Say("built " + outDir + ", but cannot write to standard output: " + Reason(o.OutError()));
  }
  return 0;
}

// The folder's files, or nothing after saying why the folder cannot be read.
bool OpenFolder(Output& o, const FolderFiles& files, const std::string& dir) {
  if (files.failure().empty()) return true;
  o.Say("cannot open the folder " + dir + ": " + files.failure());
  return false;
}

FolderContents ReadFiles(const FolderFiles& files) {
  return ReadFolder([&files](std::string_view name, std::uint64_t limit) { return files.Load(name, limit); });
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The errors of a source, as `build` would give them, but as the report on
// standard output.
int CheckSource(Output& o, const std::string& path, bool json, bool strict) {
  std::string failure;
  const std::optional<SourceResult> loaded = LoadSource(path, failure);
  if (!loaded) {
    o.Say(failure);
    return kProblems;
  }
  const SourceResult& source = *loaded;
  std::string report;
  if (json) {
    std::vector<Finding> findings;
    for (const SourceError& e : source.details) {
      findings.push_back({path, std::nullopt, e.line, e.Incident(), e.field, e.what, "damage", std::nullopt});
    }
    for (const SourceError& n : source.notes) {
      findings.push_back({path, std::nullopt, n.line, n.Incident(), n.field, n.what, "note", n.column});
    }
    report = FindingsJson(findings);
  } else {
    // An error stops the build: it is damage. A note builds, and says how
    // the screens show what the source wrote.
    for (const std::string& e : source.errors) report += Printable("damage: " + e) + "\n";
    for (const SourceError& n : source.notes) {
      report += Printable("note: " + path + ":" + std::to_string(n.line) + ": " + n.field + ": " + n.what +
                          (n.column ? " (column " + std::to_string(*n.column) + " of the line)" : "")) +
                "\n";
    }
    std::string summary = "misadose-data: " + path + ": the source is valid";
    if (!source.errors.empty()) summary = "misadose-data: " + Count(source.errors.size(), "error", "errors") + " in " + path;
    if (!source.notes.empty()) summary += (source.errors.empty() ? "; " : ", and ") + Count(source.notes.size(), "note", "notes");
    report += PrintableLines(summary + "\n");
  }
  if (!o.Out(report)) o.Say("cannot write the report to standard output: " + Reason(o.OutError()));
  return !source.errors.empty() || (strict && !source.notes.empty()) ? kProblems : 0;
}

int Check(Output& o, const std::string& dir, bool json, bool strict) {
  if (IsRegularFile(dir)) return CheckSource(o, dir, json, strict);
  FolderFiles files(dir);
  if (!OpenFolder(o, files, dir)) return kProblems;
  int status = kProblems;
  const FolderContents contents = ReadFiles(files);
  std::string report = CheckReport(contents, dir, status, strict);
  if (!o.Out(json ? CheckReportJson(contents) : PrintableLines(report))) {
    o.Say("cannot write the report to standard output: " + Reason(o.OutError()));
  }
  return status;
}

int Dump(Output& o, const std::string& dir) {
  FolderFiles files(dir);
  if (!OpenFolder(o, files, dir)) return kProblems;
  FolderContents contents = ReadFiles(files);
  if (!contents.Dumpable()) {
    std::size_t stopping = 0;
    for (const Problem& p : contents.problems) {
      if (!p.inDump.empty()) continue;
      o.Err(Describe(p));
      ++stopping;
    }
    o.Say(dir + ": " + Count(stopping, "problem", "problems") +
          " that no source can give as the program reads it (`misadose-data check` lists every problem); "
          "nothing dumped");
    return kProblems;
  }
  for (const Problem& p : contents.problems) o.Err(Describe(p) + " (" + p.inDump + ")");
  if (!o.Out(WriteSource(contents.dataSet))) {
    o.Say("cannot write the source to standard output: " + Reason(o.OutError()));
    return kProblems;
  }
  if (!contents.problems.empty()) {
    o.Say("dumped " + dir + " with " + Count(contents.problems.size(), "warning", "warnings") +
          ": the source gives what the program shows, and leaves out what it never reads or shows");
  }
  return 0;
}

constexpr int kTrouble = 2;  // diff: neither the same nor different, as diff says it

// One side of a comparison: the files of a data folder, or of a source
// built in memory. Nothing, after saying why, when it cannot be read.
std::unique_ptr<misadose::DataFiles> OpenSide(Output& o, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    o.Say("cannot read " + path + ": " + Reason(errno));
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    FolderFiles folder(path);
    if (!OpenFolder(o, folder, path)) return nullptr;
    return std::make_unique<misadose::DirectoryFiles>(path);
  }
  std::string failure;
  std::optional<SourceResult> loaded = LoadSource(path, failure);
  if (!loaded) {
    o.Say(failure);
    return nullptr;
  }
  SourceResult& source = *loaded;
  for (const std::string& e : source.errors) o.Err(e);
  if (!source.dataSet) {
    o.Say(path + ": " + Count(source.errors.size(), "error", "errors") + "; nothing compared");
    return nullptr;
  }
  auto files = std::make_unique<misadose::MemoryFiles>();
  for (FileImage& image : BuildFiles(*source.dataSet)) files->Put(image.name, std::move(image.bytes));
  return files;
}

int Diff(Output& o, const std::string& oldPath, const std::string& newPath, bool html) {
  const std::unique_ptr<misadose::DataFiles> oldFiles = OpenSide(o, oldPath);
  if (!oldFiles) return kTrouble;
  const std::unique_ptr<misadose::DataFiles> newFiles = OpenSide(o, newPath);
  if (!newFiles) return kTrouble;
  const std::vector<ShownTopic> oldTopics = ReadShownTopics(*oldFiles);
  const std::vector<ShownTopic> newTopics = ReadShownTopics(*newFiles);
  const std::vector<TopicDiff> diffs = CompareShown(oldTopics, newTopics);
  const std::string page = html ? DiffHtml(diffs, oldPath, newPath) : PrintableLines(DiffText(diffs, oldPath, newPath));
  if (!o.Out(page)) {
    o.Say("cannot write the differences to standard output: " + Reason(o.OutError()));
    return kTrouble;
  }
  return diffs.empty() ? 0 : 1;
}

// One build of the preview: as `build` builds, each message kept for the
// preview's log.
PreviewBuild BuildForPreview(const std::string& sourcePath, const std::string& outDir) {
  PreviewBuild out;
  std::string failure;
  std::optional<SourceResult> loaded = LoadSource(sourcePath, failure);
  if (!loaded) {
    out.messages.push_back("misadose-data: " + failure);
    return out;
  }
  SourceResult& source = *loaded;
  out.messages = std::move(source.errors);
  if (!source.dataSet) return out;
  out.sourceBuilds = true;
  WriteSteps steps;
  steps.note = [&out](const std::string& note) { out.messages.push_back("misadose-data: " + note); };
  const WriteResult r = WriteFolder(BuildFiles(*source.dataSet), outDir, steps);
  if (!r.failure.empty()) out.messages.push_back("misadose-data: " + r.failure);
  out.built = r.target == WriteResult::Target::kReplaced;
  return out;
}

int Preview(Output& o, const std::string& sourcePath, const std::string& log) {
  PreviewOptions options;
  options.source = sourcePath;
  options.program = ProgramBesideTool();
  options.log = log;
  options.build = [&sourcePath](const std::string& folder) { return BuildForPreview(sourcePath, folder); };
  // The source's errors and the messages of `build` stand as they are.
  options.say = [&o, &sourcePath](const std::string& message) {
    const bool ownForm = message.starts_with("misadose-data: ") || message.starts_with(sourcePath + ":");
    o.Err(ownForm ? message : "misadose-data: " + message);
  };
  return RunPreview(options);
}

// A usage error: what is wrong, and where to read more, as GNU tools say it.
int UsageError(Output& o, std::string_view what) {
  o.Say(what);
  o.Err("Try 'misadose-data --help' for more information.");
  return kUsageError;
}

// A file installed with this tool: found beside it (a moved or staged
// install finds its own), or where the configured install puts it.
std::string Installed(std::string_view fromBin, const char* configured) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string path(self, static_cast<std::size_t>(n));
    path.erase(path.rfind('/') + 1);
    std::string_view rest = fromBin;
    // "../" climbs one folder, so that the path reads as the folder it is.
    while (rest.starts_with("../") && path.size() > 1) {
      rest.remove_prefix(3);
      path.pop_back();
      path.erase(path.rfind('/') + 1);
    }
    path += rest;
    if (::access(path.c_str(), R_OK) == 0) return path;
  }
  return configured;
}

std::string InstalledGuide() { return Installed(MISADOSE_GUIDE_FROM_BIN, MISADOSE_GUIDE); }

// The browser edition's folder for the data set in `dataDir`, made from the
// installed page's folder (`pageFrom`): every file of it copied, the data
// slot written for the set, the service worker given a version of its
// own. A set that fails `check` is refused, and nothing is written.
int Page(Output& o, const std::string& dataDir, const std::string& outDir, std::string pageFrom, std::string name) {
  namespace fs = std::filesystem;
  FolderFiles files(dataDir);
  if (!OpenFolder(o, files, dataDir)) return kProblems;
  int status = kProblems;
  const std::string report = CheckReport(ReadFiles(files), dataDir, status);
  if (status != 0) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) o.Err(line);
    o.Say(dataDir + " fails its check: no page written");
    return kProblems;
  }
  NamedFiles set;
  std::time_t newest = 0;
  for (std::string_view file : misadose::layout::kFileNames) {
    LoadedFile loaded = files.Load(file, limits::LargestFileSize(file));
    if (!loaded.failure.empty()) continue;
    set.emplace(std::string(file), std::move(loaded.bytes));
    struct stat st {};
    if (::stat((dataDir + "/" + std::string(file)).c_str(), &st) == 0) newest = std::max(newest, st.st_mtime);
  }
  char date[16] = "";
  std::tm day{};
  if (newest != 0 && ::gmtime_r(&newest, &day) != nullptr) std::strftime(date, sizeof date, "%Y-%m-%d", &day);
  if (name.empty()) {
    std::error_code ec;
    name = fs::absolute(dataDir, ec).lexically_normal().filename().string();
    if (name.empty()) name = fs::absolute(dataDir, ec).lexically_normal().parent_path().filename().string();
  }
  if (pageFrom.empty()) pageFrom = Installed(MISADOSE_WEB_FROM_BIN, MISADOSE_WEB);
  std::string worker, failure;
  {
    std::ifstream in(fs::path(pageFrom) / "misadose-sw.js", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    worker = text.str();
  }
  const std::string checksum = DataSetChecksum(set);
  const std::string ownWorker = WorkerFor(worker, checksum);
  if (!fs::is_regular_file(fs::path(pageFrom) / "misadose.html") || ownWorker.empty()) {
    o.Say("no browser edition's folder in " + pageFrom + " (its misadose.html and misadose-sw.js); name one with "
          "--page-from");
    return kProblems;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  const auto put = [&](const std::string& file, const std::string& text) {
    const fs::path path = fs::path(outDir) / file;
    const fs::path next = fs::path(outDir) / ("." + file + ".new");
    std::ofstream out(next, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return false;
    fs::rename(next, path, ec);
    return !ec;
  };
  bool written = !ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(pageFrom, ec)) {
    const std::string file = entry.path().filename().string();
    if (!written || !entry.is_regular_file() || file == "misadose-data.js" || file == "misadose-sw.js") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    written = put(file, text.str());
  }
  written = written && !ec && put("misadose-data.js", DataSlot(name, date, set)) && put("misadose-sw.js", ownWorker);
  if (!written) {
    o.Say("cannot write the page's folder " + outDir + (ec ? ": " + ec.message() : ""));
    return kProblems;
  }
  const std::string line = "misadose-data: wrote " + outDir + ": the page with data set " + name + ", " + date +
                           ", checksum " + checksum + "\n";
  if (!o.Out(PrintableLines(line))) o.Say("cannot write to standard output: " + Reason(o.OutError()));
  return 0;
}

int Run(Output& o, int argc, char** argv) {
  CLI::App app{"Builds, checks, dumps, compares and previews the data files of misadose, and publishes them as a "
               "web page.", "misadose-data"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "misadose-data " MISADOSE_VERSION, "Print the version and exit");
  app.footer(
      "Run `misadose-data COMMAND --help` for one command. The source format,\n"
      "its limits and how a data set is replaced: `man 5 misadose-data`, and in\n"
      "full the guide " + InstalledGuide() + ".");

  std::string source;
  std::string outDir;
  std::string dir;
  CLI::App* build = app.add_subcommand("build", "build the nine data files from a source file");
  build->add_option("SOURCE", source, "the source file (TOML, UTF-8)")->required();
  build->add_option("OUTDIR", outDir, "the folder for the files, made if missing")->required();
  build->footer(
      "Writes cases.cdf, tox.cdx, tox.cdf, therapy.cdx, therapy.cdf, manage.cdx,\n"
      "manage.cdf, sortref.cdf and nonrefs.cdf into a new folder beside OUTDIR and\n"
      "swaps it in whole: OUTDIR holds the old set or the new one, never a mix.\n"
      "Each error names the source file, line and field; nothing changes unless\n"
      "the whole source is valid. Exit 0 when built, 1 on errors, 2 on a usage\n"
      "error.");
  std::string format = "text";
  CLI::App* check = app.add_subcommand("check", "check a folder of data files as the program reads them, or a source");
  check->add_option("DIR", dir, "the folder of the data files, or a source file")->required();
  check->add_option("--format", format, "text (the default) or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->option_text("text|json");
  bool strict = false;
  check->add_flag("--strict", strict, "exit 1 for notes too, not only for damage");
  check->footer(
      "Lists every finding as `damage: file: byte offset: what is wrong` or\n"
      "`note: ...`, or every error of a source as `damage: FILE:LINE: FIELD: what\n"
      "is wrong` and every time its timelines draw elsewhere as a note. Damage:\n"
      "the bytes cannot be the format, and the program says so on row 24 of the\n"
      "topic. Note: a quirk the screens show as they always do. With --format\n"
      "json, a JSON array of one object per finding: file, offset (or line),\n"
      "column where known, incident, field, severity and message. Exit 0 when\n"
      "there is no damage (notes alone; with --strict, none at all), 1 when there\n"
      "is, 2 on a usage error.");
  CLI::App* dump = app.add_subcommand("dump", "write the source of a data set to standard output");
  dump->add_option("DIR", dir, "the folder of the data files")->required();
  dump->footer(
      "For files that `build` wrote, `build` of the output gives the same bytes\n"
      "again. For others, each problem `check` finds is a warning on standard\n"
      "error, and the source gives what the program shows; a data set whose\n"
      "problems no source can give is not dumped (exit 1).");

  std::string oldSide, newSide;
  CLI::App* diff = app.add_subcommand("diff", "show what changes on the screens from one data set to another");
  diff->add_option("OLD", oldSide, "the data set before: a folder of data files, or a source")->required();
  diff->add_option("NEW", newSide, "the data set after: a folder of data files, or a source")->required();
  std::string diffFormat = "text";
  diff->add_option("--format", diffFormat, "text (the default, as diff -u) or html (one page, side by side)")
      ->check(CLI::IsMember({"text", "html"}))
      ->option_text("text|html");
  diff->footer(
      "Compares what the program shows, topic by topic, not the bytes: each\n"
      "change as `diff -u` gives it, under the incident and the topic, with a\n"
      "timeline given as its times (`~toxicity 3: onset 6h → 12h`). Exit 0 when\n"
      "nothing shown differs, 1 when something does, 2 on trouble (a side that\n"
      "cannot be read, a source with errors). --format html writes one web page:\n"
      "the old and the new lines side by side, the words that changed marked.");

  std::string previewSource, previewLog;
  CLI::App* preview = app.add_subcommand("preview", "show a source on the screens, rebuilt on every save");
  preview->add_option("SOURCE", previewSource, "the source file (TOML, UTF-8)")->required();
  preview->add_option("--log", previewLog, "the file for the messages of each build (default: a new file in $TMPDIR)")
      ->option_text("FILE");
  preview->footer(
      "Builds SOURCE into a private temporary folder and starts misadose on it\n"
      "in this terminal. Each save of SOURCE rebuilds the folder whole, as build\n"
      "does: the program's next visit that reads shows the edit. A save with\n"
      "errors keeps the last good set; the messages of every build go to the log\n"
      "named at the start, and the last build's outcome to the terminal's title.\n"
      "The folder is removed when the program ends, whatever ends it. Exits as\n"
      "the program does; 1 when SOURCE does not build at the start.");

  std::string pageData, pageOut, pageFrom, pageName;
  CLI::App* page = app.add_subcommand("page", "write the browser edition's folder holding a data set");
  page->add_option("DATA", pageData, "the folder of the data files")->required();
  page->add_option("-o,--output", pageOut, "the folder to write, made if missing")->required()->option_text("DIR");
  page->add_option("--name", pageName, "the name the page gives the set (default: the name of DATA's folder)")
      ->option_text("NAME");
  page->add_option("--page-from", pageFrom, "the browser edition's folder to start from (default: the installed "
                                            "one, " + Installed(MISADOSE_WEB_FROM_BIN, MISADOSE_WEB) + ")")
      ->option_text("DIR");
  page->footer(
      "Checks DATA as `check` does and refuses a set with any problem. Then\n"
      "writes into DIR the installed browser edition's folder (the page, its\n"
      "scripts, style, manifest, icons and service worker) with DATA in place of\n"
      "its data set, no build needed: put DIR on any static web server, and the\n"
      "page installs and works offline. The page shows the set's name, date (of\n"
      "its newest file) and checksum, as the line this command prints does.\n"
      "Exit 0 when written, 1 when DATA fails its check or DIR cannot be written,\n"
      "2 on a usage error.");

  // What CLI11 would take for a missing command is named here: a mistyped
  // command, or an option the tool does not have before the command.
  if (argc < 2) return UsageError(o, "a command is needed: build, check, dump, diff, preview or page");
  const std::string_view first = argv[1];
  if (first.starts_with('-') && first != "-h" && first != "--help" && first != "--version") {
    return UsageError(o, "unknown option '" + std::string(first) + "'");
  }
  if (!first.starts_with('-') && !(build->check_name(argv[1]) || check->check_name(argv[1]) ||
                                   dump->check_name(argv[1]) || diff->check_name(argv[1]) ||
                                   preview->check_name(argv[1]) || page->check_name(argv[1]))) {
    return UsageError(o, "unknown command '" + std::string(first) +
                             "'; the commands are build, check, dump, diff, preview and page");
  }
  // Arguments a command does not take are named by the tool itself.
  for (CLI::App* command : {build, check, dump, diff, preview, page}) command->allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    int code = app.exit(e, out, err);
    if (code != 0) return UsageError(o, e.what());
    // Help and version.
    if (!o.Out(out.str())) o.Say("cannot write to standard output: " + Reason(o.OutError()));
    return 0;
  }
  for (CLI::App* command : {build, check, dump, diff, preview, page}) {
    if (!command->parsed()) continue;
    for (const std::string& extra : command->remaining()) {
      if (extra.size() > 1 && extra.starts_with('-')) return UsageError(o, "unknown option '" + extra + "'");
      return UsageError(o, "unexpected argument '" + extra + "'");
    }
  }
  if (build->parsed()) return Build(o, source, outDir);
  if (check->parsed()) return Check(o, dir, format == "json", strict);
  if (diff->parsed()) return Diff(o, oldSide, newSide, diffFormat == "html");
  if (preview->parsed()) return Preview(o, previewSource, previewLog);
  if (page->parsed()) return Page(o, pageData, pageOut, pageFrom, pageName);
  return Dump(o, dir);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader of the output that goes away ends the tool as it ends any
  // filter: by SIGPIPE, whatever the disposition it was started with. A
  // build is safe to end at any moment (tools/folder_writer.h).
  ::signal(SIGPIPE, SIG_DFL);
  Output o;
  try {
    return o.Finish(Run(o, argc, argv));
  } catch (const std::bad_alloc&) {
    // Nothing that needs memory: the message is written as it stands.
    WriteAll(2, "misadose-data: out of memory\n");
  } catch (const std::exception& e) {
    WriteAll(2, "misadose-data: cannot go on: ");
    WriteAll(2, e.what());
    WriteAll(2, "\n");
  }
  return kProblems;
}
