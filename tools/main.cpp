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
#include <initializer_list>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/file_writer.h"
#include "tools/folder_reader.h"
#include "tools/folder_writer.h"
#include "tools/data_diff.h"
#include "tools/json.h"
#include "tools/output.h"
#include "tools/preview.h"
#include "tools/source_reader.h"
#include "tools/source_writer.h"
#include "tools/web_page.h"

namespace {

using namespace misadose::data;

// The exit statuses, the same for every command: 1 for problems found in
// the data (or, for diff, differences), 2 for trouble: a usage error, an
// input that cannot be read, an output that cannot be written.
constexpr int kProblems = 1;
constexpr int kTrouble = 2;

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
// that fails is trouble (exit 2); one to standard output is reported on
// standard error.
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

  int Finish(int status) const { return errError_ != 0 || outError_ != 0 ? kTrouble : status; }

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
    return kTrouble;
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
      return kTrouble;
    case WriteResult::Target::kMissing:
      o.Say(r.failure);
      return kTrouble;
    case WriteResult::Target::kReplaced:
      break;
  }
  if (!r.failure.empty()) {
    o.Say("built " + outDir + ", but " + r.failure);
    return kTrouble;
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

// What `check` found in one of the folders or sources it was given: its
// findings, as text or for JSON, and whether they make the exit status 1
// (damage, or with --strict any finding). `trouble` is why the input could
// not be read at all.
struct Checked {
  std::string text;
  std::vector<Finding> findings;
  bool problems = false;
  std::string trouble;
};

// The errors of a source, as `build` would give them, and its notes. An
// error stops the build: it is damage. A note builds, and says how the
// screens show what the source wrote.
Checked CheckSource(const std::string& path, bool strict) {
  Checked c;
  const std::optional<SourceResult> loaded = LoadSource(path, c.trouble);
  if (!loaded) return c;
  const SourceResult& source = *loaded;
  for (const SourceError& e : source.details) {
    c.findings.push_back({path, std::nullopt, e.line, e.Incident(), e.field, e.what, "damage", std::nullopt, ""});
  }
  for (const SourceError& n : source.notes) {
    c.findings.push_back({path, std::nullopt, n.line, n.Incident(), n.field, n.what, "note", n.column, ""});
  }
  for (const std::string& e : source.errors) c.text += Printable("damage: " + e) + "\n";
  for (const SourceError& n : source.notes) {
    c.text += Printable("note: " + path + ":" + std::to_string(n.line) + ": " + n.field + ": " + n.what +
                        (n.column ? " (column " + std::to_string(*n.column) + " of the line)" : "")) +
              "\n";
  }
  std::string summary = "misadose-data: " + path + ": the source is valid";
  if (!source.errors.empty()) summary = "misadose-data: " + Count(source.errors.size(), "error", "errors") + " in " + path;
  if (!source.notes.empty()) summary += (source.errors.empty() ? "; " : ", and ") + Count(source.notes.size(), "note", "notes");
  c.text += PrintableLines(summary + "\n");
  c.problems = !source.errors.empty() || (strict && !source.notes.empty());
  return c;
}

// The nine files of a folder, as the program reads them. With several
// paths in one run, each problem's file is named with its folder.
Checked CheckFolder(const std::string& dir, bool several, bool strict) {
  Checked c;
  FolderFiles files(dir);
  if (!files.failure().empty()) {
    c.trouble = "cannot open the folder " + dir + ": " + files.failure();
    return c;
  }
  FolderContents contents = ReadFiles(files);
  c.findings = CheckFindings(contents);
  for (Finding& f : c.findings) f.folder = dir;
  if (several) {
    for (Problem& p : contents.problems) p.file = (dir.ends_with('/') ? dir : dir + "/") + p.file;
  }
  int status = kProblems;
  c.text = PrintableLines(CheckReport(contents, dir, status, strict));
  c.problems = status != 0;
  return c;
}

// A folder is checked as a data set, anything else as a source; a path
// that is not there is named as neither.
Checked CheckOne(const std::string& path, bool several, bool strict) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    Checked c;
    c.trouble = "cannot read " + path + ": " + Reason(errno);
    return c;
  }
  return S_ISDIR(st.st_mode) ? CheckFolder(path, several, strict) : CheckSource(path, strict);
}

// With --format json, standard output is one JSON document whatever
// happens: the findings (`[]` for none), or an object naming the trouble.
std::string ErrorJson(std::string_view message) { return "{\"error\": " + JsonString(message) + "}\n"; }

int Check(Output& o, const std::vector<std::string>& paths, bool json, bool strict) {
  std::vector<Finding> all;
  bool problems = false;
  for (const std::string& path : paths) {
    Checked c = CheckOne(path, paths.size() > 1, strict);
    if (!c.trouble.empty()) {
      o.Say(c.trouble);
      if (json) o.Out(ErrorJson(c.trouble));
      return kTrouble;
    }
    problems = problems || c.problems;
    if (json) {
      all.insert(all.end(), std::make_move_iterator(c.findings.begin()), std::make_move_iterator(c.findings.end()));
    } else if (!o.Out(c.text)) {
      break;
    }
  }
  if (json) o.Out(FindingsJson(all));
  if (o.OutError() != 0) {
    o.Say("cannot write the report to standard output: " + Reason(o.OutError()));
    return kTrouble;
  }
  return problems ? kProblems : 0;
}

int Dump(Output& o, const std::string& dir) {
  // A file given for the folder is named as the file it is.
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    o.Say(dir + " is a file, not a folder of data files (a source needs no dump)");
    return kTrouble;
  }
  FolderFiles files(dir);
  if (!OpenFolder(o, files, dir)) return kTrouble;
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
    return kTrouble;
  }
  if (!contents.problems.empty()) {
    o.Say("dumped " + dir + " with " + Count(contents.problems.size(), "warning", "warnings") +
          ": the source gives what the program shows, and leaves out what it never reads or shows");
  }
  return 0;
}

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
// own. A set with damage is refused (exit 1), and nothing is written.
int Page(Output& o, const std::string& dataDir, const std::string& outDir, std::string pageFrom, std::string name) {
  namespace fs = std::filesystem;
  FolderFiles files(dataDir);
  if (!OpenFolder(o, files, dataDir)) return kTrouble;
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
  std::string worker;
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
    return kTrouble;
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
    return kTrouble;
  }
  const std::string line = "misadose-data: wrote " + outDir + ": the page with data set " + name + ", " + date +
                           ", checksum " + checksum + "\n";
  if (!o.Out(PrintableLines(line))) o.Say("cannot write to standard output: " + Reason(o.OutError()));
  return 0;
}

// The help of the tool and of each command, written as misadose's is: the
// usage lines, what it does, its options, its exit status.
constexpr const char* kUsage =
    "Usage: misadose-data build SOURCE OUTDIR\n"
    "       misadose-data check [--format text|json] [--strict] PATH...\n"
    "       misadose-data dump DIR\n"
    "       misadose-data diff [--format text|html] OLD NEW\n"
    "       misadose-data preview [--log FILE] SOURCE\n"
    "       misadose-data page [--name NAME] [--page-from DIR] DATA -o DIR\n"
    "       misadose-data -h | --help | --version\n";

// After the usage lines; %s is the installed data-format guide.
constexpr const char* kHelp =
    "\n"
    "Builds, checks, dumps, compares and previews the nine data files that\n"
    "misadose reads, and publishes them as the browser edition's folder.\n"
    "\n"
    "  build     build the nine data files from a source file\n"
    "  check     check folders of data files as the program reads them, and\n"
    "            sources as build reads them\n"
    "  dump      write the source of a data set to standard output\n"
    "  diff      show what changes on the screens from one data set to another\n"
    "  preview   show a source on the screens, rebuilt on every save\n"
    "  page      write the browser edition's folder holding a data set\n"
    "  -h, --help  print this help and exit (COMMAND --help: one command's)\n"
    "      --version\n"
    "            print the version and exit\n"
    "\n"
    "Options end at '--': what follows is a path, even if it starts with '-'.\n"
    "Values of --format are taken in any case (JSON).\n"
    "\n"
    "Exit status: 0 done, no damage found; 1 damage found (check, build) or\n"
    "differences (diff); 2 trouble: a usage error, a path that cannot be read,\n"
    "an output that cannot be written.\n"
    "\n"
    "The source format, its limits and how a data set is replaced:\n"
    "`man 5 misadose-data`, and in full the guide %s.\n"
    "More in misadose-data(1).\n";

struct CommandHelp {
  std::string_view name;
  std::string_view usage;
  std::string_view text;
};
constexpr CommandHelp kCommandHelp[] = {
    {"build", "misadose-data build SOURCE OUTDIR",
     "Builds the nine data files (cases.cdf, tox.cdx, tox.cdf, therapy.cdx,\n"
     "therapy.cdf, manage.cdx, manage.cdf, sortref.cdf, nonrefs.cdf) from the\n"
     "source file SOURCE (TOML, UTF-8) into a new folder beside OUTDIR and swaps\n"
     "it in whole: OUTDIR holds the old set or the new one, never a mix. OUTDIR\n"
     "is made if missing; the lock that keeps builds apart is .OUTDIR.lock\n"
     "beside it. Each error names the source file, line and field; nothing\n"
     "changes unless the whole source is valid.\n"
     "\n"
     "Exit status: 0 built; 1 errors in the source; 2 trouble (a usage error,\n"
     "a source that cannot be read, a folder that cannot be written).\n"},
    {"check", "misadose-data check [--format text|json] [--strict] PATH...",
     "Checks each PATH: a folder of data files as the program reads them, or a\n"
     "source file as build reads it. Lists every finding of a folder as\n"
     "`damage: file: byte offset: what is wrong` or `note: ...`, and every error\n"
     "of a source as `damage: FILE:LINE: FIELD: what is wrong` and every time\n"
     "its timelines draw elsewhere as a note, then a line for each PATH.\n"
     "Damage: the bytes cannot be the format, and the program says so on row 24\n"
     "of the topic. Note: a quirk the screens show as they always do.\n"
     "\n"
     "      --format text|json\n"
     "                  text (the default) or json: standard output is then one\n"
     "                  JSON document, an array of one object per finding\n"
     "                  (folder, file, offset or line, column where known,\n"
     "                  incident, field, severity, message; `[]` for none), or\n"
     "                  {\"error\": ...} for trouble; the schema is\n"
     "                  findings.schema.json beside the guide\n"
     "      --strict    exit 1 for notes too, not only for damage\n"
     "\n"
     "Exit status: 0 no damage (notes alone, unless --strict); 1 damage; 2\n"
     "trouble (a usage error, a PATH that cannot be read, a report that cannot\n"
     "be written).\n"},
    {"dump", "misadose-data dump DIR",
     "Writes the source of the data set in the folder DIR to standard output.\n"
     "For files that build wrote, build of the output gives the same bytes\n"
     "again. For others, each problem check finds is a warning on standard\n"
     "error, and the source gives what the program shows; a data set with a\n"
     "problem that no source can give is not dumped.\n"
     "\n"
     "Exit status: 0 dumped (with or without warnings); 1 not dumped; 2 trouble\n"
     "(a usage error, a folder that cannot be read, an output that cannot be\n"
     "written).\n"},
    {"diff", "misadose-data diff [--format text|html] OLD NEW",
     "Compares what the program shows of two data sets, each a folder of data\n"
     "files or a source, topic by topic, not the bytes: each change as `diff -u`\n"
     "gives it, under the incident and the topic, with a timeline given as its\n"
     "times (`~toxicity 3: onset 6h -> 12h`).\n"
     "\n"
     "      --format text|html\n"
     "                  text (the default, as diff -u) or html: one web page, the\n"
     "                  old and the new lines side by side, the changed words\n"
     "                  marked\n"
     "\n"
     "Exit status: 0 nothing shown differs; 1 something does; 2 trouble (a usage\n"
     "error, a side that cannot be read, a source with errors).\n"},
    {"preview", "misadose-data preview [--log FILE] SOURCE",
     "Builds SOURCE into a private temporary folder and starts misadose on it in\n"
     "this terminal. Each save of SOURCE rebuilds the folder whole, as build\n"
     "does: the program's next visit that reads shows the edit. A save with\n"
     "errors keeps the last good set, and while the last save failed the\n"
     "bottom row says so: the file, the line, the first message and the time of\n"
     "the set the screens show (the bell rings once); a save that builds gives\n"
     "the row back. The messages of every build go to the log named at the\n"
     "start, and the last build's outcome to the terminal's title. The folder\n"
     "is removed when the program ends, whatever ends it.\n"
     "\n"
     "      --log FILE  the file for the messages of each build (by default a new\n"
     "                  file in $TMPDIR)\n"
     "\n"
     "Exit status: as the program's; 1 when SOURCE does not build at the start;\n"
     "2 a usage error.\n"},
    {"page", "misadose-data page [--name NAME] [--page-from DIR] DATA -o DIR",
     "Checks the data set in the folder DATA as check does and refuses one with\n"
     "damage. Then writes into DIR (made if missing) the installed browser\n"
     "edition's folder (the page, its scripts, style, manifest, icons and\n"
     "service worker) with DATA in place of its data set, no build needed: put\n"
     "DIR on any static web server, and the page installs and works offline.\n"
     "The page shows the set's name, date (of its newest file) and checksum,\n"
     "as the line this command prints does.\n"
     "\n"
     "  -o, --output DIR  the folder to write\n"
     "      --name NAME   the name the page gives the set (default: the name of\n"
     "                    DATA's folder)\n"
     "      --page-from DIR\n"
     "                    the browser edition's folder to start from (default:\n"
     "                    the installed one)\n"
     "\n"
     "Exit status: 0 written; 1 damage in DATA; 2 trouble (a usage error, a\n"
     "folder that cannot be read or written, no browser edition's folder).\n"},
};

const CommandHelp* FindCommand(std::string_view name) {
  for (const CommandHelp& c : kCommandHelp) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// The commands' names, in the order of the help: "build, check, ... or
// preview" (`last` is the word before the last).
std::string CommandNames(std::string_view last) {
  std::string names;
  const std::size_t n = std::size(kCommandHelp);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) names += i + 1 == n ? " " + std::string(last) + " " : ", ";
    names += kCommandHelp[i].name;
  }
  return names;
}

std::string ToolHelp() {
  std::string guide = InstalledGuide();
  std::string help(kHelp);
  help.replace(help.find("%s"), 2, guide);
  return kUsage + help;
}

std::string CommandHelpText(const CommandHelp& c) {
  return "Usage: " + std::string(c.usage) + "\n       misadose-data " + std::string(c.name) + " -h | --help\n\n" +
         std::string(c.text);
}

// What a command line says: the command it names (empty: none, or not one
// the tool has), and whether it asks for JSON, so that even its usage error
// is a JSON document.
struct Asked {
  std::string command;
  bool json = false;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

Asked ReadAsked(int argc, char** argv) {
  Asked a;
  if (argc >= 2 && FindCommand(argv[1]) != nullptr) a.command = argv[1];
  if (a.command != "check") return a;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--format" && i + 1 < argc) a.json = Lower(argv[i + 1]) == "json";
    if (arg.starts_with("--format=")) a.json = Lower(arg.substr(9)) == "json";
  }
  return a;
}

// A usage error: what is wrong, and where to read more, as GNU tools say
// it; with --format json, the message is the JSON document too.
int UsageError(Output& o, const Asked& asked, std::string_view what) {
  o.Say(what);
  o.Err(asked.command.empty() ? "Try 'misadose-data --help' for more information."
                              : "Try 'misadose-data " + asked.command + " --help' for more information.");
  if (asked.json) o.Out(ErrorJson(what));
  return kTrouble;
}

// A --format value in any case, or nothing when it is none of `known`.
std::optional<std::string> ReadFormat(std::string_view value, std::initializer_list<std::string_view> known) {
  const std::string lower = Lower(value);
  for (std::string_view k : known) {
    if (lower == k) return lower;
  }
  return std::nullopt;
}

int Run(Output& o, int argc, char** argv) {
  const Asked asked = ReadAsked(argc, argv);
  // Help and version are the tool's own text, and stand alone.
  const auto print = [&o](const std::string& text) {
    if (!o.Out(text)) o.Say("cannot write to standard output: " + Reason(o.OutError()));
    return 0;
  };
  if (argc == 2 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "--help")) {
    return print(ToolHelp());
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") return print("misadose-data " MISADOSE_VERSION "\n");
  if (argc < 2) return UsageError(o, asked, "a command is needed: " + CommandNames("or"));
  const std::string_view first = argv[1];
  if (first == "-h" || first == "--help" || first == "--version") {
    return UsageError(o, asked, "unexpected argument '" + std::string(argv[2]) + "'");
  }
  if (first.starts_with('-')) return UsageError(o, asked, "unknown option '" + std::string(first) + "'");
  if (asked.command.empty()) {
    return UsageError(o, asked,
                      "unknown command '" + std::string(first) + "'; the commands are " + CommandNames("and"));
  }
  // A command's help: -h or --help anywhere before '--'.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return print(CommandHelpText(*FindCommand(asked.command)));
  }

  CLI::App app{"", "misadose-data"};
  app.set_help_flag();
  app.require_subcommand(1);
  std::string source;
  std::string outDir;
  std::string dir;
  CLI::App* build = app.add_subcommand("build");
  build->add_option("SOURCE", source)->required();
  build->add_option("OUTDIR", outDir)->required();
  std::string format = "text";
  std::vector<std::string> checkPaths;
  CLI::App* check = app.add_subcommand("check");
  check->add_option("PATH", checkPaths)->required();
  check->add_option("--format", format);
  bool strict = false;
  check->add_flag("--strict", strict);
  CLI::App* dump = app.add_subcommand("dump");
  dump->add_option("DIR", dir)->required();
  std::string oldSide, newSide;
  CLI::App* diff = app.add_subcommand("diff");
  diff->add_option("OLD", oldSide)->required();
  diff->add_option("NEW", newSide)->required();
  std::string diffFormat = "text";
  diff->add_option("--format", diffFormat);
  std::string previewSource, previewLog;
  CLI::App* preview = app.add_subcommand("preview");
  preview->add_option("SOURCE", previewSource)->required();
  preview->add_option("--log", previewLog);
  std::string pageData, pageOut, pageFrom, pageName;
  CLI::App* page = app.add_subcommand("page");
  page->add_option("DATA", pageData)->required();
  page->add_option("-o,--output", pageOut)->required();
  page->add_option("--name", pageName);
  page->add_option("--page-from", pageFrom);
  // Arguments a command does not take are named by the tool itself.
  const std::vector<CLI::App*> commands = {build, check, dump, diff, preview, page};
  for (CLI::App* command : commands) {
    command->set_help_flag();
    command->allow_extras();
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // An option the command does not have is named before what is missing.
    for (CLI::App* command : commands) {
      for (const std::string& extra : command->remaining()) {
        if (extra == "--") break;
        if (extra.size() > 1 && extra.starts_with('-')) return UsageError(o, asked, "unknown option '" + extra + "'");
      }
    }
    return UsageError(o, asked, e.what());
  }
  for (CLI::App* command : commands) {
    if (!command->parsed()) continue;
    bool marked = false;  // the '--' that ends the options, which CLI11 hands back
    for (const std::string& extra : command->remaining()) {
      if (extra == "--" && !marked) {
        marked = true;
        continue;
      }
      if (!marked && extra.size() > 1 && extra.starts_with('-')) return UsageError(o, asked, "unknown option '" + extra + "'");
      return UsageError(o, asked, "unexpected argument '" + extra + "'");
    }
  }
  if (build->parsed()) return Build(o, source, outDir);
  if (check->parsed()) {
    const std::optional<std::string> f = ReadFormat(format, {"text", "json"});
    if (!f) return UsageError(o, asked, "unknown format '" + format + "' (text or json)");
    return Check(o, checkPaths, *f == "json", strict);
  }
  if (diff->parsed()) {
    const std::optional<std::string> f = ReadFormat(diffFormat, {"text", "html"});
    if (!f) return UsageError(o, asked, "unknown format '" + diffFormat + "' (text or html)");
    return Diff(o, oldSide, newSide, *f == "html");
  }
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
  return kTrouble;
}
