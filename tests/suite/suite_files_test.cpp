#include "suite/suite_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/exit_status.h"
#include "suite/suite_program.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testing_util::read_file;
using testing_util::write_file;

const char* const kInput = "/file_f\nh\n1\nh\n               r.acc\nh\n               NS\n";

/// A run folder as vem-yx-motion leaves it: PSA of input and surface at 0.1 s and 1 s (5 %),
/// and a row at 2 % that the suite must pass over.
void normal_run(const fs::path& folder, const std::string& pga, double in_01, double out_01,
                double in_1, double out_1) {
  fs::create_directories(folder / "vem-yx-motion");
  write_file(folder / "vem-yx.idt", kInput);
  write_file(folder / "vem-yx-motion/summary.csv",
             "quantity,value\npga_input," + pga + "\npga_surface,2" + pga + "\npga_ratio,2\n");
  std::ostringstream spectra;
  spectra << "period_s,damping,psa_input,psa_surface,ratio\n"
          << "0.1,0.05," << in_01 << ',' << out_01 << ',' << out_01 / in_01 << '\n'
          << "1,0.05," << in_1 << ',' << out_1 << ',' << out_1 / in_1 << '\n'
          << "0.1,0.02,99,1,0.01\n1,0.02,99,1,0.01\n";
  write_file(folder / "vem-yx-motion/spectra.csv", spectra.str());
}

TEST(SuiteCollect, RunsAndStatisticsOfATinySuiteByHand) {
  testing_util::ScopedTempDir dir;
  const fs::path suite_dir = dir.path() / "vem-yx-suite";
  fs::create_directories(suite_dir);
  write_file(suite_dir / "motions.csv",
             "run,record,frag,scale\n01-NS,a.acc,NS,1\n02-NS,bad.acc,NS,1\n03-EW,b.acc,EW,0.5\n"
             "04-NS,c.acc,NS,2\n05-UD,d.acc,UD,1\n");
  normal_run(suite_dir / "01-NS", "100", 10, 40, 5, 10);
  fs::create_directories(suite_dir / "02-NS");
  write_file(suite_dir / "02-NS/vem-yx.idt", kInput);
  write_file(
      suite_dir / "02-NS/message.txt",
      "vem-yx ended with exit status 2:\n** Frag do not exit or Data do not exit **\n9999\n");
  normal_run(suite_dir / "03-EW", "50", 30, 30, 1, 2);
  normal_run(suite_dir / "04-NS", "200", 20, 40, 3, 6);
  fs::create_directories(suite_dir / "05-UD");  // prepared, never run
  write_file(suite_dir / "05-UD/vem-yx.idt", kInput);

  std::ostringstream console;
  EXPECT_EQ(suite::collect_suite(suite_dir, console), suite::kExitRunsStopped);
  EXPECT_EQ(read_file(suite_dir / "runs.csv"),
            "run,record,frag,scale,exit_status,pga_input,pga_surface,converged\n"
            "01-NS,a.acc,NS,1,0,100,2100,\n"
            "02-NS,bad.acc,NS,1,2,,,\n"
            "03-EW,b.acc,EW,0.5,0,50,250,\n"
            "04-NS,c.acc,NS,2,0,200,2200,\n"
            "05-UD,d.acc,UD,1,,,,\n");
  // Ratios 4, 1, 2 at 0.1 s: mean 7/3, median 2, ln standard deviation ln 2 (n - 1 = 2).
  EXPECT_EQ(read_file(suite_dir / "spectra.csv"),
            "period_s,mean_ratio,median_ratio,ln_std_ratio,median_psa_input,median_psa_surface,n\n"
            "0.1,2.33333333,2,0.693147181,20,40,3\n"
            "1,2,2,0,3,6,3\n");
  EXPECT_EQ(console.str(),
            "vem-yx-suite: 5 runs, 3 ended normally; not used: 02-NS (exit status 2) 05-UD (not "
            "run)\nwrote vem-yx-suite/runs.csv\nwrote vem-yx-suite/spectra.csv (statistics over 3 "
            "runs)\n");
}

TEST(SuiteCollect, RefusesRunsWhosePeriodsDiffer) {
  testing_util::ScopedTempDir dir;
  const fs::path suite_dir = dir.path() / "vem-yx-suite";
  fs::create_directories(suite_dir);
  write_file(suite_dir / "motions.csv", "run,record,frag,scale\n01-NS,a,NS,1\n02-NS,b,NS,1\n");
  normal_run(suite_dir / "01-NS", "1", 1, 1, 1, 1);
  normal_run(suite_dir / "02-NS", "1", 1, 1, 1, 1);
  write_file(suite_dir / "02-NS/vem-yx-motion/spectra.csv",
             "period_s,damping,psa_input,psa_surface,ratio\n0.2,0.05,1,1,1\n1,0.05,1,1,1\n");
  std::ostringstream console;
  try {
    suite::collect_suite(suite_dir, console);
    ADD_FAILURE() << "no error";
  } catch (const common::Refusal& error) {
    EXPECT_EQ(std::string(error.what()),
              "02-NS: its periods differ from those of 01-NS; a suite needs the same periods in "
              "every run");
  }
}

TEST(SuiteCollect, NamesTheFileAndLineItCannotUse) {
  testing_util::ScopedTempDir dir;
  const fs::path suite_dir = dir.path() / "vem-yx-suite";
  fs::create_directories(suite_dir);
  write_file(suite_dir / "motions.csv", "run,record,frag,scale\n01-NS,a,NS,1\n");
  normal_run(suite_dir / "01-NS", "1", 1, 1, 1, 1);
  const fs::path spectra = suite_dir / "01-NS/vem-yx-motion/spectra.csv";
  write_file(spectra,
             "period_s,damping,psa_input,psa_surface,ratio\n0.1,0.05,1,1,1\n1,0.05,x,1,1\n");
  std::ostringstream console;
  try {
    suite::collect_suite(suite_dir, console);
    ADD_FAILURE() << "no error";
  } catch (const common::Refusal& error) {
    EXPECT_EQ(error.status, common::kExitBadInput);
    EXPECT_EQ(std::string(error.what()), spectra.string() + ", line 3: not a row of five numbers");
  }
}

}  // namespace
