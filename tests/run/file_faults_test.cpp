// What a hostile or unlucky folder does to a run: links and devices in place of run files, a
// folder shared with another run, a kill, a full disk, a damaged disk, endless lines. Each
// case checks the exit status and the console, that nothing outside the run files changed
// (a link's target, the record, another folder) and that each run file holds either its old
// contents whole or the new ones complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_files.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

const std::string kInput =
    "Run files on disk\n"
    "/const/\n header\n  9.8  1.0  1.0\n"
    "/dainf/\n header\n  64\n"
    "/tcinf/\n header\n  0.01  0.0\n"
    "/niinf/\n header\n  0.5  0.25\n"
    "/flinf/\n header\n  1\n header\n  20.0  0.0  40.0\n"
    "/file_frag/\n header\n  1\n header\n"
    "               ../records/record.acc\n"
    " header\n"
    "               EW\n"
    "/lyinf/\n header\n  2\n header\n"
    "  1  10.0  1.8  72000.0  0.05\n"
    "  2  0.0  2.0  320000.0  0.02\n";

std::string record_text() {
  std::string text = "a title\nNS   another frag\n 9.0\nEW   east-west\n";
  for (int i = 0; i < 40; ++i) text += " " + std::to_string((i * 37 % 11) - 5) + ".5\n";
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::invalid_argument("no '" + from + "' to replace");
  return text.replace(at, from.size(), to);
}

const char* const kOutputFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};
const std::string kOlder = "older run\n";
const std::string kLong(70000, 'x');  // a line above the limit

bool superuser() { return ::geteuid() == 0; }

// A run folder beside the record's folder and a folder of the user's.
struct Layout {
  explicit Layout(const fs::path& root_path)
      : root(root_path), dir(root / "run"), records(root / "records"), outside(root / "outside") {
    for (const fs::path& folder : {dir, records, outside}) fs::create_directory(folder);
    write_file(outside / "target.txt", "a file of the user's\n");
  }
  ~Layout() {
    for (const int fd : held) ::close(fd);
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
  }
  void fill(const std::string& input, const std::string& record) {
    write_file(dir / "vem-yx.idt", input);
    write_file(records / "record.acc", record);
    for (const char* file : kOutputFiles) write_file(dir / file, kOlder);
  }
  fs::path root, dir, records, outside;
  std::vector<int> held;
  bool mounted = false;
};

// Everything under a folder, by relative name: kind, link target, contents.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = item.symlink_status();
    std::string entry = std::to_string(static_cast<int>(status.type())) + ":";
    if (status.type() == fs::file_type::symlink) entry += fs::read_symlink(item.path()).string();
    // A sparse file of gigabytes by its size: it is only ever read.
    if (status.type() == fs::file_type::regular)
      entry += fs::file_size(item.path()) < (1 << 20)
                   ? read_file(item.path())
                   : "size " + std::to_string(fs::file_size(item.path()));
    if (status.type() == fs::file_type::block || status.type() == fs::file_type::character) {
      struct stat info {};
      ::lstat(item.path().c_str(), &info);
      entry += std::to_string(info.st_rdev);
    }
    entries[item.path().lexically_relative(root).string()] = entry;
  }
  return entries;
}

struct RunEnd {
  int status = -1;      // exit status, -1 when ended by a signal
  int signal = 0;       // the signal that ended it
  std::string console;  // empty where the console is not ours to read
};

RunEnd run_in_process(const fs::path& dir) {
  std::ostringstream console;
  const int status = run::execute(dir, console);
  return {status, 0, console.str()};
}

enum class Console { kPipe, kNull, kFullDevice, kClosed };

// The program itself in `dir`, with extra environment variables (the fault library's).
RunEnd run_program(const fs::path& dir, const std::vector<std::string>& environment,
                   Console console = Console::kPipe, pid_t* stopped = nullptr) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
    ::close(out[0]);
    if (console == Console::kPipe) ::dup2(out[1], 1);
    if (console == Console::kNull) ::dup2(::open("/dev/null", O_WRONLY), 1);
    if (console == Console::kFullDevice) ::dup2(::open("/dev/full", O_WRONLY), 1);
    if (console == Console::kClosed) ::close(1);
    if (out[1] != 1) ::close(out[1]);
    ::execl(VEMYX_BINARY, VEMYX_BINARY, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(out[1]);
  RunEnd end;
  int raw = 0;
  if (stopped != nullptr) {
    // The caller goes on while the program is stopped; it reaps the program itself.
    ::waitpid(child, &raw, WUNTRACED);
    *stopped = WIFSTOPPED(raw) ? child : -1;
    ::close(out[0]);
    return end;
  }
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
    end.console.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  ::waitpid(child, &raw, 0);
  if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) end.signal = WTERMSIG(raw);
  return end;
}

// The fault library's variables: a fault `action` on the file whose name holds `file`.
std::vector<std::string> fault(const std::string& action, const std::string& file, int after) {
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* given = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + given;
  return {"LD_PRELOAD=" FAULT_SHIM, "FAULT_SHIM_ACTION=" + action, "FAULT_SHIM_FILE=" + file,
          "FAULT_SHIM_AFTER=" + std::to_string(after), asan};
}

// The run files of a normal run.
const std::map<std::string, std::string>& normal_files() {
  static const auto files = [] {
    ScopedTempDir root;
    Layout layout(root.path());
    layout.fill(kInput, record_text());
    EXPECT_EQ(run_in_process(layout.dir).status, 0);
    std::map<std::string, std::string> contents;
    for (const char* file : kOutputFiles) contents[file] = read_file(layout.dir / file);
    return contents;
  }();
  return files;
}

std::string first_lines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// What a run file holds after the run: its old contents, the normal run's, the stated text,
// or the very thing that stood there before (a device), unchanged.
constexpr const char* kOld = "\x01old";
constexpr const char* kNew = "\x01new";
constexpr const char* kSame = "\x01same";

struct FaultCase {
  const char* name;
  // Sets the folders up; false when the case cannot be arranged here (then it is skipped).
  std::function<bool(Layout&)> arrange;
  std::function<RunEnd(Layout&)> run;
  int status;  // -1: killed
  std::string console;
  std::string files[3];  // echo, spectrum, response
};

RunEnd in_process(Layout& layout) { return run_in_process(layout.dir); }

std::function<RunEnd(Layout&)> with_fault(const std::string& action, const std::string& file,
                                          int after) {
  return [=](Layout& layout) { return run_program(layout.dir, fault(action, file, after)); };
}

bool make_node(const fs::path& path, mode_t kind, unsigned major, unsigned minor) {
  return ::mknod(path.c_str(), kind | 0600, makedev(major, minor)) == 0;
}

// A block device no driver answers (a major number kept for local use): the stand-in for a
// disk, harmless even to a program that would write to it.
bool make_block_stand_in(const fs::path& path) {
  return superuser() && make_node(path, S_IFBLK, 240, 0);
}

TEST(FileFaults, EachLeavesOldOrCompleteFilesAndNothingElseChanged) {
  const std::string record_line = "** Record file is a run file: ../records/record.acc **";
  const std::string strange_name = "../records/\x1b]0;title\x07\x1b[2J.acc";
  const FaultCase cases[] = {
      {"echo file a link to a file outside",
       [](Layout& l) {
         fs::remove(l.dir / "vem-yx.odt");
         fs::create_symlink("../outside/target.txt", l.dir / "vem-yx.odt");
         return true;
       },
       in_process,
       0,
       "7777\n",
       {kNew, kNew, kNew}},
      {"spectrum file a link to a missing file outside",
       [](Layout& l) {
         fs::remove(l.dir / "Acci-yx.frd");
         fs::create_symlink("../outside/created.txt", l.dir / "Acci-yx.frd");
         return true;
       },
       in_process,
       0,
       "7777\n",
       {kNew, kNew, kNew}},
      {"spectrum file a link to the record",
       [](Layout& l) {
         fs::remove(l.dir / "Acci-yx.frd");
         fs::create_symlink("../records/record.acc", l.dir / "Acci-yx.frd");
         return true;
       },
       in_process,
       3,
       record_line + "\n5555\n",
       {kNew, record_line + "\n", kOld}},
      {"spectrum file a hard link to the record",
       [](Layout& l) {
         fs::remove(l.dir / "Acci-yx.frd");
         fs::create_hard_link(l.records / "record.acc", l.dir / "Acci-yx.frd");
         return true;
       },
       in_process,
       3,
       record_line + "\n5555\n",
       {kNew, record_line + "\n", kOld}},
      {"response file a block device",
       [](Layout& l) {
         fs::remove(l.dir / "Ampo-yx.frd");
         return make_block_stand_in(l.dir / "Ampo-yx.frd");
       },
       in_process,
       5,
       " / Cannot write the run file Ampo-yx.frd /\n",
       {kOld, kOld, kSame}},
      {"response file a link to a block device",
       [](Layout& l) {
         fs::remove(l.dir / "Ampo-yx.frd");
         fs::create_symlink("../outside/disk", l.dir / "Ampo-yx.frd");
         // Where no device can be made, a pipe stands in for the special file.
         return make_block_stand_in(l.outside / "disk") ||
                ::mkfifo((l.outside / "disk").c_str(), 0600) == 0;
       },
       in_process,
       0,
       "7777\n",
       {kNew, kNew, kNew}},
      {"spectrum file the null device itself",
       [](Layout& l) {
         fs::remove(l.dir / "Acci-yx.frd");
         return superuser() && make_node(l.dir / "Acci-yx.frd", S_IFCHR, 1, 3);
       },
       in_process,
       0,
       "7777\n",
       {kNew, kSame, kNew}},
      {"echo file a full device itself",
       [](Layout& l) {
         fs::remove(l.dir / "vem-yx.odt");
         return superuser() && make_node(l.dir / "vem-yx.odt", S_IFCHR, 1, 7);
       },
       in_process,
       5,
       " / Cannot write the run file vem-yx.odt /\n",
       {kSame, kOld, kOld}},
      {"a hard-linked copy of another run's folder",
       [](Layout& l) {
         for (const char* file : kOutputFiles) {
           fs::remove(l.dir / file);
           write_file(l.outside / file, "the other folder's run\n");
           fs::create_hard_link(l.outside / file, l.dir / file);
         }
         return true;
       },
       in_process,
       0,
       "7777\n",
       {kNew, kNew, kNew}},
      {"another run holds the folder",
       [](Layout& l) {
         const int fd = ::open(l.dir.c_str(), O_RDONLY | O_DIRECTORY);
         l.held.push_back(fd);
         return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
       },
       in_process,
       5,
       common::folder_busy_line() + "\n",
       {kOld, kOld, kOld}},
      {"killed while the response is written",
       [](Layout&) { return true; },
       with_fault("kill", "Ampo-yx.frd", 1000),
       -1,
       "",
       {kOld, kOld, kOld}},
      {"disk full while the spectra are written",
       [](Layout&) { return true; },
       with_fault("enospc", "Acci-yx.frd", 1000),
       5,
       " / Cannot write the run file Acci-yx.frd /\n",
       {kOld, kOld, kOld}},
      {"disk full: a small file system",
       [](Layout& l) {
         if (!superuser()) return false;
         // Room for the input and the three old files and one page more: the new echo fits,
         // the new spectra do not.
         const long page = ::sysconf(_SC_PAGESIZE);
         const std::string size = "size=" + std::to_string(5 * page);
         if (::mount("tmpfs", l.dir.c_str(), "tmpfs", 0, size.c_str()) != 0) return false;
         l.mounted = true;
         l.fill(kInput, record_text());
         return true;
       },
       in_process,
       5,
       " / Cannot write the run file Acci-yx.frd /\n",
       {kOld, kOld, kOld}},
      {"read error in the input data file",
       [](Layout&) { return true; },
       with_fault("eio", "vem-yx.idt", 200),
       5,
       " / Cannot read the run file vem-yx.idt /\n",
       {kOld, kOld, kOld}},
      {"read error in the record",
       [](Layout&) { return true; },
       with_fault("eio", "record.acc", 100),
       5,
       " / Cannot read the record file ../records/record.acc /\n",
       {kOld, kOld, kOld}},
      {"a line above the limit in the input data file",
       [](Layout& l) {
         write_file(l.dir / "vem-yx.idt",
                    replaced(kInput, "/niinf/\n header", "/niinf/\n" + kLong));
         return true;
       },
       in_process,
       2,
       " / Line 12 of vem-yx.idt is longer than 65536 characters /\n9999\n",
       {first_lines(normal_files().at("vem-yx.odt"), 9), kOld, kOld}},
      {"a line above the limit in the record",
       [](Layout& l) {
         write_file(l.records / "record.acc",
                    replaced(record_text(), "EW   east-west\n", "EW   east-west\n" + kLong + "\n"));
         return true;
       },
       in_process,
       2,
       " / Line 5 of ../records/record.acc is longer than 65536 characters /\n9999\n",
       {kNew, kOld, kOld}},
      {"a sparse record of 2 GB of zeros",
       [](Layout& l) {
         const int fd = ::open((l.records / "record.acc").c_str(), O_WRONLY | O_TRUNC);
         const bool made = fd >= 0 && ::ftruncate(fd, 2LL << 30) == 0;
         if (fd >= 0) ::close(fd);
         return made;
       },
       in_process,
       2,
       " / Line 1 of ../records/record.acc is longer than 65536 characters /\n9999\n",
       {kNew, kOld, kOld}},
      {"control characters in a name the console shows",
       [strange_name](Layout& l) {
         write_file(l.dir / "vem-yx.idt", replaced(kInput, "../records/record.acc", strange_name));
         return true;
       },
       in_process,
       3,
       "** Record file cannot be opened: ../records/\\x1B]0;title\\x07\\x1B[2J.acc **\n5555\n",
       {replaced(normal_files().at("vem-yx.odt"), "../records/record.acc         ",
                 strange_name + std::string(30 - strange_name.size(), ' ')),
        "** Record file cannot be opened: " + strange_name + " **\n", kOld}},
      {"the console a full device",
       [](Layout&) { return true; },
       [](Layout& l) { return run_program(l.dir, {}, Console::kFullDevice); },
       5,
       "",
       {kNew, kNew, kNew}},
      {"the console closed",
       [](Layout&) { return true; },
       [](Layout& l) { return run_program(l.dir, {}, Console::kClosed); },
       5,
       "",
       {kNew, kNew, kNew}},
  };
  const auto& normal = normal_files();
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir root;
    Layout layout(root.path());
    layout.fill(kInput, record_text());
    if (!c.arrange(layout)) {
      std::cout << "[ SKIPPED  ] " << c.name << " cannot be arranged here\n";
      continue;
    }
    auto before = snapshot(root.path());
    const RunEnd end = c.run(layout);
    auto after = snapshot(root.path());

    if (c.status == -1) {
      EXPECT_EQ(end.signal, SIGKILL);
    } else {
      EXPECT_EQ(end.status, c.status) << end.console;
      EXPECT_EQ(end.console, c.console);
    }
    for (int i = 0; i < 3; ++i) {
      const std::string file = kOutputFiles[i];
      const std::string name = (fs::path("run") / file).string();
      SCOPED_TRACE(file);
      if (c.files[i] == kSame) continue;  // compared with everything else below
      EXPECT_EQ(fs::symlink_status(layout.dir / file).type(), fs::file_type::regular);
      const std::string contents = read_file(layout.dir / file);
      if (c.files[i] == kOld) {
        EXPECT_EQ(contents, before.at(name).substr(2)) << "old contents whole";
      } else if (c.files[i] == kNew) {
        EXPECT_EQ(contents, normal.at(file)) << "new contents complete";
      } else {
        EXPECT_EQ(contents, c.files[i]);
      }
      before.erase(name);
      after.erase(name);
    }
    // A killed run leaves its partial files, which the next run removes.
    if (c.status == -1)
      for (const char* file : kOutputFiles)
        after.erase((fs::path("run") / ("." + std::string(file) + ".new")).string());
    EXPECT_EQ(after, before);

    if (c.status == -1) {
      layout.held.clear();
      const RunEnd again = run_in_process(layout.dir);
      EXPECT_EQ(again.status, 0);
      for (const char* file : kOutputFiles)
        EXPECT_EQ(read_file(layout.dir / file), normal.at(file));
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(layout.dir))
        names.push_back(entry.path().filename());
      EXPECT_EQ(names.size(), 4u) << "partial files of the killed run remain";
    }
  }
}

// Two runs of the program at once in one folder: the second refuses at once and changes
// nothing; the first, held at its first write meanwhile, then ends normally.
TEST(FileFaults, TwoRunsAtOnce) {
  ScopedTempDir root;
  Layout layout(root.path());
  layout.fill(kInput, record_text());
  pid_t first = -1;
  run_program(layout.dir, fault("stop", "vem-yx.odt", 0), Console::kNull, &first);
  ASSERT_GT(first, 0) << "the first run did not stop at its first write";

  const RunEnd second = run_program(layout.dir, {});
  EXPECT_EQ(second.status, 5);
  EXPECT_EQ(second.console, common::folder_busy_line() + "\n");
  for (const char* file : kOutputFiles) EXPECT_EQ(read_file(layout.dir / file), kOlder) << file;

  ::kill(first, SIGCONT);
  int raw = 0;
  ::waitpid(first, &raw, 0);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  for (const char* file : kOutputFiles)
    EXPECT_EQ(read_file(layout.dir / file), normal_files().at(file)) << file;
}

}  // namespace
