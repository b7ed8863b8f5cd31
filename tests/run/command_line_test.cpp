// The command line of vem-yx: none as always, a run directory, --help, --version, and a wrong
// one refused before anything is read or written.
#include "run/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/version.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::ScopedTempDir;

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

TEST(CommandLine, TellsAndRefusesWithoutTouchingFiles) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_starts;  // of standard output
    std::string err_starts;  // of standard error
  };
  ScopedTempDir dir;
  const std::string missing = (dir.path() / "no-such-folder").string();
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vem-yx [RUN_DIRECTORY]\n\nRuns one analysis", ""},
      {{"-h"}, 0, "Usage: vem-yx [RUN_DIRECTORY]", ""},
      {{"--version"}, 0, std::string("vem-yx ") + common::kVersion + "\n", ""},
      {{"--frobnicate"}, 64, "", "vem-yx: unknown option --frobnicate\nUsage: vem-yx"},
      {{dir.path().string(), "extra"}, 64, "", "vem-yx: one run directory at most\nUsage:"},
      {{missing}, 64, "", "vem-yx: " + missing + " is not a directory\nUsage:"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(run::main_program(c.args, out, err), c.status) << c.args.front();
    EXPECT_TRUE(out.str().starts_with(c.out_starts)) << out.str();
    EXPECT_TRUE(err.str().starts_with(c.err_starts)) << err.str();
    if (c.status == 64) {
      EXPECT_TRUE(out.str().empty());
    }
  }
  EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(CommandLine, RunsInTheDirectoryNamed) {
  ScopedTempDir dir;
  for (const char* name : {"vem-yx.idt", "short.acc"})
    fs::copy_file(testing_util::data_dir() / "program" / "filtered" / name, dir.path() / name);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run::main_program({dir.path().string()}, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "7777\n");
  for (const char* name : {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd"})
    EXPECT_TRUE(fs::file_size(dir.path() / name) > 0) << name;
}

// The real program in an empty folder: --help writes no run file there (it used to run and
// leave three empty files).
TEST(CommandLine, HelpInAnEmptyFolderWritesNothing) {
  ScopedTempDir dir;
  ScopedTempDir out;
  const std::string command = "cd '" + dir.path().string() + "' && '" VEMYX_BINARY "' --help > '" +
                              (out.path() / "help.txt").string() + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_TRUE(files_in(dir.path()).empty());
  EXPECT_NE(testing_util::read_file(out.path() / "help.txt").find("--version"), std::string::npos);
}

}  // namespace
