#include "plot/gnuplot_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;

// A stand-in gnuplot in its own folder, given as the whole PATH, tells every way a run can end.
TEST(GnuplotRunner, TellsHowGnuplotEnded) {
  struct Case {
    const char* name;
    const char* script;  // the stand-in's body; null: no gnuplot at all
    bool executable;
    bool folder_exists;
    plot::GnuplotEnd end;
    const char* detail;
  };
  const Case cases[] = {
      {"done", "echo \"$1\" > \"$(pwd)/ran\"; read line && echo read >> ran; exit 0", true, true,
       plot::GnuplotEnd::kDone, ""},
      {"failed", "exit 3", true, true, plot::GnuplotEnd::kFailed, "exit status 3"},
      {"killed", "kill -9 $$", true, true, plot::GnuplotEnd::kFailed, "killed by signal 9"},
      {"missing", nullptr, true, true, plot::GnuplotEnd::kNotFound,
       "no gnuplot in the folders of PATH"},
      {"not executable", "exit 0", false, true, plot::GnuplotEnd::kNotFound,
       "no gnuplot in the folders of PATH"},
      {"no plot folder", "exit 0", true, false, plot::GnuplotEnd::kNotFound,
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    const fs::path bin = dir.path() / "bin";
    const fs::path plots = dir.path() / "plots";
    fs::create_directory(bin);
    if (c.folder_exists) fs::create_directory(plots);
    if (c.script != nullptr) {
      testing_util::write_file(bin / "gnuplot", std::string("#!/bin/sh\n") + c.script + "\n");
      fs::permissions(bin / "gnuplot", c.executable ? fs::perms::owner_all : fs::perms::owner_read);
    }
    const std::string path = bin.string();
    const plot::GnuplotOutcome outcome = plot::run_gnuplot(plots, "a.gp", path.c_str());
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.detail, c.detail);
    if (c.end == plot::GnuplotEnd::kDone) {  // in the plot folder, with the script, no input
      EXPECT_EQ(read_file(plots / "ran"), "a.gp\n");
    }
  }
}

}  // namespace
