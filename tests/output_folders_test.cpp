// The companions' output folders: one program at a time in a folder, each folder replaced
// whole or not at all, never a write through a link, never over a file the run reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/run_files.h"
#include "eql/eql_program.h"
#include "motion/motion_program.h"
#include "plot/plot_program.h"
#include "run/run_driver.h"
#include "rvt/rvt_program.h"
#include "suite/suite_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

const std::string kBin = VEMYX_BIN_DIR;

/// Every entry below `root`: a file's contents, a link's target, a folder's mark.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(root, error))) return entries;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = item.symlink_status();
    std::string entry = fs::is_symlink(status)     ? "link to " + fs::read_symlink(item).string()
                        : fs::is_directory(status) ? "folder"
                                                   : read_file(item.path());
    entries[item.path().lexically_relative(root).string()] = entry;
  }
  return entries;
}

/// Names in `dir` that the folder writer gives its temporary folders.
std::vector<std::string> leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().find(".partial-") != std::string::npos)
      names.push_back(item.path().filename().string());
  return names;
}

/// The folder's lock, as another program holds it.
struct HeldLock {
  explicit HeldLock(const fs::path& dir) : fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  }
  ~HeldLock() { ::close(fd); }
  int fd;
};

struct Ended {
  int status = -1;  // the exit status; -1 when a signal ended the program
  pid_t stopped = -1;
};

/// Runs `program` of the build folder with `args` in `dir` and the extra `environment`, its
/// console in `console`. With `until_stopped`, returns once it is stopped (SIGSTOP), its pid
/// in `stopped`: the caller ends it.
Ended run_process(const fs::path& dir, const std::string& program,
                  const std::vector<std::string>& args, std::vector<std::string> environment,
                  const fs::path& console, bool until_stopped = false) {
  const std::string path = kBin + "/" + program;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const char* asan = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=verify_asan_link_order=0") +
                        (asan ? std::string(":") + asan : ""));
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    for (std::string& variable : environment) ::putenv(variable.data());
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execv(path.c_str(), argv.data());
    ::_exit(121);
  }
  Ended end;
  int raw = 0;
  ::waitpid(child, &raw, until_stopped ? WUNTRACED : 0);
  if (WIFSTOPPED(raw)) end.stopped = child;
  if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
  return end;
}

std::vector<std::string> fault(const std::string& action, const std::string& file) {
  return {"LD_PRELOAD=" FAULT_SHIM, "FAULT_SHIM_ACTION=" + action, "FAULT_SHIM_FILE=" + file,
          "FAULT_SHIM_AFTER=16"};
}

/// A copy of an example in `dir`: its run folder (the suite's lies beside site-a).
fs::path copy_example(const fs::path& dir, const std::string& name) {
  fs::copy(fs::path(VEMYX_EXAMPLES) / name, dir / name, fs::copy_options::recursive);
  if (name == "suite")
    fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", dir / "site-a", fs::copy_options::recursive);
  return dir / name;
}

struct Outcome {
  int status;
  std::string err;
};

using Program = std::function<Outcome(const fs::path&)>;

Outcome in_process(int (*program)(const std::vector<std::string>&, std::ostream&, std::ostream&),
                   std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = 0;
  try {
    status = program(args, out, err);
  } catch (const common::Refusal& refusal) {  // vem-yx-plot leaves its refusals to its main
    status = refusal.status;
    err << refusal.what();
  }
  return {status, err.str()};
}

struct Companion {
  const char* name;
  const char* example;
  const char* folder;  // its output folder in the example's folder
  Program run;

  /// Its command line as a process in the example's folder.
  std::vector<std::string> args() const {
    if (name == std::string("vem-yx-suite")) return {"list.txt"};
    if (name == std::string("vem-yx-rvt")) return {"--source", "6.5,20"};
    return {};
  }
};

const std::vector<Companion>& companions() {
  static const std::vector<Companion> list{
      {"vem-yx-motion", "site-a", common::kMotionFolder,
       [](const fs::path& dir) { return in_process(motion::run_program, {dir.string()}); }},
      {"vem-yx-eql", "site-a-eql", common::kEqlFolder,
       [](const fs::path& dir) { return in_process(eql::run_program, {dir.string()}); }},
      {"vem-yx-plot", "site-a", common::kPlotFolder,
       [](const fs::path& dir) { return in_process(plot::run_program, {dir.string()}); }},
      {"vem-yx-suite", "suite", common::kSuiteFolder,
       [](const fs::path& dir) {
         return in_process(suite::run_program, {"-C", dir.string(), "-j", "1", "list.txt"});
       }},
      {"vem-yx-rvt", "site-a", common::kRvtFolder,
       [](const fs::path& dir) {
         return in_process(rvt::run_program, {dir.string(), "--source", "6.5,20"});
       }},
  };
  return list;
}

// Each companion is refused at once in a folder where another program runs, in this process
// or another, and leaves every file as it was.
TEST(OutputFolders, ACompanionIsRefusedWhereAnotherProgramRuns) {
  for (const Companion& companion : companions()) {
    ScopedTempDir scratch;
    const fs::path dir = copy_example(scratch.path(), companion.example);
    const auto before = tree(dir);
    {
      HeldLock lock(dir);
      const Outcome outcome = companion.run(dir);
      EXPECT_EQ(outcome.status, common::kExitFileFault) << companion.name;
      EXPECT_NE(
          outcome.err.find("another program of vem-yx is at work in the folder " + dir.string()),
          std::string::npos)
          << outcome.err;
      const Ended ended =
          run_process(dir, companion.name, companion.args(), {}, scratch.path() / "console");
      EXPECT_EQ(ended.status, common::kExitFileFault) << companion.name;
    }
    EXPECT_EQ(tree(dir), before) << companion.name;
  }
}

// vem-yx started while a companion runs in the folder is refused; the companion, killed in the
// middle of its writing, leaves no folder, and the next run makes it and clears what was left.
TEST(OutputFolders, VemYxIsRefusedWhereACompanionRuns) {
  ScopedTempDir scratch;
  const fs::path dir = copy_example(scratch.path(), "site-a");
  std::ostringstream console;
  ASSERT_EQ(run::execute(dir, console), 0);
  const Ended motion = run_process(dir, "vem-yx-motion", {}, fault("stop", "profile.csv"),
                                   scratch.path() / "console", true);
  ASSERT_GT(motion.stopped, 0);
  std::ostringstream refused;
  EXPECT_EQ(run::execute(dir, refused), common::kExitFileFault);
  EXPECT_NE(refused.str().find(common::folder_busy_line()), std::string::npos) << refused.str();
  ::kill(motion.stopped, SIGKILL);
  ::waitpid(motion.stopped, nullptr, 0);
  EXPECT_FALSE(fs::exists(dir / common::kMotionFolder));
  EXPECT_FALSE(leftovers(dir).empty());

  EXPECT_EQ(companions()[0].run(dir).status, 0);
  EXPECT_TRUE(fs::exists(dir / common::kMotionFolder / common::kProfileFile));
  EXPECT_TRUE(leftovers(dir).empty());
}

// A record that lies in the folder a companion replaces is refused, and stays as it was.
TEST(OutputFolders, ACompanionNeverReplacesTheRecordItReads) {
  for (const Companion& companion : companions()) {
    if (std::string(companion.name) == "vem-yx-suite") continue;
    ScopedTempDir scratch;
    const fs::path dir = copy_example(scratch.path(), companion.example);
    const std::string record = std::string(companion.folder) + "/synthetic.acc";
    fs::create_directory(dir / companion.folder);
    fs::rename(dir / "synthetic.acc", dir / record);
    std::string input = read_file(dir / common::kInputFileName);
    input.replace(input.find("synthetic.acc"), 13, record);
    write_file(dir / common::kInputFileName, input);
    const auto before = tree(dir / companion.folder);

    const Outcome outcome = companion.run(dir);
    EXPECT_EQ(outcome.status, common::kExitBadInput) << companion.name;
    EXPECT_NE(outcome.err.find("lies in " + std::string(companion.folder) + "/"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(tree(dir / companion.folder), before) << companion.name;
  }
}

// Links planted in vem-yx-eql/ or in its place lead nowhere: the files they name stay as they
// were.
TEST(OutputFolders, EqlNeverWritesThroughLinks) {
  ScopedTempDir scratch;
  const fs::path dir = copy_example(scratch.path(), "site-a-eql");
  const fs::path outside = scratch.path() / "outside";
  fs::create_directory(outside);
  write_file(outside / "kept.txt", "a file of the user's\n");
  const fs::path folder = dir / common::kEqlFolder;

  fs::create_directory(folder);
  fs::create_symlink(outside / "kept.txt", folder / "synthetic.acc");
  fs::create_symlink(outside / "kept.txt", folder / common::kIterationsFile);
  EXPECT_EQ(companions()[1].run(dir).status, 0);
  EXPECT_EQ(read_file(outside / "kept.txt"), "a file of the user's\n");
  EXPECT_FALSE(fs::is_symlink(folder / "synthetic.acc"));
  EXPECT_EQ(read_file(folder / "synthetic.acc"), read_file(dir / "synthetic.acc"));

  fs::remove_all(folder);
  fs::create_directory_symlink(outside, folder);
  const Outcome outcome = companions()[1].run(dir);
  EXPECT_EQ(outcome.status, common::kExitFileFault);
  EXPECT_NE(outcome.err.find("is not a folder"), std::string::npos) << outcome.err;
  EXPECT_EQ(tree(outside),
            (std::map<std::string, std::string>{{"kept.txt", "a file of the user's\n"}}));
  EXPECT_TRUE(leftovers(dir).empty());
}

// A link in place of any companion's output folder is refused, whichever way the companion
// runs, and nothing is written where it leads.
TEST(OutputFolders, ALinkInPlaceOfAnOutputFolderIsNeverFollowed) {
  for (const Companion& companion : companions()) {
    ScopedTempDir scratch;
    const fs::path dir = copy_example(scratch.path(), companion.example);
    const fs::path outside = scratch.path() / "outside";
    fs::create_directory(outside);
    if (std::string(companion.name) == "vem-yx-plot") {
      std::ostringstream console;  // the run files the plots are drawn from
      ASSERT_EQ(run::execute(dir, console), 0);
    }
    fs::create_directory_symlink(outside, dir / companion.folder);
    EXPECT_EQ(companion.run(dir).status, common::kExitFileFault) << companion.name;
    if (std::string(companion.name) == "vem-yx-suite") {
      EXPECT_EQ(in_process(suite::run_program, {"-C", dir.string(), "--collect"}).status,
                common::kExitFileFault);
    }
    EXPECT_TRUE(tree(outside).empty()) << companion.name;
  }
}

// The report of a suite waits for the suite's end: the suite holds the folder that holds its own.
TEST(OutputFolders, TheReportOfASuiteIsRefusedWhileTheSuiteRuns) {
  ScopedTempDir scratch;
  const fs::path dir = copy_example(scratch.path(), "suite");
  ASSERT_EQ(companions()[3].run(dir).status, 0);
  const auto before = tree(dir / common::kSuiteFolder);
  {
    HeldLock suite_at_work(dir);
    for (const std::string shown : {common::kSuiteFolder, "vem-yx-suite/"}) {
      EXPECT_EQ(in_process(plot::run_program, {(dir / shown).string()}).status,
                common::kExitFileFault)
          << shown;
    }
  }
  EXPECT_EQ(tree(dir / common::kSuiteFolder), before);
}

struct FaultCase {
  const char* program;
  const char* action;
  const char* file;  // the file whose writes fail
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.program << ' ' << c.action << ' ' << c.file;
}

class FaultOnAFolderFile : public testing::TestWithParam<FaultCase> {};

// A kill or a full disk on any file of a companion's folder, its own or one written for it by
// vem-yx or vem-yx-motion, leaves the whole former folder; the next run replaces it normally.
TEST_P(FaultOnAFolderFile, LeavesTheWholeFormerFolder) {
  const FaultCase c = GetParam();
  const std::string what = std::string(c.program) + " " + c.action + " " + c.file;
  const Companion& companion = *std::find_if(
      companions().begin(), companions().end(),
      [&](const Companion& candidate) { return candidate.name == std::string(c.program); });
  ScopedTempDir scratch;
  const fs::path dir = copy_example(scratch.path(), companion.example);
  if (companion.example == std::string("site-a")) {
    std::ostringstream console;
    ASSERT_EQ(run::execute(dir, console), 0);
  }
  const Outcome first = companion.run(dir);
  ASSERT_EQ(first.status, 0) << what << first.err;
  // An earlier run at another damping, so that old and new files differ.
  if (companion.name == std::string("vem-yx-motion")) {
    ASSERT_EQ(in_process(motion::run_program, {dir.string(), "--damping", "0.02"}).status, 0);
  }
  const auto before = tree(dir / companion.folder);
  ASSERT_FALSE(before.empty());

  const Ended ended = run_process(dir, c.program, companion.args(), fault(c.action, c.file),
                                  scratch.path() / "console");
  EXPECT_NE(ended.status, 0) << what;
  EXPECT_EQ(tree(dir / companion.folder), before) << what;

  const Outcome next = companion.run(dir);
  EXPECT_EQ(next.status, 0) << what << next.err;
  EXPECT_TRUE(leftovers(dir).empty()) << what;
  EXPECT_TRUE(fs::exists(dir / companion.folder)) << what;
}

INSTANTIATE_TEST_SUITE_P(
    OutputFolders, FaultOnAFolderFile,
    testing::Values(FaultCase{"vem-yx-eql", "kill", common::kIterationsFile},
                    FaultCase{"vem-yx-eql", "enospc", common::kResponseFileName},
                    FaultCase{"vem-yx-eql", "kill", common::kSummaryFile},
                    FaultCase{"vem-yx-motion", "kill", common::kProfileFile},
                    FaultCase{"vem-yx-plot", "enospc", "report.html"},
                    FaultCase{"vem-yx-rvt", "kill", common::kFasFile},
                    FaultCase{"vem-yx-rvt", "enospc", common::kSummaryFile},
                    FaultCase{"vem-yx-plot", "kill", "profile.gp"},
                    FaultCase{"vem-yx-suite", "kill", common::kRunsFile},
                    FaultCase{"vem-yx-suite", "kill", common::kSurfaceMotionFile}),
    [](const testing::TestParamInfo<FaultCase>& info) {
      std::string name = std::string(info.param.program).substr(7) + "_" + info.param.action + "_" +
                         info.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
