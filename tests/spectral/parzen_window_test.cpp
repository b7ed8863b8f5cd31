#include "spectral/parzen_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/stop.h"
#include "test_util.h"

namespace {

using spectral::parzen_smooth;
using spectral::detail::parzen_window;

TEST(ParzenWindow, HalfWidthAndCentreWeight) {
  struct Case {
    int n;
    double time_step, band;
    int half_width;
  };
  const Case cases[] = {
      {4096, 0.01, 0.4, 18},
      {4096, 0.01, 0.2, 9},
      {8, 0.125, 3.7086100578308105, 5},  // U = 0.5 exactly, still accepted
      {8, 0.125, 93.64, 101},             // the widest window accepted
  };
  for (const auto& c : cases)
    EXPECT_EQ(parzen_window(c.n, c.time_step, c.band).half_width, c.half_width) << c.band;

  const spectral::detail::ParzenWindow window = parzen_window(4096, 0.01, 0.4);
  EXPECT_NEAR(window.u, 0.1131778, 5e-8);
  EXPECT_NEAR(window.weights[0], 0.08488335, 5e-9);
  EXPECT_EQ(window.weights[18], 0.0);
}

TEST(ParzenWindow, RefusedBandwidthsStopBeforeTouchingTheSpectra) {
  struct Case {
    int n;
    double time_step, band;
    const char* line;
  };
  const Case cases[] = {
      {1024, 0.01, 0.05, " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW"},
      {8, 0.125, 93.64240396022797, " /BANDWIDTH OF SPECTRUM WINDOW IS TOO WIDE"},
      {4096, 0.01, 5.0, " /BANDWIDTH OF SPECTRUM WINDOW IS TOO WIDE"},
      {4096, 0.01, -0.4, " /BANDWIDTH OF SPECTRUM WINDOW IS NEGATIVE"},
  };
  for (const auto& c : cases) {
    const std::size_t m = static_cast<std::size_t>(c.n / 2 + 1);
    std::vector<double> power(m, 3.0), amplitude(m, 7.0);
    EXPECT_STOP(parzen_smooth(amplitude, power, c.n, c.time_step, c.band), common::kStopPlain,
                c.line);
    EXPECT_EQ(power, std::vector<double>(m, 3.0)) << c.band;
    EXPECT_EQ(amplitude, std::vector<double>(m, 7.0)) << c.band;
  }
}

TEST(ParzenSmooth, ZeroBandwidthOnlyRecomputesTheAmplitude) {
  const int n = 8;
  const double time_step = 0.5;  // record duration 4 s
  const std::vector<double> famp{1.0, 2.0, 0.5, 3.0, 0.25};
  std::vector<double> power(5);
  for (std::size_t k = 0; k < 5; ++k)
    power[k] = (k == 0 || k == 4 ? 1.0 : 2.0) * famp[k] * famp[k] / 4.0;
  const std::vector<double> before = power;
  std::vector<double> amplitude(5);
  parzen_smooth(amplitude, power, n, time_step, 0.0);
  EXPECT_EQ(power, before);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(amplitude[k], famp[k], 1e-15) << k;
}

// One power value at element 1: the part of the window before element 1 folds back onto
// elements 2..L, whatever the record length (N = 8 is shorter than the window's reach).
TEST(ParzenSmooth, SingleElementSpreadsOverHalfWidth) {
  struct Case {
    int n;
    double time_step, band;
  };
  const Case cases[] = {{4096, 0.01, 0.4}, {8, 0.125, 4.0}};
  for (const auto& c : cases) {
    const spectral::detail::ParzenWindow window = parzen_window(c.n, c.time_step, c.band);
    const std::size_t m = static_cast<std::size_t>(c.n / 2 + 1);
    const std::size_t l = static_cast<std::size_t>(window.half_width);
    ASSERT_LE(l, m);
    const double p = 3.5;
    std::vector<double> power(m, 0.0), amplitude(m);
    power[0] = p;
    parzen_smooth(amplitude, power, c.n, c.time_step, c.band);
    EXPECT_DOUBLE_EQ(power[0], window.weights[0] * p);
    for (std::size_t k = 1; k < m; ++k) {
      if (k < l)
        EXPECT_DOUBLE_EQ(power[k], 2 * window.weights[k] * p) << c.n << " " << k;
      else
        EXPECT_EQ(power[k], 0.0) << c.n << " " << k;
    }
  }
}

TEST(ParzenSmooth, ConstantPowerIsScaledByTheWindowSumAndFoldedAtTheEnds) {
  const int n = 4096;
  const std::size_t m = 2049;
  const double p = 2.0;
  const spectral::detail::ParzenWindow window = parzen_window(n, 0.01, 0.4);
  const std::size_t l = static_cast<std::size_t>(window.half_width);
  double sum = window.weights[0];
  for (std::size_t k = 1; k < l; ++k) sum += 2 * window.weights[k];

  std::vector<double> power(m, p), amplitude(m);
  parzen_smooth(amplitude, power, n, 0.01, 0.4);
  EXPECT_NEAR(power[0] / p, 0.54097, 5e-6);
  EXPECT_NEAR(power[1] / p, 1.08017, 5e-6);
  EXPECT_NEAR(power[1000] / p, 0.99706, 5e-6);
  EXPECT_NEAR(power[0], p * (window.weights[0] + sum) / 2, 1e-14);
  EXPECT_NEAR(power[m - 1], p * (window.weights[0] + sum) / 2, 1e-14);
  for (std::size_t j = 1; j < l; ++j) {
    EXPECT_NEAR(power[j], p * (sum + window.weights[j]), 1e-14) << j;
    EXPECT_NEAR(power[m - 1 - j], p * (sum + window.weights[j]), 1e-14) << j;
  }
  for (std::size_t k = l; k < m - l; ++k) ASSERT_NEAR(power[k], p * sum, 1e-14) << k;

  // The amplitude follows from the smoothed power: no factor 2 at the ends.
  EXPECT_DOUBLE_EQ(amplitude[0], std::sqrt(40.96 * power[0]));
  EXPECT_DOUBLE_EQ(amplitude[1000], std::sqrt(40.96 * power[1000] / 2));
}

}  // namespace
