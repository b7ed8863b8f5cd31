/*
 * Builds small suite folders by hand, with no solver run, and checks what the plot program makes
 * of them. The suite's tables say which runs exist and how each ended, and the curves of a run
 * come from the spectra.csv in that run's own subfolder. The .dat files are compared as whole
 * strings, so a change of column order, number format or heading shows up here.
 */
#include "plot/suite_plots.h"

#include <gtest/gtest.h>

#include "common/exit_status.h"
#include "plot_outcome.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::write_file;

TEST(SuitePlots, DrawsTheRunsThatEndedNormallyAndTheStatistics) {
  // The plot locks the suite's folder and the one above it: both the test's own.
  testing_util::ScopedTempDir dir;
  const fs::path s = dir.path() / "vem-yx-suite";
  fs::create_directories(s);
  // An existing but empty folder does not count as a suite; the same call must turn true once the
  // tables are written.
  EXPECT_FALSE(plot::is_suite_folder(s));
  write_file(s / "motions.csv", "run,record,frag,scale\n01-NS,a,NS,1\n02-NS,b,NS,1\n");
  // The second run has exit status 2 and empty results. It must be missing from the curves of
  // suite_runs.dat, yet still have its row in the page.
  write_file(s / "runs.csv",
             "run,record,frag,scale,exit_status,pga_input,pga_surface,converged\n"
             "01-NS,a,NS,1,0,1,2,\n02-NS,b,NS,1,2,,,\n");
  // With one run in the statistics (n = 1) the spread is left empty, and suite.dat must show that
  // field as NaN so the columns after it keep their places.
  write_file(s / "spectra.csv",
             "period_s,mean_ratio,median_ratio,ln_std_ratio,median_psa_input,"
             "median_psa_surface,n\n0.1,2,2,,1,2,1\n1,3,3,,1,3,1\n");
  fs::create_directories(s / "01-NS/vem-yx-motion");
  // The rows at 2 % damping carry 9 as a marker: a 9 in suite_runs.dat would mean that the damping
  // filter had failed.
  write_file(s / "01-NS/vem-yx-motion/spectra.csv",
             "period_s,damping,psa_input,psa_surface,ratio\n0.1,0.05,1,2,2\n1,0.05,1,3,3\n"
             "0.1,0.02,1,9,9\n1,0.02,1,9,9\n");
  ASSERT_TRUE(plot::is_suite_folder(s));
  const plot_test::Outcome drawn = plot_test::run_plot(s);
  EXPECT_TRUE(drawn.written()) << drawn.err;
  // The ratio moves ahead of the two spectra: 0.1,0.05,1,2,2 becomes 0.1 2 1 2. Two blank lines
  // close the block of a run.
  EXPECT_EQ(read_file(s / "vem-yx-plots/suite_runs.dat"),
            "# 01-NS: period_s ratio psa_input psa_surface (5 %)\n0.1 2 1 2\n1 3 1 3\n\n\n");
  EXPECT_EQ(read_file(s / "vem-yx-plots/suite.dat"),
            "# period_s median_ratio ln_std_ratio median_psa_input median_psa_surface n "
            "(spectra.csv)\n0.1 2 NaN 1 2 1\n1 3 NaN 1 3 1\n");
  EXPECT_NE(read_file(s / "vem-yx-plots/report.html").find("<td>02-NS</td>"), std::string::npos);

  // A run's spectra damaged: the file and its line are named, with the status of an unusable
  // run file.
  write_file(s / "01-NS/vem-yx-motion/spectra.csv",
             "period_s,damping,psa_input,psa_surface,ratio\n0.1,0.05,1,2,2\n1,five,1,3,3\n");
  const plot_test::Outcome damaged = plot_test::run_plot(s);
  EXPECT_EQ(damaged.status, common::kExitBadInput);
  EXPECT_NE(damaged.err.find("01-NS/vem-yx-motion/spectra.csv, line 3: \"five\" is not a number"),
            std::string::npos)
      << damaged.err;
}

TEST(SuitePlots, ARandomVibrationRunDrawsFromItsOwnFolder) {
  // The plot locks the suite's folder and the one above it: both the test's own.
  testing_util::ScopedTempDir dir;
  const fs::path s = dir.path() / "vem-yx-suite";
  fs::create_directories(s);
  write_file(s / "motions.csv", "run,record,frag,scale\n01-rvt,rvt:source 6.5 20,rvt,1\n");
  write_file(s / "runs.csv",
             "run,record,frag,scale,exit_status,pga_input,pga_surface,converged\n"
             "01-rvt,rvt:source 6.5 20,rvt,1,0,1,2,\n");
  write_file(s / "spectra.csv",
             "period_s,mean_ratio,median_ratio,ln_std_ratio,median_psa_input,"
             "median_psa_surface,n\n0.1,2,2,,1,2,1\n");
  fs::create_directories(s / "01-rvt/vem-yx-rvt");
  // The run has no vem-yx-motion folder, and its ratio of 2.5 differs from the 2 in the suite's
  // statistics, so the expected curve can only come from this file.
  write_file(s / "01-rvt/vem-yx-rvt/spectra.csv",
             "period_s,damping,psa_input,psa_surface,ratio\n0.1,0.05,1,2.5,2.5\n");
  const plot_test::Outcome drawn = plot_test::run_plot(s);
  EXPECT_TRUE(drawn.written()) << drawn.err;
  EXPECT_EQ(read_file(s / "vem-yx-plots/suite_runs.dat"),
            "# 01-rvt: period_s ratio psa_input psa_surface (5 %)\n0.1 2.5 1 2.5\n\n\n");
}

}  // namespace
