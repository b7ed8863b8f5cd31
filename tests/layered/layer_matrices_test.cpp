#include "layered/layer_matrices.h"

#include <gtest/gtest.h>

#include <vector>

#include "layer_helpers.h"

namespace {

using layered::Complex;
using layered::Matrix2;

TEST(LayerMatrixT, DeterminantIsTheImpedanceRatio) {
  const layered_test::Ground layers = layered_test::damped_ground();
  const int n = static_cast<int>(layers.size());
  for (const double omega : {0.5, 20.0, 300.0}) {
    std::vector<Matrix2> t(n - 1);
    layered::detail::matrix_t(omega, layers, t);
    for (int k = 0; k + 1 < n; ++k) {
      const Complex vc_k =
          std::sqrt(Complex(1.0, 2.0 * layers[k].damping_ratio)) * layers[k].velocity;
      const Complex vc_below =
          std::sqrt(Complex(1.0, 2.0 * layers[k + 1].damping_ratio)) * layers[k + 1].velocity;
      const Complex alpha = layers[k].density * vc_k / (layers[k + 1].density * vc_below);
      const Complex det = t[k][0][0] * t[k][1][1] - t[k][0][1] * t[k][1][0];
      // E₊·E₋ = 1 in exact arithmetic; the rounding of the entries stays near eps.
      EXPECT_LT(std::abs(det - alpha), 1e-12 * std::abs(alpha)) << omega << " layer " << k + 1;
    }
  }
}

TEST(LayerMatrixT, MatchedImpedancePassesWithoutReflection) {
  const layered_test::Ground layers =
      layered_test::ground({{7, 2.0, 150, 0.0}, {0, 1.5, 200, 0.0}});
  std::vector<Matrix2> t(1);
  layered::detail::matrix_t(10.0, layers, t);
  EXPECT_EQ(t[0][0][1], Complex(0.0, 0.0));
  EXPECT_EQ(t[0][1][0], Complex(0.0, 0.0));
  EXPECT_NEAR(std::abs(t[0][0][0]), 1.0, 1e-15);  // undamped: a pure phase
  EXPECT_NEAR(std::arg(t[0][0][0]), 10.0 * 7 / 150, 1e-15);
}

TEST(LayerMatricesQR, InverseTimesProductIsIdentity) {
  const layered_test::Ground layers = layered_test::damped_ground();
  const int n = static_cast<int>(layers.size());
  std::vector<Matrix2> t(n - 1), q(n - 1), r(n - 1);
  for (const double omega : {1.0, 60.0, 250.0}) {
    layered::detail::matrix_t(omega, layers, t);
    for (int k = 2; k <= n; ++k) {
      layered::detail::matrix_q(k, t, q);
      layered::detail::matrix_r(k, q, r);
    }
    for (int m = 0; m + 1 < n; ++m) {
      const Matrix2 product = layered::multiply(r[m], q[m]);
      // This ground stays far from cancellation at these frequencies: errors near eps.
      EXPECT_NEAR(std::abs(product[0][0] - 1.0), 0.0, 1e-11) << omega << " m " << m + 1;
      EXPECT_NEAR(std::abs(product[1][1] - 1.0), 0.0, 1e-11) << omega << " m " << m + 1;
      EXPECT_NEAR(std::abs(product[0][1]), 0.0, 1e-11) << omega << " m " << m + 1;
      EXPECT_NEAR(std::abs(product[1][0]), 0.0, 1e-11) << omega << " m " << m + 1;
    }
    std::vector<Matrix2> built(n - 1);
    layered::detail::build_layer_matrices(omega, layers, built);
    for (int m = 0; m + 1 < n; ++m) EXPECT_EQ(built[m], r[m]) << omega << " m " << m + 1;
  }
}

}  // namespace
