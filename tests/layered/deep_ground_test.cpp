// Grounds whose layer products grow far beyond their determinant: the rows must stay finite
// and right, checked against a computation that shares nothing with the layer matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "layer_helpers.h"
#include "layered/response.h"

namespace {

struct Ratios {
  long double surface_up, surface_sum;
};

/// Displacement u and shear stress tau carried from the free surface (u = A1 + B1 = 2, tau = 0)
/// to the top of the half-space by the layer propagator [cos kH, sin kH/(kG); −kG sin kH, cos kH]
/// in long double, then split into the half-space waves: u = An + Bn, tau = i·k·G·(An − Bn).
Ratios displacement_stress(const layered_test::Ground& layers, long double omega) {
  using LongComplex = std::complex<long double>;
  const auto wave = [&](std::size_t j, LongComplex& k, LongComplex& modulus) {
    const LongComplex vc =
        std::sqrt(LongComplex(1, 2 * static_cast<long double>(layers[j].damping_ratio))) *
        static_cast<long double>(layers[j].velocity);
    modulus = static_cast<long double>(layers[j].density) * vc * vc;
    k = omega / vc;
  };
  LongComplex u = 2, tau = 0, k, g;
  const std::size_t half_space = layers.size() - 1;
  for (std::size_t j = 0; j < half_space; ++j) {
    wave(j, k, g);
    const LongComplex phase = k * static_cast<long double>(layers[j].thickness);
    const LongComplex c = std::cos(phase), s = std::sin(phase);
    const LongComplex u_below = c * u + s / (k * g) * tau;
    tau = -k * g * s * u + c * tau;
    u = u_below;
  }
  wave(half_space, k, g);
  const LongComplex a_n = (u + tau / (LongComplex(0, 1) * k * g)) / 2.0L;
  return {1 / std::abs(a_n), 2 / std::abs(u)};
}

TEST(DeepDampedGround, EveryRowIsFiniteAndRight) {
  const layered_test::Ground layers = layered_test::deep_damped_ground();
  const int n_points = 4096;
  const double time_step = 0.01;
  const std::vector<double> amp(n_points / 2 + 1, 1.0);
  std::ostringstream out;
  layered::solve_response(out, amp, layers, n_points, time_step);
  const std::string text = out.str();
  EXPECT_EQ(text.find("NaN"), std::string::npos);
  EXPECT_EQ(text.find("Infinity"), std::string::npos);

  layered::GroundResponse ground(layers);
  int stable_rows = 0;
  for (int i = 1; i <= n_points / 2 + 1; ++i) {
    const double omega = (layered::kPi * 2.0) * (i / (n_points * time_step));
    const layered::Amplification row = ground.at(omega);
    const Ratios expected = displacement_stress(layers, omega);
    const double up = static_cast<double>(expected.surface_up);
    const double sum = static_cast<double>(expected.surface_sum);
    EXPECT_NEAR(row.surface_up, up, 1e-6 * up) << i;
    EXPECT_NEAR(row.surface_sum, sum, 1e-6 * sum) << i;
    stable_rows += row.stable;
  }
  EXPECT_GT(stable_rows, 1000);  // from about 15 Hz up
}

TEST(DeepDampedGround, ProductsBeyondTheRangeOfDoubles) {
  // One thick, soft, damped layer: from the lowest to the highest of these frequencies the
  // ratios fall from 1e-127 (taken through the inverse) past 1e-150 (where their squares would
  // leave the range of doubles) to 1e-322, where the layer's growth e^|x| exceeds 1e308.
  const layered_test::Ground layers =
      layered_test::ground({{1000, 1.8, 100, 0.1}, {0, 2.2, 800, 0.0}});
  layered::GroundResponse ground(layers);
  for (double omega = 300; omega <= 760; omega += 5) {
    const layered::Amplification row = ground.at(omega);
    const Ratios expected = displacement_stress(layers, omega);
    const double up = static_cast<double>(expected.surface_up);
    const double sum = static_cast<double>(expected.surface_sum);
    // Below the normal range only the subnormal spacing is left.
    EXPECT_NEAR(row.surface_up, up, 1e-6 * up + 1e-322) << omega;
    EXPECT_NEAR(row.surface_sum, sum, 1e-6 * sum + 1e-322) << omega;
  }
}

}  // namespace
