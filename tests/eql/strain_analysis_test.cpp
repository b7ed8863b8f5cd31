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

// The strains' padding against the ladder of lengths each computed on its own: 2N, 4N, ...
// until every peak strain of a length agrees with half of it within 5e-6 of itself, the longer
// kept; past 64·N the longest. The analysis transforms one length and folds it onto the shorter
// ones: the same length, the same peaks to rounding. The cases settle at 4·N, at 8·N and 16·N
// (from a transform of 16·N), at 32·N (from one of 64·N), and never (an undamped layer over
// rigid rock: the longest, 64·N).
TEST(StrainAnalysis, PaddingIsTheLadderOfLengthsComputedOneByOne) {
  struct Case {
    const char* name;
    std::vector<common::Layer> layers;
    std::size_t n;
  };
  const double rigid = 1e16;
  const Case cases[] = {
      {"6 damped layers, 2048 values", ground(6, 0.05), 2048},
      {"20 layers, 1024 values", ground(20, 0.05), 1024},
      {"20 layers, 512 values", ground(20, 0.05), 512},
      {"6 lightly damped layers, 256 values", ground(6, 0.01), 256},
      {"undamped over rigid rock",
       {{10.0, 2.0, 2.0 * 200.0 * 200.0, 200.0, 0.0},
        {0.0, 2.0, rigid, std::sqrt(rigid / 2.0), 0.0}},
       64},
  };
  for (const Case& c : cases) {
    std::vector<double> input(c.n);
    for (std::size_t i = 0; i < input.size(); ++i) {
      const double t = 0.01 * static_cast<double>(i);
      input[i] = 150.0 * std::exp(-0.3 * t) * std::sin(2 * common::kPi * 2.3 * t) + 3.0;
    }
    const auto on = [&](std::size_t padded) {
      return motion::ground_motions(input, 0.01, c.layers, 0.01, {}, nullptr, padded)
          .peak_strain_mid;
    };
    std::size_t padded = 2 * c.n;
    std::vector<double> expected = on(padded);
    while (padded < 64 * c.n) {
      padded *= 2;
      std::vector<double> longer = on(padded);
      bool agree = true;
      for (std::size_t m = 0; m < longer.size(); ++m)
        agree = agree && std::abs(expected[m] - longer[m]) <= 5e-6 * longer[m];
      expected = std::move(longer);
      if (agree) break;
    }
    eql::StrainAnalysis analysis(input, 0.01, 0.01);
    const std::vector<double> peaks = analysis.peak_strains(c.layers);
    EXPECT_EQ(analysis.padded(), padded) << c.name;
    ASSERT_EQ(peaks.size(), expected.size()) << c.name;
    for (std::size_t m = 0; m < peaks.size(); ++m)
      EXPECT_NEAR(peaks[m], expected[m], 1e-13 * expected[m]) << c.name << " layer " << m + 1;
  }
}

}  // namespace
