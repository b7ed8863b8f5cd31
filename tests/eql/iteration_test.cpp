#include "eql/iteration.h"

#include <gtest/gtest.h>

#include <vector>

#include "eql/soil.h"

namespace {

using eql::CurveModel;
using eql::LayerCurve;

TEST(IterationStep, PropertiesFromEffectiveStrainAndTheLargestRelativeChange) {
  LayerCurve linear;
  LayerCurve table;
  table.model = CurveModel::kTable;
  table.table = {{1e-3, 1e-1}, {1.0, 0.5}, {2.0, 10.0}};
  const std::vector<LayerCurve> curves = {linear, table, table};
  const std::vector<double> gmax = {100.0, 200.0, 300.0};
  const std::vector<double> hh = {0.03, 0.0, 0.0};
  // Layer 2 starts at its small-strain values, layer 3 from an earlier step.
  const std::vector<eql::LayerProperties> current = {{100.0, 0.03}, {200.0, 0.02}, {240.0, 0.04}};
  const std::vector<double> peak = {0.5, 0.02, 1.0};  // effective 0.01 % and 0.5 % at ratio 0.5
  const eql::IterationStep step = eql::iteration_step(curves, gmax, hh, current, peak, 0.5);

  ASSERT_EQ(step.layers.size(), 3u);
  EXPECT_EQ(step.layers[0].gmod, 100.0);
  EXPECT_EQ(step.layers[0].damping_ratio, 0.03);  // a linear layer keeps its hh exactly
  EXPECT_EQ(step.layers[0].change, 0.0);
  EXPECT_DOUBLE_EQ(step.layers[0].strain_eff_pct, 0.25);

  // 0.01 % is halfway in log strain: G/Gmax 0.75, damping 6 %.
  EXPECT_DOUBLE_EQ(step.layers[1].strain_eff_pct, 0.01);
  EXPECT_NEAR(step.layers[1].g_ratio, 0.75, 1e-15);
  EXPECT_NEAR(step.layers[1].gmod, 150.0, 1e-12);
  EXPECT_NEAR(step.layers[1].damping_ratio, 0.06, 1e-15);
  // modulus (200 − 150)/150 = 1/3, damping (6 − 2)/6 = 2/3
  EXPECT_NEAR(step.layers[1].change, 2.0 / 3.0, 1e-14);
  EXPECT_FALSE(step.layers[1].limited);

  // 0.5 % is beyond the last point: held there and flagged.
  EXPECT_TRUE(step.layers[2].limited);
  EXPECT_DOUBLE_EQ(step.layers[2].strain_eff_pct, 0.5);
  EXPECT_EQ(step.layers[2].gmod, 150.0);
  EXPECT_NEAR(step.layers[2].change, 0.6, 1e-15);  // modulus 90/150, damping 0.06/0.1

  EXPECT_NEAR(step.change, 2.0 / 3.0, 1e-14);
  const std::vector<eql::LayerProperties> next = step.properties();
  EXPECT_EQ(next[0].damping_ratio, 0.03);
  EXPECT_NEAR(next[2].damping_ratio, 0.1, 1e-15);
}

TEST(SoilStress, EffectiveStressAtMidLayerWithAWaterTable) {
  const std::vector<double> thickness = {2.0, 4.0, 6.0};
  const std::vector<double> density = {1.8, 2.0, 2.1};
  const double g = 9.81;
  // Water table 3 m deep: layer 2's middle is 4 m deep, 1 m below it.
  EXPECT_NEAR(eql::vertical_effective_stress(thickness, density, 0, 3.0, 9.81, g), 1.8 * g, 1e-12);
  EXPECT_NEAR(eql::vertical_effective_stress(thickness, density, 1, 3.0, 9.81, g),
              (1.8 * 2 + 2.0 * 2) * g - 9.81 * 1.0, 1e-12);
  // Water 2 m above the ground adds its weight, and its pressure acts from there.
  EXPECT_NEAR(eql::vertical_effective_stress(thickness, density, 2, -2.0, 10.0, g),
              20.0 + (1.8 * 2 + 2.0 * 4 + 2.1 * 3) * g - 10.0 * 11.0, 1e-12);
  EXPECT_NEAR(eql::mean_effective_stress(90.0, 0.5), 60.0, 1e-13);
}

}  // namespace
