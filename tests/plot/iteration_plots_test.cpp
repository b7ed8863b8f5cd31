#include "plot/iteration_plots.h"

#include <gtest/gtest.h>

#include <string>

#include "common/run_file_reader.h"
#include "test_util.h"

namespace {

std::vector<common::Layer> two_layers() {
  return {{4.0, 1.7, 24480.0, 120.0, 0.05},
          {6.0, 1.8, 46080.0, 160.0, 0.05},
          {0.0, 2.1, 887250.0, 650.0, 0.02}};
}

TEST(IterationPlots, CurvesWithTheirPointsAndTheStrainOfEveryIteration) {
  testing_util::ScopedTempDir dir;
  EXPECT_TRUE(plot::iteration_plots(dir.path(), two_layers()).empty());
  testing_util::write_file(
      dir.path() / "iterations.csv",
      "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited\n"
      "1,1,0.01,0.7,4,17000,40,0\n1,2,0.02,1,5,44800,0,0\n"
      "2,1,0.03,0.5,6,12000,30,0\n2,2,0.04,1,5,44800,0,0\n");
  testing_util::write_file(dir.path() / "curves.csv",
                           "layer,strain_pct,g_ratio,damping_pct\n1,1e-04,1,1\n1,1,0.1,20\n");
  const std::vector<plot::PlotFiles> plots = plot::iteration_plots(dir.path(), two_layers());
  ASSERT_EQ(plots.size(), 2u);
  EXPECT_EQ(plots[0].name, "eql_curves");
  // Layer 1's curve, then its point of the last iteration (layer 2 is linear: no curve).
  EXPECT_NE(plots[0].data.find("# layer 1\n1e-04 1 1\n1 0.1 20\n\n\n"), std::string::npos)
      << plots[0].data;
  EXPECT_NE(plots[0].data.find("\n1 0.03 0.5 6\n"), std::string::npos) << plots[0].data;
  EXPECT_EQ(plots[0].data.find("\n2 0.04"), std::string::npos);
  // Mid-layer depths 2 and 7, one block per iteration.
  EXPECT_NE(
      plots[1].data.find("# iteration 1\n0.01 2\n0.02 7\n\n\n# iteration 2\n0.03 2\n0.04 7\n"),
      std::string::npos)
      << plots[1].data;

  // The columns written since: the same plots; a row short of them is refused.
  testing_util::write_file(
      dir.path() / "iterations.csv",
      "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited,sublayer,"
      "gmod_used,damping_used_pct,residual_pct\n"
      "1,1,0.01,0.7,4,17000,40,0,1,24480,1,40\n1,2,0.02,1,5,44800,0,0,1,44800,5,0\n"
      "2,1,0.03,0.5,6,12000,30,0,1,17000,4,30\n2,2,0.04,1,5,44800,0,0,1,44800,5,0\n");
  const std::vector<plot::PlotFiles> again = plot::iteration_plots(dir.path(), two_layers());
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].data, plots[0].data);
  EXPECT_EQ(again[1].data, plots[1].data);
  testing_util::write_file(dir.path() / "iterations.csv",
                           "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,"
                           "limited,sublayer,gmod_used,damping_used_pct,residual_pct\n"
                           "1,1,0.01,0.7,4,17000,40,0\n");
  EXPECT_THROW(plot::iteration_plots(dir.path(), two_layers()), common::BadRunFile);

  testing_util::write_file(dir.path() / "iterations.csv",
                           "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,"
                           "limited\n1,1,0.01,0.7,4,17000,40,0\n");
  testing_util::write_file(dir.path() / "curves.csv", "layer,strain\n");
  EXPECT_THROW(plot::iteration_plots(dir.path(), two_layers()), common::BadRunFile);
}

// A layer split in two: its sublayers' rows name the same input layer and stand at their own
// middles, 4 and 8 m deep, below the first layer's at 1 m.
TEST(IterationPlots, SublayersAtTheirOwnDepths) {
  testing_util::ScopedTempDir dir;
  testing_util::write_file(
      dir.path() / "iterations.csv",
      "iteration,layer,strain_eff_pct,g_ratio,damping_pct,gmod,change_pct,limited,sublayer,"
      "gmod_used,damping_used_pct,residual_pct\n"
      "1,1,0.01,0.7,4,17000,40,0,1,24480,1,40\n1,2,0.02,0.8,5,30000,20,0,1,46080,1,20\n"
      "1,2,0.03,0.7,6,28000,25,0,2,46080,1,25\n");
  const std::vector<common::Layer> split = {{2.0, 1.7, 24480.0, 120.0, 0.05},
                                            {4.0, 1.8, 46080.0, 160.0, 0.05},
                                            {4.0, 1.8, 46080.0, 160.0, 0.05},
                                            {0.0, 2.1, 887250.0, 650.0, 0.02}};
  const std::vector<plot::PlotFiles> plots = plot::iteration_plots(dir.path(), split);
  ASSERT_EQ(plots.size(), 2u);
  EXPECT_NE(plots[1].data.find("# iteration 1\n0.01 1\n0.02 4\n0.03 8\n"), std::string::npos)
      << plots[1].data;
}

}  // namespace
