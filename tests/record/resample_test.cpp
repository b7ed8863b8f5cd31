#include "record/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/constants.h"

namespace {

std::vector<double> sine(std::size_t n, double dt, double hz) {
  std::vector<double> values(n);
  for (std::size_t i = 0; i < n; ++i)
    values[i] = std::sin(2.0 * common::kPi * hz * static_cast<double>(i) * dt);
  return values;
}

/// The largest difference from a sine of `amplitude` over the middle half of `values`, away
/// from the ringing at the record's cut ends.
double middle_error(const std::vector<double>& values, double dt, double hz, double amplitude) {
  double worst = 0.0;
  for (std::size_t j = values.size() / 4; j < 3 * values.size() / 4; ++j) {
    const double t = static_cast<double>(j) * dt;
    worst =
        std::max(worst, std::fabs(values[j] - amplitude * std::sin(2.0 * common::kPi * hz * t)));
  }
  return worst;
}

TEST(Resample, KeepsBelowTheNewNyquistAndRemovesAbove) {
  // 0.005 s to 0.02 s: new Nyquist 25 Hz, full pass to 20 Hz, half way at 22.5 Hz.
  struct Case {
    double hz, gain;
  };
  const Case cases[] = {{2.0, 1.0},  {10.0, 1.0}, {19.0, 1.0}, {22.5, 0.5},
                        {30.0, 0.0}, {40.0, 0.0}, {90.0, 0.0}};
  for (const auto& c : cases) {
    const record::Resampled out = record::resample(sine(4000, 0.005, c.hz), 0.005, 0.02);
    ASSERT_EQ(out.values.size(), 1000u);
    EXPECT_TRUE(out.low_pass);
    EXPECT_DOUBLE_EQ(out.pass_edge_hz, 20.0);
    EXPECT_DOUBLE_EQ(out.stop_edge_hz, 25.0);
    // A cut sine leaks a little beyond its frequency; 2e-3 of its amplitude at most here.
    EXPECT_LT(middle_error(out.values, 0.02, c.hz, c.gain), 2e-3) << c.hz << " Hz";
  }
}

TEST(Resample, ToAStepThatIsNoMultiple) {
  // 0.01 s to 0.0125 s, five old samples to four new, new Nyquist 40 Hz: 6 Hz stays,
  // 45 Hz (below the old Nyquist frequency, above the new one) goes.
  const record::Resampled kept = record::resample(sine(3000, 0.01, 6.0), 0.01, 0.0125);
  EXPECT_EQ(kept.values.size(), 2400u);
  EXPECT_LT(middle_error(kept.values, 0.0125, 6.0, 1.0), 2e-3);
  const record::Resampled removed = record::resample(sine(3000, 0.01, 45.0), 0.01, 0.0125);
  EXPECT_LT(middle_error(removed.values, 0.0125, 45.0, 0.0), 2e-3);
}

TEST(Resample, ToAShorterStepPassesThroughTheSamples) {
  std::vector<double> values(777);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = std::sin(0.05 * i) + 0.3 * std::cos(1.7 * i) + (i == 300 ? 2.0 : 0.0);
  const record::Resampled out = record::resample(values, 0.01, 0.005);
  EXPECT_FALSE(out.low_pass);
  ASSERT_EQ(out.values.size(), 2 * 777u - 1);
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_NEAR(out.values[2 * i], values[i], 1e-12) << i;
}

}  // namespace
