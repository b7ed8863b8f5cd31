// A ground of many computational layers, split by /split/ or given layer by layer beyond
// vem-yx's twenty, drawn: a step for every computational layer in the profile and the peaks,
// no marker per layer, and a report even without the run files vem-yx cannot write for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/exit_status.h"
#include "data_blocks.h"
#include "motion/motion_program.h"
#include "plot_outcome.h"
#include "run/load_run.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using plot_test::data_blocks;
using testing_util::read_file;
using testing_util::ScopedTempDir;
using testing_util::write_file;

/// `nlay` - 1 layers of `thickness` m (Vs 200 m/s, then 250, 300, ... in turn) over a
/// half-space of 800 m/s, under a record of 64 values, then the lines `extra`.
std::string ground_input(int nlay, double thickness, const std::string& extra) {
  std::ostringstream text;
  text << "Many layers\n/const/\n h\n 9.8 1.0 1.0\n/dainf/\n h\n 64\n/tcinf/\n h\n 0.01 0.0\n"
          "/niinf/\n h\n 0.5 0.25\n/flinf/\n h\n 0\n h\n 0.0 0.0 20.0\n"
          "/file_frag/\n h\n 1\n h\n               rec.acc\n h\n               NS\n"
          "/lyinf/\n h\n "
       << nlay << "\n h\n";
  for (int k = 1; k < nlay; ++k) {
    const double vs = 200.0 + 50.0 * (k % 3);
    text << " " << k << " " << thickness << " 1.8 " << 1.8 * vs * vs << " 0.05\n";
  }
  text << " " << nlay << " 0.0 2.0 1280000.0 0.01\n" << extra;
  return text.str();
}

std::string record() {
  std::string text = "title\nNS\n";
  for (int i = 0; i < 64; ++i) text += " " + std::to_string((i * 37 % 11) - 5) + ".0\n";
  return text;
}

TEST(GroundReport, DrawsEveryComputationalLayerAsAStep) {
  struct Case {
    const char* what;
    int nlay;
    double thickness;
    const char* extra;
    const char* in_report;
  };
  const Case cases[] = {
      // Bound 0.2 · Vs / 25 Hz: 1.6 m to 2.4 m, so 9 to 13 sublayers of each 20 m layer.
      {"3 layers split", 4, 20.0, "/split/\n fmax frac\n 25.0 0.2\n", "sublayers"},
      {"300 layers", 301, 1.0, "", "none: the ground has 301 layers, vem-yx takes 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    write_file(dir.path() / "rec.acc", record());
    write_file(dir.path() / "vem-yx.idt", ground_input(c.nlay, c.thickness, c.extra));
    const run::LoadedRun run = run::load_run(dir.path());
    const std::size_t n = run.ground.size();
    ASSERT_GT(n, 30u);
    if (run.vem_yx_can_run()) {
      std::ostringstream console;
      ASSERT_EQ(run::execute(dir.path(), console), 0) << console.str();
    }
    std::ostringstream out, err;
    ASSERT_EQ(motion::run_program({dir.path().string(), "--acc-unit", "1"}, out, err),
              common::kExitDone)
        << err.str();
    const plot_test::Outcome outcome = plot_test::run_plot(dir.path());
    ASSERT_TRUE(outcome.written()) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.err.find("left out"), std::string::npos) << outcome.err;
    const fs::path plots = dir.path() / "vem-yx-plots";

    // Vs: the top and the bottom of every computational soil layer, constant between them,
    // each bottom the next one's top.
    const auto profile = data_blocks(plots / "profile.dat");
    ASSERT_EQ(profile.size(), 2u);
    ASSERT_EQ(profile[0].size(), 2 * (n - 1));
    double depth = 0.0;
    for (std::size_t k = 0; k + 1 < n; ++k) {
      const auto& top = profile[0][2 * k];
      const auto& bottom = profile[0][2 * k + 1];
      EXPECT_NEAR(top[0], depth, 1e-9 * depth);
      depth += run.ground.layers[k].thickness;
      EXPECT_NEAR(bottom[0], depth, 1e-9 * depth);
      EXPECT_EQ(top[1], bottom[1]);
      EXPECT_NEAR(top[1], run.ground.layers[k].velocity, 1e-6 * top[1]);
    }

    // Peak acceleration at every top, strain and stress a step over every soil layer.
    const auto peaks = data_blocks(plots / "motion_peaks.dat");
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[0].size(), n);
    ASSERT_EQ(peaks[1].size(), 2 * (n - 1));
    for (std::size_t k = 0; k + 1 < n; ++k) {
      EXPECT_EQ(peaks[1][2 * k][1], peaks[1][2 * k + 1][1]);
      EXPECT_EQ(peaks[1][2 * k + 1][0], profile[0][2 * k + 1][0]);
    }
    // Lines alone: a marker for each of hundreds of layers would hide them.
    const std::string script = read_file(plots / "motion_peaks.gp");
    EXPECT_EQ(script.find("points"), std::string::npos) << script;

    const std::string report = read_file(plots / "report.html");
    EXPECT_NE(report.find(c.in_report), std::string::npos);
    for (const char* name : {"record", "profile", "motion_peaks"})
      EXPECT_NE(report.find("<img src=\"" + std::string(name) + ".svg\""), std::string::npos);
    EXPECT_EQ(report.find("amplification.svg") != std::string::npos, run.vem_yx_can_run());
  }
}

}  // namespace
