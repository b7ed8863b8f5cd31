/*
 * Checks the numerical steps on acceleration values: unit conversion, trend removal, tapering,
 * Arias intensity and the choice of a window around the strong motion. Expected values come from
 * closed forms or, for the window, from a plain sum of squares computed here independently. The
 * window tests share synthetic bursts whose strong phase is shorter than the window, longer than
 * it, or at the end of the record.
 */
#include "record/processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"

namespace {

using record::Unit;

TEST(ConvertUnits, UsesStandardGravityAndMetres) {
  struct Case {
    Unit from, to;
    double in, out;
  };
  const Case cases[] = {{Unit::kG, Unit::kGal, 1.0, 980.665},
                        {Unit::kMetrePerSecond2, Unit::kGal, 1.5, 150.0},
                        {Unit::kGal, Unit::kG, 980.665, 1.0},
                        {Unit::kG, Unit::kMetrePerSecond2, 2.0, 19.6133},
                        {Unit::kGal, Unit::kGal, 0.1, 0.1}};
  for (const auto& c : cases) {
    std::vector<double> values{c.in};
    record::convert_units(values, c.from, c.to);
    // The tolerance is relative, since the expected values range from 0.1 to 980.665.
    EXPECT_NEAR(values[0], c.out, 1e-12 * c.out)
        << record::unit_name(c.from) << " to " << record::unit_name(c.to);
  }
}

TEST(RemoveLinearTrend, LeavesNoMeanNorSlope) {
  std::vector<double> values;
  for (int i = 0; i < 101; ++i) values.push_back(3.0 + 0.25 * i + std::sin(0.7 * i));
  record::remove_linear_trend(values);
  double sum = 0.0, moment = 0.0;
  for (int i = 0; i < 101; ++i) {
    sum += values[i];
    // Weights are taken about 50, the middle of 0 to 100, so they sum to zero and the moment
    // measures slope independently of the mean.
    moment += (i - 50) * values[i];
  }
  EXPECT_NEAR(sum, 0.0, 1e-10);
  EXPECT_NEAR(moment, 0.0, 1e-9);

  std::vector<double> line{1.0, 3.0, 5.0, 7.0};
  record::remove_linear_trend(line);
  for (const double v : line) EXPECT_NEAR(v, 0.0, 1e-14);
}

TEST(CosineTaper, RisesFromZeroAtBothEnds) {
  std::vector<double> values(12, 2.0);
  record::cosine_taper(values, 4);
  // Half-cosine weights (1 - cos(pi i / 4)) / 2 times the value 2: i = 1 gives 0.1464 * 2 and i =
  // 2 gives 0.5 * 2 = 1.
  const double expected[] = {0.0, 2.0 * 0.1464466094067262, 1.0, 2.0 * 0.8535533905932737};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(values[i], expected[i], 1e-15) << i;
    EXPECT_NEAR(values[11 - i], expected[i], 1e-15) << i;
  }
  for (int i = 4; i < 8; ++i) EXPECT_EQ(values[i], 2.0);
}

TEST(AriasIntensity, OfAConstantOneGForOneSecond) {
  // pi/(2g) * g² * 1 s = pi g / 2.
  const std::vector<double> values(100, 1.0);
  EXPECT_NEAR(record::arias_intensity(values, 0.01, Unit::kG), common::kPi * 9.80665 / 2, 1e-12);
}

/// A quiet record with a strong phase between `from` and `to`.
std::vector<double> burst(std::size_t n, std::size_t from, std::size_t to) {
  // An amplitude ratio of 100 is 10000 in the squares, so the strong phase dominates the sum that
  // places the window.
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double amplitude = i >= from && i < to ? 100.0 : 1.0;
    values[i] = amplitude * std::sin(0.3 * static_cast<double>(i) + 0.001 * i * i);
  }
  return values;
}

// Reference for kept_fraction. It divides by the total, so the values must not all be zero.
double share(const std::vector<double>& values, std::size_t first, std::size_t count) {
  double kept = 0.0, all = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    all += values[i] * values[i];
    if (i >= first && i < first + count) kept += values[i] * values[i];
  }
  return kept / all;
}

TEST(AriasWindow, CentresOnTheStrongPhaseAndStatesItsShare) {
  const std::vector<double> values = burst(20000, 9000, 12000);
  const record::AriasWindow window = record::choose_arias_window(values, 8192);
  EXPECT_EQ(window.count, 8192u);
  EXPECT_LE(window.first, window.index_5);
  EXPECT_GE(window.first + window.count, window.index_95 + 1);
  // The margins before and after the 5-95 % window differ by one value at most.
  const long before = static_cast<long>(window.index_5 - window.first);
  // index_95 lies inside the window, so the last kept index is first + count - 1. An odd number of
  // spare values leaves a difference of one.
  const long after = static_cast<long>(window.first + window.count - 1 - window.index_95);
  EXPECT_LE(std::abs(before - after), 1);
  EXPECT_DOUBLE_EQ(window.kept_fraction, share(values, window.first, window.count));
  const record::Peak peak = record::find_peak(values);
  EXPECT_GE(peak.index, window.first);
  EXPECT_LT(peak.index, window.first + window.count);
}

TEST(AriasWindow, KeepsTheLargestShareWhenTheStrongPhaseIsLonger) {
  const std::vector<double> values = burst(30000, 100, 29900);
  const record::AriasWindow window = record::choose_arias_window(values, 8192);
  double best = 0.0;
  // Steps of 97 sample the possible starts, so `best` is a lower bound and the check is one-sided.
  for (std::size_t first = 0; first + 8192 <= values.size(); first += 97)
    best = std::max(best, share(values, first, 8192));
  EXPECT_GE(window.kept_fraction, best - 1e-12);
  EXPECT_DOUBLE_EQ(window.kept_fraction, share(values, window.first, window.count));
}

TEST(AriasWindow, NearTheEndsStaysInsideTheRecord) {
  const std::vector<double> values = burst(10000, 9800, 10000);
  const record::AriasWindow window = record::choose_arias_window(values, 8192);
  // Centring on the last 200 values would run past the end; the latest possible start is 1808.
  EXPECT_EQ(window.first, 10000u - 8192u);
  const std::vector<double> zeros(9000, 0.0);
  const record::AriasWindow quiet = record::choose_arias_window(zeros, 8192);
  EXPECT_EQ(quiet.first, 0u);
  EXPECT_EQ(quiet.count, 8192u);
}

}  // namespace
