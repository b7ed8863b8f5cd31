#include "layered/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "layer_helpers.h"

namespace {

using layered::Matrix2;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SolveResponse, WritesOneRowPerFrequencyFromTheFirstStep) {
  const layered_test::Ground layers = layered_test::damped_ground();
  const std::vector<double> amp(5, 1.0);  // ndat = 8
  std::ostringstream out;
  layered::solve_response(out, amp, layers, 8, 0.01);
  const std::vector<std::string> lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 1u + 6u + 1u + 5u);
  const char* frequencies[] = {"  0.1250000E+02", "  0.2500000E+02", "  0.3750000E+02",
                               "  0.5000000E+02", "  0.6250000E+02"};
  for (int i = 0; i < 5; ++i) {
    const std::string& row = lines[8 + i];
    ASSERT_EQ(row.size(), 111u);
    EXPECT_EQ(row.substr(0, 15), frequencies[i]);
    EXPECT_EQ(row.substr(5 * 16, 15), "  0.1000000E+01");       // AccB
    EXPECT_EQ(row.substr(6 * 16, 15), row.substr(3 * 16, 15));  // AccS = A1/An
  }
}

TEST(SolveResponse, ShallowGroundWritesWhatTheInverseRouteWrites) {
  const layered_test::Ground layers = layered_test::damped_ground();
  const int n_points = 512;
  const double time_step = 0.005;
  std::vector<double> amp;
  for (int i = 0; i < n_points / 2 + 1; ++i) amp.push_back(0.3 + 0.01 * i);
  std::ostringstream out;
  layered::solve_response(out, amp, layers, n_points, time_step);

  std::ostringstream expected;
  layered::write_layer_table(expected, layers);
  std::vector<Matrix2> r(layers.size() - 1);
  layered::GroundResponse ground(layers);
  for (std::size_t i = 1; i <= amp.size(); ++i) {
    const double omega = (layered::kPi * 2.0) * (static_cast<double>(i) / (n_points * time_step));
    layered::detail::build_layer_matrices(omega, layers, r);
    layered::detail::write_response_row(expected, omega, r, amp[i - 1]);
    EXPECT_FALSE(ground.at(omega).stable) << i;  // up to 100 Hz, κ stays below 300
  }
  EXPECT_EQ(out.str(), expected.str());
}

TEST(GroundResponse, RowsWithinTheCancellationLimitEqualTheInverseRoute) {
  // The third ground has undamped layers, whose velocities have no imaginary part.
  for (const layered_test::Ground& layers :
       {layered_test::damped_ground(), layered_test::deep_damped_ground(),
        layered_test::ground(
            {{5, 1.7, 120, 0}, {8, 1.8, 180, 0.05}, {6, 1.75, 140, 0}, {0, 2.3, 760, 0}})}) {
    const int n = static_cast<int>(layers.size());
    const double det =
        std::abs(layers[0].density *
                 layered::complex_velocity(layers[0].velocity, layers[0].damping_ratio)) /
        std::abs(layers[n - 1].density *
                 layered::complex_velocity(layers[n - 1].velocity, layers[n - 1].damping_ratio));
    layered::GroundResponse ground(layers);
    std::vector<Matrix2> t(n - 1), q(n - 1), r(n - 1);
    int direct_rows = 0;
    for (int i = 1; i <= 2049; ++i) {
      const double omega = (layered::kPi * 2.0) * (i / (4096 * 0.01));
      layered::detail::matrix_t(omega, layers, t);
      for (int k = 2; k <= n; ++k) {
        layered::detail::matrix_q(k, t, q);
        layered::detail::matrix_r(k, q, r);
      }
      const Matrix2& last = q.back();
      const double kappa =
          (std::abs(last[0][0] * last[1][1]) + std::abs(last[0][1] * last[1][0])) / std::abs(det);
      const layered::Amplification inverse_route = layered::detail::amplification(r.back());
      const layered::Amplification row = ground.at(omega);
      // The two estimates of κ differ in their last bits only.
      if (!row.stable) {
        ++direct_rows;
        EXPECT_LE(kappa, layered::kCancellationLimit * (1 + 1e-9)) << n << " " << i;
        EXPECT_EQ(row.surface_up, inverse_route.surface_up) << n << " " << i;
        EXPECT_EQ(row.surface_sum, inverse_route.surface_sum) << n << " " << i;
      } else {
        EXPECT_GE(kappa, layered::kCancellationLimit * (1 - 1e-9)) << n << " " << i;
      }
    }
    EXPECT_GT(direct_rows, 300) << n;
  }
}

TEST(GroundResponse, LibrarySineIsOddAndCosineEven) {
  // The one pass takes sin(−y) and cos(−y) from sin(y) and cos(y).
  for (double y = 1e-9; y < 1e7; y *= 1.0001) {
    volatile double minus_y = -y;  // kept from the compiler, which knows the symmetry
    EXPECT_EQ(std::sin(minus_y), -std::sin(y)) << y;
    EXPECT_EQ(std::cos(minus_y), std::cos(y)) << y;
  }
}

double surface_ratio(const layered_test::Ground& layers, double frequency) {
  layered::GroundResponse ground(layers);
  return ground.at((layered::kPi * 2.0) * frequency).surface_up;
}

TEST(GroundResponse, UndampedLayerOnHalfSpaceFollowsTheClosedForm) {
  const double h = 12, v = 180, v_rock = 600, rho = 1.8, rho_rock = 2.2;
  const layered_test::Ground layers =
      layered_test::ground({{h, rho, v, 0.0}, {0, rho_rock, v_rock, 0.0}});
  const double alpha = rho * v / (rho_rock * v_rock);
  for (double f = 0.25; f < 40; f += 0.37) {
    const double theta = (layered::kPi * 2.0) * f * h / v;
    const double c = std::cos(theta), s = std::sin(theta);
    const double expected = 1 / std::sqrt(c * c + alpha * alpha * s * s);
    EXPECT_NEAR(surface_ratio(layers, f), expected, 1e-12 * expected) << f;
  }
  for (int n = 0; n < 3; ++n) {  // odd quarter-wave frequencies
    const double f = (2 * n + 1) * v / (4 * h);
    EXPECT_NEAR(surface_ratio(layers, f), 1 / alpha, 1e-11 / alpha) << n;
  }
}

TEST(GroundResponse, UniformUndampedColumnPassesEverything) {
  const layered_test::Ground layers = layered_test::ground(
      {{4, 1.9, 250, 0}, {9, 1.9, 250, 0}, {6, 1.9, 250, 0}, {0, 1.9, 250, 0}});
  for (double f = 0.5; f < 100; f += 1.3) EXPECT_NEAR(surface_ratio(layers, f), 1.0, 1e-13) << f;
}

TEST(GroundResponse, DampingLowersThePeaks) {
  const double h = 12, v = 180;
  const layered_test::Ground undamped =
      layered_test::ground({{h, 1.8, v, 0.0}, {0, 2.2, 600, 0.0}});
  const layered_test::Ground damped = layered_test::ground({{h, 1.8, v, 0.05}, {0, 2.2, 600, 0.0}});
  double previous = INFINITY;
  for (int n = 0; n < 3; ++n) {
    const double f = (2 * n + 1) * v / (4 * h);
    const double peak = surface_ratio(damped, f);
    EXPECT_LT(peak, 0.9 * surface_ratio(undamped, f)) << n;
    EXPECT_LT(peak, previous) << n;  // each higher mode is damped more
    previous = peak;
  }
}

}  // namespace
