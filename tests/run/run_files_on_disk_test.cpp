// The run on a real disk: it reads its input data file and record file without changing them,
// writes nothing but its run files, and reports every file it cannot read or write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

// A run whose record file lies in a folder of its own beside the working directory.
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

const char* const kOutputFiles[] = {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"};

// Everything under `root` that a run could touch: each entry's kind, permissions, time of
// last change and contents.
struct Entry {
  fs::file_type type;
  fs::perms perms;
  fs::file_time_type modified;
  std::string contents;
  bool operator==(const Entry&) const = default;
};

std::map<std::string, Entry> snapshot(const fs::path& root) {
  std::map<std::string, Entry> entries;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = item.symlink_status();
    Entry entry{status.type(), status.permissions(), fs::file_time_type{}, ""};
    if (status.type() == fs::file_type::regular) {
      entry.modified = fs::last_write_time(item.path());
      entry.contents = read_file(item.path());
    }
    entries[fs::relative(item.path(), root).string()] = entry;
  }
  return entries;
}

struct RunEnd {
  int status;
  std::string console;
};

RunEnd run_in(const fs::path& dir) {
  std::ostringstream console;
  const int status = run::execute(dir, console);
  return {status, console.str()};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::invalid_argument("no '" + from + "' to replace");
  return text.replace(at, from.size(), to);
}

// Before and after a run, normal or stopped, with and without older run files: the working
// directory and the record file's folder differ only in the three output run files, and the
// input data file and the record file are byte for byte what they were.
TEST(RunFilesOnDisk, NothingButTheRunFilesIsCreatedOrChanged) {
  const struct {
    const char* name;
    std::string input;
    std::string record;
    int status;
  } cases[] = {
      {"normal end", kInput, record_text(), 0},
      {"missing section", replaced(kInput, "/lyinf/", "/layinf/"), record_text(), 2},
      {"record read error", kInput, record_text() + "NS   again\n", 2},
      {"no data", replaced(kInput, "EW\n", "UD\n"), record_text(), 3},
      {"window too narrow", replaced(kInput, "20.0  0.0", "2.0  0.0"), record_text(), 4},
      {"record file a run file", replaced(kInput, "../records/record.acc", "Acci-yx.frd"),
       record_text(), 3},
  };
  for (const auto& c : cases) {
    for (const bool older_files : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (older_files ? ", older run files" : ", first run"));
      ScopedTempDir root;
      const fs::path dir = root.path() / "run";
      fs::create_directory(dir);
      fs::create_directory(root.path() / "records");
      write_file(dir / "vem-yx.idt", c.input);
      write_file(dir / "notes.txt", "a file of the user's\n");
      write_file(root.path() / "records" / "record.acc", c.record);
      if (older_files)
        for (const char* file : kOutputFiles) write_file(dir / file, "older run\n");

      const auto before = snapshot(root.path());
      const RunEnd run = run_in(dir);
      auto after = snapshot(root.path());
      EXPECT_EQ(run.status, c.status) << run.console;

      for (const char* file : kOutputFiles) {
        const std::string name = (fs::path("run") / file).string();
        ASSERT_EQ(after.count(name), 1u) << file;
        EXPECT_EQ(after[name].type, fs::file_type::regular) << file;
        after.erase(name);
      }
      auto unchanged = before;
      for (const char* file : kOutputFiles) unchanged.erase((fs::path("run") / file).string());
      EXPECT_EQ(after, unchanged);
      EXPECT_EQ(read_file(dir / "vem-yx.idt"), c.input);
      EXPECT_EQ(read_file(root.path() / "records" / "record.acc"), c.record);
    }
  }
}

enum class Fault { kFolder, kFullDisk, kReadOnly };

// A run file that cannot be opened, written or closed ends the run with the line that names it
// and exit status 5, never with "7777"; what went to the other files stays in them.
TEST(RunFilesOnDisk, FileFaultsNameTheFile) {
  const bool root_user = ::geteuid() == 0;  // the superuser writes where permissions forbid
  for (const char* file : kOutputFiles) {
    for (const Fault fault : {Fault::kFolder, Fault::kFullDisk, Fault::kReadOnly}) {
      SCOPED_TRACE(std::string(file) + " fault " + std::to_string(static_cast<int>(fault)));
      if (fault == Fault::kReadOnly && root_user) continue;
      ScopedTempDir root;
      const fs::path dir = root.path() / "run";
      fs::create_directories(dir);
      fs::create_directories(root.path() / "records");
      write_file(dir / "vem-yx.idt", kInput);
      write_file(root.path() / "records" / "record.acc", record_text());
      if (fault == Fault::kFolder) fs::create_directory(dir / file);
      if (fault == Fault::kFullDisk && !testing_util::make_full_device(dir / file)) continue;
      if (fault == Fault::kReadOnly) {
        write_file(dir / file, "older run\n");
        fs::permissions(dir / file, fs::perms::owner_read);
      }

      const RunEnd run = run_in(dir);
      EXPECT_EQ(run.console, " / Cannot write the run file " + std::string(file) + " /\n");
      EXPECT_EQ(run.status, 5);
      // A full disk shows only when the file is written: the others, complete by then, are
      // left as they were (created empty), never new beside a file that failed.
      if (fault == Fault::kFullDisk)
        for (const char* other : kOutputFiles)
          if (std::string(other) != file) {
            EXPECT_EQ(read_file(dir / other), "") << other;
          }
      if (fault == Fault::kReadOnly) {
        EXPECT_EQ(read_file(dir / file), "older run\n");
      }
    }
  }
}

// Permissions that forbid the run its files: a working directory where nothing may be created
// (the first run file to create names it) and an input data file that may not be read.
TEST(RunFilesOnDisk, PermissionsThatForbidTheRunFiles) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads and writes where permissions forbid";
  ScopedTempDir dir;
  write_file(dir.path() / "vem-yx.idt", kInput);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  RunEnd run = run_in(dir.path());
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_EQ(run.console, " / Cannot write the run file vem-yx.odt /\n");
  EXPECT_EQ(run.status, 5);

  fs::permissions(dir.path() / "vem-yx.idt", fs::perms::owner_write);
  run = run_in(dir.path());
  EXPECT_EQ(run.console, " / Cannot read the run file vem-yx.idt /\n");
  EXPECT_EQ(run.status, 5);
}

// A file fault outweighs the stop it comes with: the echo written before a stop in the input
// must reach its file.
TEST(RunFilesOnDisk, FileFaultAfterAStopIsReported) {
  ScopedTempDir dir;
  write_file(dir.path() / "vem-yx.idt", replaced(kInput, "/lyinf/", "/layinf/"));
  if (!testing_util::make_full_device(dir.path() / "vem-yx.odt"))
    GTEST_SKIP() << "no device can be made here";
  const RunEnd run = run_in(dir.path());
  EXPECT_EQ(run.console, " / Cannot write the run file vem-yx.odt /\n");
  EXPECT_EQ(run.status, 5);
}

// Input files that cannot be read, and places no run file may stand in: each ends the run with
// one line and leaves the files it names as they were.
TEST(RunFilesOnDisk, UnusableFilesInPlaceOfRunFiles) {
  const struct {
    const char* name;
    void (*arrange)(const fs::path& dir);
    std::string console;
    int status;
  } cases[] = {
      {"input data file a folder",
       [](const fs::path& dir) {
         fs::remove(dir / "vem-yx.idt");
         fs::create_directory(dir / "vem-yx.idt");
       },
       " / Cannot read the run file vem-yx.idt /\n", 5},
      {"input data file a pipe",
       [](const fs::path& dir) {
         fs::remove(dir / "vem-yx.idt");
         ASSERT_EQ(::mkfifo((dir / "vem-yx.idt").c_str(), 0600), 0);
       },
       " / Cannot read the run file vem-yx.idt /\n", 5},
      {"input data file an endless device",
       [](const fs::path& dir) {
         fs::remove(dir / "vem-yx.idt");
         fs::create_symlink("/dev/zero", dir / "vem-yx.idt");
       },
       " / Cannot read the run file vem-yx.idt /\n", 5},
      {"response file a pipe",
       [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "Ampo-yx.frd").c_str(), 0600), 0); },
       " / Cannot write the run file Ampo-yx.frd /\n", 5},
      {"echo file a link to the input data file",
       [](const fs::path& dir) { fs::create_symlink("vem-yx.idt", dir / "vem-yx.odt"); },
       " / Cannot write the run file vem-yx.odt, the same file as vem-yx.idt /\n", 5},
      {"response file a link to the spectrum file",
       [](const fs::path& dir) {
         write_file(dir / "Acci-yx.frd", "older run\n");
         fs::create_hard_link(dir / "Acci-yx.frd", dir / "Ampo-yx.frd");
       },
       " / Cannot write the run file Ampo-yx.frd, the same file as Acci-yx.frd /\n", 5},
      {"record file a pipe",
       [](const fs::path& dir) {
         fs::remove(dir / "../records/record.acc");
         ASSERT_EQ(::mkfifo((dir / "../records/record.acc").c_str(), 0600), 0);
       },
       "** Record file cannot be opened: ../records/record.acc **\n5555\n", 3},
      {"record file an endless device",
       [](const fs::path& dir) {
         fs::remove(dir / "../records/record.acc");
         fs::create_symlink("/dev/zero", dir / "../records/record.acc");
       },
       "** Record file cannot be opened: ../records/record.acc **\n5555\n", 3},
      {"output to devices that take everything",
       [](const fs::path& dir) {
         for (const char* file : kOutputFiles) fs::create_symlink("/dev/null", dir / file);
       },
       "7777\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir root;
    const fs::path dir = root.path() / "run";
    fs::create_directories(dir);
    fs::create_directories(root.path() / "records");
    write_file(dir / "vem-yx.idt", kInput);
    write_file(root.path() / "records" / "record.acc", record_text());
    c.arrange(dir);
    const RunEnd run = run_in(dir);
    EXPECT_EQ(run.console, c.console);
    EXPECT_EQ(run.status, c.status);
    if (fs::is_regular_file(dir / "vem-yx.idt")) {
      EXPECT_EQ(read_file(dir / "vem-yx.idt"), kInput);
    }
    // A fault in opening the files comes before any output.
    if (c.status == 5) {
      const std::string spectra = read_file(dir / "Acci-yx.frd");
      EXPECT_TRUE(spectra.empty() || spectra == "older run\n") << spectra;
    }
  }
}

}  // namespace
