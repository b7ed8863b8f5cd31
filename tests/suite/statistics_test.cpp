#include "suite/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SuiteStatistics, ThreeRatiosByHand) {
  // ln of 1, 2, 4 is 0, ln 2, 2 ln 2: mean ln 2, squared deviations 2 (ln 2)^2 over n - 1 = 2.
  const std::vector<double> ratios = {4.0, 1.0, 2.0};
  const std::vector<double> input = {10.0, 30.0, 20.0};
  const std::vector<double> surface = {40.0, 30.0, 40.0};
  const auto s = suite::period_statistics(ratios, input, surface);
  EXPECT_DOUBLE_EQ(s.mean_ratio, 7.0 / 3.0);
  EXPECT_EQ(s.median_ratio, 2.0);
  EXPECT_NEAR(s.ln_std_ratio, std::log(2.0), 1e-15);
  EXPECT_EQ(s.median_psa_input, 20.0);
  EXPECT_EQ(s.median_psa_surface, 40.0);
  EXPECT_EQ(s.n, 3);
}

TEST(SuiteStatistics, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
  EXPECT_EQ(suite::median(std::vector<double>{3.0, 1.0, 4.0, 2.0}), 2.5);
  EXPECT_EQ(suite::median(std::vector<double>{5.0}), 5.0);
}

TEST(SuiteStatistics, WhatFewOrBadRatiosCannotGive) {
  EXPECT_TRUE(std::isnan(suite::mean(std::vector<double>{})));
  EXPECT_TRUE(std::isnan(suite::median(std::vector<double>{})));
  EXPECT_TRUE(std::isnan(suite::ln_standard_deviation(std::vector<double>{2.0})));
  EXPECT_TRUE(std::isnan(suite::ln_standard_deviation(std::vector<double>{2.0, 0.0})));
  EXPECT_EQ(suite::ln_standard_deviation(std::vector<double>{3.0, 3.0}), 0.0);
}

}  // namespace
