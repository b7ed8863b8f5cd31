#include "layered/response_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_file_reader.h"
#include "layer_helpers.h"
#include "layered/response.h"
#include "test_util.h"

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
  layered::detail::write_response_row(out, layered::kPi, r, 0.1);  // only the last matrix is read
  EXPECT_EQ(out.str(),
            "  0.5000000E+00,  0.2000000E+01,  0.3141593E+01,  0.5000000E+01,  0.3333333E+01,"
            "  0.1000000E+00,  0.5000000E+00\n");
}

TEST(ResponseRow, ScaledIdentityGivesItsModulus) {
  const Complex s(0.6, -0.8);
  const Matrix2 r = {{{s, Complex(0, 0)}, {Complex(0, 0), s}}};
  const layered::Amplification ratios = layered::detail::amplification(r);
  EXPECT_DOUBLE_EQ(ratios.surface_up, 1.0);
  EXPECT_DOUBLE_EQ(ratios.surface_sum, 1.0);
}

TEST(ResponseRow, DivisionByZeroIsWrittenAsItComes) {
  // r22 − r12 = 0: q, g and h are not finite; the row is still written in full.
  const std::vector<Matrix2> r = {real_matrix(1, 1, 0, 1)};
  std::ostringstream out;
  layered::detail::write_response_row(out, 2.0, r, 1.0);
  const std::string row = out.str();
  ASSERT_EQ(row.size(), 112u);
  for (const int field : {3, 4, 6}) {
    const std::string text = row.substr(field * 16, 15);
    EXPECT_TRUE(text == "            NaN" || text == "       Infinity") << text;
  }
  EXPECT_EQ(row.substr(5 * 16, 15), "  0.1000000E+01");
}

layered::ResponseFile read_response(const std::string& text) {
  std::istringstream in(text);
  return layered::read_response_file(in);
}

// 10 m of Vs 200 and 5 % damping over a half-space of Vs 400, under a unit input spectrum of
// N = 1024 points at tint = 0.0125 s.
std::string one_layer_file() {
  const layered_test::Ground layers =
      layered_test::ground({{10, 1.8, 200, 0.05}, {0, 2.0, 400, 0.0}});
  std::ostringstream out;
  layered::solve_response(out, std::vector<double>(513, 1.0), layers, 1024, 0.0125);
  return out.str();
}

TEST(ReadResponseFile, ReadsWhatTheWriterWrites) {
  const layered::ResponseFile response = read_response(one_layer_file());
  ASSERT_EQ(response.layers.size(), 2u);
  const layered::LayerRow& layer = response.layers[0];
  EXPECT_EQ(layer.number, 1);
  EXPECT_EQ(layer.thickness, 10.0);
  EXPECT_EQ(layer.density, 1.8);
  EXPECT_EQ(layer.velocity, 200.0);
  EXPECT_EQ(layer.damping_ratio, 0.05);
  EXPECT_EQ(layer.impedance_ratio, 0.45);
  EXPECT_EQ(layer.natural_period, 0.2);
  EXPECT_EQ(response.layers[1].impedance_ratio, 1.0);
  ASSERT_EQ(response.rows.size(), 513u);
  EXPECT_EQ(response.rows.front().frequency, 0.078125);
  for (const auto& row : response.rows) {
    EXPECT_EQ(row.input_amplitude, 1.0);
    EXPECT_EQ(row.surface_amplitude, row.amplification);
  }
}

TEST(ReadResponseFile, RefusesDamagedFiles) {
  const std::string response = one_layer_file();
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {testing_util::damaged(response, [](Lines& l) { l.resize(3); }),
       "Ampo-yx.frd ends before the heading of its response table \" Freq., Period, omg,       "
       "  A1/An, AB1/ABn, AccB, AccS\""},
      {testing_util::damaged(response, [](Lines& l) { l[2][2] = '3'; }),
       "Ampo-yx.frd, line 3: No. is 3 where 2 comes next"},
      {testing_util::damaged(response, [](Lines& l) { l[5].erase(47, 1); }),
       "Ampo-yx.frd, line 6: a response row has 111 characters, this line 110"},
      {testing_util::damaged(response, [](Lines& l) { l.resize(4); }),
       "Ampo-yx.frd has its layer table but no response rows"},
  };
  for (const Case& c : cases) {
    try {
      read_response(c.text);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const common::BadRunFile& bad) {
      EXPECT_EQ(bad.what(), c.message);
    }
  }
}

}  // namespace
