// One exit table for all the programs: a script that runs any of them reads the same status for
// the same kind of failure. Each program is run as a process on an input it cannot use, on a
// disk that is full for one of its output files, and with an option it does not know.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/exit_status.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::ScopedTempDir;
using testing_util::write_file;

/// The exit status of `program` run with `arguments` in `dir`; `environment` goes before it.
int status_of(const fs::path& dir, const std::string& program, const std::string& arguments,
              const std::string& environment = "") {
  const std::string command = "cd '" + dir.string() + "' && " + environment + " '" + VEMYX_BIN_DIR +
                              "/" + program + "' " + arguments + " > console.txt 2>&1";
  const int raw = std::system(command.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

/// The preloaded fault library makes every write to a file whose name holds `file` fail as on a
/// full disk.
std::string full_disk_for(const std::string& file) {
  return "LD_PRELOAD='" FAULT_SHIM "' FAULT_SHIM_ACTION=enospc FAULT_SHIM_FILE=" + file +
         " ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}";
}

/// A copy of the example `name` (run folders beside each other, as the suite's list expects).
fs::path example(const fs::path& under, const std::string& name) {
  for (const char* folder : {"site-a", "site-a-eql", "suite"})
    if (!fs::exists(under / folder))
      fs::copy(fs::path(VEMYX_EXAMPLES) / folder, under / folder, fs::copy_options::recursive);
  // A database record for the converter.
  fs::copy_file(testing_util::data_dir() / "record" / "hand.AT2", under / "site-a" / "hand.AT2",
                fs::copy_options::overwrite_existing);
  return under / name;
}

struct Case {
  const char* program;
  const char* example;    // the folder it runs in
  const char* prepare;    // programs to run there first, with their arguments, "" for none
  const char* arguments;  // of the program under test
  const char* bad_input;  // a file of the folder made unusable ("" for vem-yx.idt)
  const char* written;    // a file the program writes, for the full disk
};

const Case kCases[] = {
    {"vem-yx", "site-a", "", "", "", "vem-yx.odt"},
    {"vem-yx-motion", "site-a", "vem-yx", "", "", "summary.csv"},
    {"vem-yx-eql", "site-a-eql", "", "", "", "iterations.csv"},
    {"vem-yx-plot", "site-a", "vem-yx", "", "", "profile.dat"},
    {"vem-yx-record", "site-a", "", "hand.AT2 -o out.acc", "hand.AT2", "out.acc"},
    {"vem-yx-suite", "suite", "", "list.txt", "list.txt", "runs.csv"},
    {"vem-yx-rvt", "site-a", "", "--source 6.5,20", "", "summary.csv"},
};

TEST(ExitTable, EveryProgramGivesTheSameStatusForTheSameFailure) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program);
    {
      const ScopedTempDir scratch;
      const fs::path dir = example(scratch.path(), c.example);
      const std::string bad = *c.bad_input ? c.bad_input : "vem-yx.idt";
      write_file(dir / bad, "not what it should be, 1 2 3\n");
      EXPECT_EQ(status_of(dir, c.program, c.arguments), common::kExitBadInput)
          << testing_util::read_file(dir / "console.txt");
    }
    {
      const ScopedTempDir scratch;
      const fs::path dir = example(scratch.path(), c.example);
      if (*c.prepare) {
        ASSERT_EQ(status_of(dir, c.prepare, ""), common::kExitDone);
      }
      EXPECT_EQ(status_of(dir, c.program, c.arguments, full_disk_for(c.written)),
                common::kExitFileFault)
          << testing_util::read_file(dir / "console.txt");
    }
    {
      const ScopedTempDir scratch;
      const fs::path dir = example(scratch.path(), c.example);
      EXPECT_EQ(status_of(dir, c.program, std::string(c.arguments) + " --no-such-option"),
                common::kExitUsage)
          << testing_util::read_file(dir / "console.txt");
      EXPECT_EQ(status_of(dir, c.program, "--version"), common::kExitDone);
    }
  }
}

}  // namespace
