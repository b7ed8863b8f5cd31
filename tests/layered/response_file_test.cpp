#include "layered/response_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "layer_helpers.h"

namespace {

using layered::Complex;
using layered::Matrix2;

TEST(LayerTable, WritesRowsWithImpedanceRatioAndNaturalPeriod) {
  const layered_test::Ground layers =
      layered_test::ground({{10, 1.8, 200, 0.05}, {30, 2.0, 400, 0.02}});
  std::ostringstream out;
  layered::write_layer_table(out, layers);
  EXPECT_EQ(out.str(),
            " / No., H, rho, Vels, hh, Z[(i)-(i+1)],N.Period /\n"
            "  1  0.1000000E+02  0.1800000E+01  0.2000000E+03  0.5000000E-01"
            "  0.4500000E+00  0.2000000E+00\n"
            "  2  0.3000000E+02  0.2000000E+01  0.4000000E+03  0.2000000E-01"
            "  0.1000000E+01  0.3000000E+00\n"
            " Freq., Period, omg,         A1/An, AB1/ABn, AccB, AccS\n");
}

Matrix2 real_matrix(double r11, double r12, double r21, double r22) {
  return {{{Complex(r11, 0), Complex(r12, 0)}, {Complex(r21, 0), Complex(r22, 0)}}};
}

TEST(ResponseRow, WritesFrequencyPeriodRatiosAndAmplitudes) {
  const std::vector<Matrix2> r = {real_matrix(9, 9, 9, 9), real_matrix(3, 1, 1, 2)};
  std::ostringstream out;
  layered::write_response_row(out, layered::kPi, r, 0.1);  // only the last matrix is read
  EXPECT_EQ(out.str(),
            "  0.5000000E+00,  0.2000000E+01,  0.3141593E+01,  0.5000000E+01,  0.3333333E+01,"
            "  0.1000000E+00,  0.5000000E+00\n");
}

TEST(ResponseRow, ScaledIdentityGivesItsModulus) {
  const Complex s(0.6, -0.8);
  const Matrix2 r = {{{s, Complex(0, 0)}, {Complex(0, 0), s}}};
  const layered::Amplification ratios = layered::amplification(r);
  EXPECT_DOUBLE_EQ(ratios.surface_up, 1.0);
  EXPECT_DOUBLE_EQ(ratios.surface_sum, 1.0);
}

TEST(ResponseRow, DivisionByZeroIsWrittenAsItComes) {
  // r22 − r12 = 0: q, g and h are not finite; the row is still written in full.
  const std::vector<Matrix2> r = {real_matrix(1, 1, 0, 1)};
  std::ostringstream out;
  layered::write_response_row(out, 2.0, r, 1.0);
  const std::string row = out.str();
  ASSERT_EQ(row.size(), 112u);
  for (const int field : {3, 4, 6}) {
    const std::string text = row.substr(field * 16, 15);
    EXPECT_TRUE(text == "            NaN" || text == "       Infinity") << text;
  }
  EXPECT_EQ(row.substr(5 * 16, 15), "  0.1000000E+01");
}

}  // namespace
