// vem-yx-plot as a user runs it: the real binary in a run directory after vem-yx.
#include "plot/plot_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "motion/motion_program.h"
#include "one_layer_run.h"
#include "plot_outcome.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::ScopedTempDir;

const char* const kPlots[] = {"record", "fourier_amplitude", "amplification", "input_surface",
                              "profile"};

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

/// Runs `command` through the shell with its output in `dir`/console.txt; the exit status.
int run_in(const fs::path& dir, const std::string& command) {
  const int status =
      std::system(("cd " + quoted(dir) + " && " + command + " >console.txt 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void expect_well_formed(const fs::path& svg) {
  // xmllint comes with Debian's libxml2-utils.
  EXPECT_EQ(run_in(svg.parent_path(), "xmllint --noout " + quoted(svg)), 0)
      << svg << ": " << read_file(svg.parent_path() / "console.txt");
}

// With the motions of vem-yx-motion beside the run, as tools/run_example.sh makes them.
TEST(PlotProgram, DrawsTheExample) {
  ScopedTempDir dir;
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", dir.path(), fs::copy_options::recursive);
  std::ostringstream console;
  ASSERT_EQ(run::execute(dir.path(), console), 0) << console.str();
  ASSERT_EQ(motion::run_program({dir.path().string()}, console, console), common::kExitDone)
      << console.str();

  ASSERT_EQ(run_in(dir.path(), quoted(VEMYX_PLOT_BINARY)), 0)
      << read_file(dir.path() / "console.txt");
  const fs::path folder = dir.path() / "vem-yx-plots";
  const std::string report = read_file(folder / "report.html");
  EXPECT_NE(report.find("</html>"), std::string::npos);
  std::vector<std::string> plots(std::begin(kPlots), std::end(kPlots));
  plots.insert(plots.end(), {"motion_acceleration", "motion_spectra", "motion_peaks"});
  for (const std::string& plot : plots) {
    for (const char* extension : {".dat", ".gp", ".svg"}) {
      const fs::path file = folder / (plot + extension);
      EXPECT_TRUE(fs::is_regular_file(file) && fs::file_size(file) > 0) << file;
    }
    expect_well_formed(folder / (plot + ".svg"));
    EXPECT_NE(report.find("<img src=\"" + plot + ".svg\""), std::string::npos) << plot;
  }
}

// Without gnuplot the data files, the scripts and the report are still written; with it the
// same folder gets its pictures. The run has no record (ifrag = -1).
TEST(PlotProgram, WithoutGnuplotLeavesDataAndScripts) {
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);
  const fs::path empty_path = dir.path() / "no-programs";
  fs::create_directory(empty_path);
  const fs::path folder = dir.path() / "vem-yx-plots";

  EXPECT_EQ(run_in(dir.path(), "PATH=" + quoted(empty_path) + " " + quoted(VEMYX_PLOT_BINARY)),
            common::kExitFileFault);
  EXPECT_NE(read_file(dir.path() / "console.txt").find("gnuplot cannot be started"),
            std::string::npos)
      << read_file(dir.path() / "console.txt");
  EXPECT_TRUE(fs::exists(folder / "report.html"));
  for (const char* plot : kPlots) {
    EXPECT_TRUE(fs::exists(folder / (std::string(plot) + ".dat"))) << plot;
    EXPECT_TRUE(fs::exists(folder / (std::string(plot) + ".gp"))) << plot;
    EXPECT_FALSE(fs::exists(folder / (std::string(plot) + ".svg"))) << plot;
  }

  ASSERT_EQ(run_in(dir.path(), quoted(VEMYX_PLOT_BINARY)), 0)
      << read_file(dir.path() / "console.txt");
  for (const char* plot : kPlots) expect_well_formed(folder / (std::string(plot) + ".svg"));
  EXPECT_NE(read_file(folder / "record.gp").find("No record was read (ifrag = -1"),
            std::string::npos);
}

// A pipe (or a device) in place of a file the report reads is refused at once with the file
// status: opening it would wait for a writer for ever.
TEST(PlotProgram, APipeInPlaceOfAnyFileItReadsIsRefusedAtOnce) {
  ScopedTempDir made;
  const fs::path run = made.path() / "run";
  fs::copy(fs::path(VEMYX_EXAMPLES) / "site-a", run, fs::copy_options::recursive);
  std::ostringstream console;
  ASSERT_EQ(run::execute(run, console), 0) << console.str();
  ASSERT_EQ(motion::run_program({run.string()}, console, console), common::kExitDone)
      << console.str();
  for (const char* file : {"vem-yx.odt", "Acci-yx.frd", "Ampo-yx.frd", "vem-yx-motion/input.acc",
                           "vem-yx-motion/surface.acc", "vem-yx-motion/spectra.csv",
                           "vem-yx-motion/profile.csv", "vem-yx-motion/summary.csv"}) {
    ScopedTempDir dir;
    fs::copy(run, dir.path() / "run", fs::copy_options::recursive);
    const fs::path path = dir.path() / "run" / file;
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(run_in(dir.path() / "run", "timeout 10 " + quoted(VEMYX_PLOT_BINARY)),
              common::kExitFileFault)
        << file << ": " << read_file(dir.path() / "run/console.txt");
    EXPECT_NE(read_file(dir.path() / "run/console.txt").find("not a plain file"), std::string::npos)
        << file;
  }
}

TEST(PlotProgram, TellsAFileSystemFaultFromAnUnusableRun) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& dir);
    int status;
    const char* message;  // the start of what it says
  };
  const Case cases[] = {
      {"no spectrum file", [](const fs::path& d) { fs::remove(d / "Acci-yx.frd"); },
       common::kExitBadInput, "vem-yx-plot: there is no readable Acci-yx.frd in "},
      {"damaged response file",
       [](const fs::path& d) { testing_util::write_file(d / "Ampo-yx.frd", " / No., H /\n"); },
       common::kExitBadInput, "vem-yx-plot: Ampo-yx.frd"},
      {"spectrum file is a folder",
       [](const fs::path& d) {
         fs::remove(d / "Acci-yx.frd");
         fs::create_directory(d / "Acci-yx.frd");
       },
       common::kExitFileFault, "vem-yx-plot: cannot read "},
      {"plot folder is a file",
       [](const fs::path& d) { testing_util::write_file(d / "vem-yx-plots", ""); },
       common::kExitFileFault, "vem-yx-plot: cannot use "},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);
    c.spoil(dir.path());
    const plot_test::Outcome outcome = plot_test::run_plot(dir.path());
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.err.rfind(c.message, 0), 0u) << c.name << ": " << outcome.err;
  }
  // The folder is made new and replaces the old one whole: what stands in the old one in place
  // of a plot file goes with it. A file that cannot be written: OutputFolders tests.
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);
  fs::create_directories(dir.path() / "vem-yx-plots" / "record.dat");
  EXPECT_EQ(plot_test::run_plot(dir.path()).status, 0);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "vem-yx-plots" / "record.dat"));
}

// The input as vem-yx reads it: where vem-yx stops, vem-yx-plot stops with vem-yx's status.
TEST(PlotProgram, KeepsTheStatusOfTheRunsOwnRefusal) {
  ScopedTempDir dir;
  plot_test::Outcome outcome = plot_test::run_plot(dir.path());
  EXPECT_EQ(outcome.status, common::kExitBadInput);
  EXPECT_EQ(outcome.err.rfind("vem-yx-plot: there is no vem-yx.idt in ", 0), 0u) << outcome.err;

  // It names a record that is not there: no record data.
  fs::copy_file(testing_util::data_dir() / "input_echo" / "vem-yx.idt", dir.path() / "vem-yx.idt");
  outcome = plot_test::run_plot(dir.path());
  EXPECT_EQ(outcome.status, common::kExitNoData) << outcome.err;
  EXPECT_NE(outcome.err.find("Record file cannot be opened: record.acc"), std::string::npos)
      << outcome.err;

  // A pipe in its place would block a reader for ever.
  fs::remove(dir.path() / "vem-yx.idt");
  ASSERT_EQ(::mkfifo((dir.path() / "vem-yx.idt").c_str(), 0600), 0);
  EXPECT_EQ(plot_test::run_plot(dir.path()).status, common::kExitFileFault);
  EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-plots"));
}

TEST(PlotProgram, TakesOneFolderOnTheCommandLine) {
  const plot_test::Outcome version = plot_test::run_plot(std::vector<std::string>{"--version"});
  EXPECT_EQ(version.status, common::kExitDone);
  EXPECT_EQ(version.out.rfind("vem-yx-plot ", 0), 0u) << version.out;

  const plot_test::Outcome help = plot_test::run_plot(std::vector<std::string>{"--help"});
  EXPECT_EQ(help.status, common::kExitDone);
  for (const char* part : {"RUN_DIRECTORY", "Exit status: 0 done;", "docs/vem-yx-plot.md"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;

  const std::vector<std::string> wrong[] = {{"one", "two"}, {"--bogus"}};
  for (const std::vector<std::string>& args : wrong) {
    const plot_test::Outcome outcome = plot_test::run_plot(args);
    EXPECT_EQ(outcome.status, common::kExitUsage) << args.front();
    EXPECT_NE(outcome.err.find("see vem-yx-plot --help"), std::string::npos) << outcome.err;
  }
}

// A folder handed over with links in it: a link in place of the plot folder is refused, a
// link in place of a file in it is replaced; neither target changes. A gnuplot planted in the
// plot folder never runs, whatever empty or relative entries the PATH holds.
TEST(PlotProgram, NeverFollowsLinksNorRunsAProgramOfTheFolder) {
  ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), plot_test::kDampedLayer);
  const fs::path outside = dir.path() / "outside";
  fs::create_directory(outside);
  testing_util::write_file(outside / "target.txt", "a file of the user's\n");
  const fs::path folder = dir.path() / "vem-yx-plots";

  fs::create_directory_symlink("outside", folder);
  EXPECT_EQ(run_in(dir.path(), quoted(VEMYX_PLOT_BINARY)), common::kExitFileFault);
  EXPECT_NE(read_file(dir.path() / "console.txt").find("not a folder"), std::string::npos)
      << read_file(dir.path() / "console.txt");
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);

  fs::remove(folder);
  fs::create_directory(folder);
  fs::create_symlink("../outside/target.txt", folder / "report.html");
  fs::create_symlink("../outside/target.txt", folder / "record.dat");
  testing_util::write_file(folder / "gnuplot",
                           "#!/bin/sh\ntouch \"$(dirname \"$0\")/../PLANTED\"\n");
  fs::permissions(folder / "gnuplot", fs::perms::owner_all);
  for (const char* path : {"::/usr/bin:/bin", ".:/usr/bin:/bin"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(run_in(dir.path(), "PATH='" + std::string(path) + "' " + quoted(VEMYX_PLOT_BINARY)),
              0)
        << read_file(dir.path() / "console.txt");
    EXPECT_FALSE(fs::exists(dir.path() / "PLANTED"));
    EXPECT_EQ(read_file(outside / "target.txt"), "a file of the user's\n");
    EXPECT_EQ(fs::symlink_status(folder / "report.html").type(), fs::file_type::regular);
    EXPECT_NE(read_file(folder / "report.html").find("</html>"), std::string::npos);
    expect_well_formed(folder / "amplification.svg");
  }
}

}  // namespace
