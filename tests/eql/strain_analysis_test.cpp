#include "eql/strain_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"
#include "motion/ground_motions.h"

namespace {

/// A ground of `n` layers, soft and damped near the surface.
std::vector<common::Layer> ground(int n, double damping) {
  std::vector<common::Layer> layers;
  for (int j = 0; j < n; ++j) {
    const bool rock = j == n - 1;
    const double density = rock ? 2.3 : 1.8;
    const double velocity = rock ? 900.0 : 90.0 + 25.0 * j;
    layers.push_back({rock ? 0.0 : 8.0 + j, density, density * velocity * velocity, velocity,
                      rock ? 0.01 : damping});
  }
  return layers;
}

TEST(StrainAnalysis, PeakStrainsAgreeWithTheMotionsOfTheGround) {
  std::vector<double> input(2048);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const double t = 0.01 * static_cast<double>(i);
    input[i] = 150.0 * std::exp(-0.3 * t) * std::sin(2 * common::kPi * 2.3 * t) * std::min(t, 1.0);
  }
  eql::StrainAnalysis analysis(input, 0.01, 0.01);
  // Several grounds through one analysis, the deep damped one included.
  for (const auto& [n, damping] : {std::pair{2, 0.0}, std::pair{6, 0.05}, std::pair{20, 0.25}}) {
    const std::vector<common::Layer> layers = ground(n, damping);
    const std::vector<double> peaks = analysis.peak_strains(layers);
    // The padded length is chosen on the first ground and kept; the motions on that length.
    const std::vector<double> expected =
        motion::ground_motions(input, 0.01, layers, 0.01, {}, nullptr, analysis.padded())
            .peak_strain_mid;
    ASSERT_EQ(peaks.size(), expected.size());
    for (std::size_t k = 0; k < peaks.size(); ++k)
      EXPECT_NEAR(peaks[k], expected[k], 1e-10 * expected[0]) << n << " layer " << k + 1;
  }
}

}  // namespace
