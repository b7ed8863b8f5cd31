#include "spectral/record_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/stop.h"
#include "spectral/fft.h"
#include "spectral/parzen_window.h"
#include "test_util.h"

namespace {

using spectral::FilterSettings;
using spectral::detail::filter_record;

// The transform keeps single-precision samples and twiddle angles: a record comes back to
// about 7 significant digits of its size, here with a margin of 10.
constexpr double kRelativeTolerance = 1e-6;

double max_abs(const std::vector<double>& values) {
  double m = 0;
  for (const double v : values) m = std::max(m, std::abs(v));
  return m;
}

TEST(FilterRecord, FullBandWithoutSmoothingGivesRecordBack) {
  const std::size_t n = 256;
  std::mt19937 generator(5);
  std::uniform_real_distribution<double> value(-2.0, 2.0);
  std::vector<double> record(n);
  for (auto& x : record) x = value(generator);
  std::vector<double> filtered = record;
  filter_record(filtered, {0.01, 0.0, 0.0, 1000.0});
  for (std::size_t i = 0; i < n; ++i)
    ASSERT_NEAR(filtered[i], static_cast<float>(record[i]), kRelativeTolerance * 2.0) << i;
}

// N = 512, tint = 0.01 s: df = 0.1953125 Hz. A component with k - 1 periods over the record sits
// in element k, labelled k df; an ideal band-pass keeps it whole or removes it.
TEST(FilterRecord, ZeroBandwidthIsIdealBandPass) {
  const std::size_t n = 512;
  const double df = 0.1953125;
  struct Case {
    int periods;  // k - 1; 0 is the mean
    double low_cut, high_cut;
    bool kept;
  };
  const Case cases[] = {
      {20, 3.0, 6.0, true},                // label 4.1015625 Hz
      {20, 5.0, 8.0, false},               // below the band
      {20, 1.0, 4.0, false},               // above it
      {60, 11.9140625, 11.9140625, true},  // label 61 df, the band one frequency wide
      {0, 0.0, 30.0, true},                // the mean, labelled df
      {0, df, 30.0, true},
      {0, 0.2, 30.0, false},
  };
  for (const auto& c : cases) {
    std::vector<double> wave(n), record(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = 2 * spectral::kPi * c.periods * static_cast<double>(i) / n;
      wave[i] = 1.5 * std::cos(angle + 0.3);
      // A second component (label 201 df, 39.3 Hz) outside every band.
      record[i] = wave[i] + 0.7 * std::sin(2 * spectral::kPi * 200 * static_cast<double>(i) / n);
    }
    filter_record(record, {0.01, 0.0, c.low_cut, c.high_cut});
    for (std::size_t i = 0; i < n; ++i)
      ASSERT_NEAR(record[i], c.kept ? wave[i] : 0.0, kRelativeTolerance * 1.5)
          << c.periods << " " << c.low_cut << " " << i;
  }
}

TEST(FilterRecord, ZerosStayZeros) {
  for (const double band : {0.0, 0.4}) {
    std::vector<double> record(4096, 0.0);
    filter_record(record, {0.01, band, 0.0, 100.0});
    EXPECT_EQ(max_abs(record), 0.0) << band;
  }
}

// A constant record has power in element 1 only. Smoothing spreads it over elements 2..L, but
// those elements were zero and have no phase to take it: the record stays constant, with the
// amplitude of the smoothed element 1, sqrt(w(1)) times the original.
TEST(FilterRecord, SmoothingOfConstantRecordKeepsOnlyTheCentreWeight) {
  std::vector<double> record(4096, 0.5);
  filter_record(record, {0.01, 0.4, 0.0, 100.0});
  const double expected =
      0.5 * std::sqrt(spectral::detail::parzen_window(4096, 0.01, 0.4).weights[0]);
  for (std::size_t i = 0; i < record.size(); ++i) ASSERT_NEAR(record[i], expected, 1e-15) << i;
}

TEST(FilterRecord, RefusedBandwidthStopsWithRecordUntouched) {
  std::vector<double> record(1024, 0.25);
  EXPECT_STOP(filter_record(record, {0.01, 0.05, 0.0, 100.0}), common::kStopPlain,
              " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW");
  EXPECT_STOP(filter_record(record, {0.01, -1.0, 0.0, 100.0}), common::kStopPlain,
              " /BANDWIDTH OF SPECTRUM WINDOW IS NEGATIVE");
  EXPECT_EQ(record, std::vector<double>(1024, 0.25));
}

}  // namespace
