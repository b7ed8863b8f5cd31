#include "plot/peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "layered/response_file.h"
#include "one_layer_run.h"
#include "test_util.h"

namespace {

TEST(Peaks, FirstPeakIsTheLowestLocalMaximum) {
  struct Case {
    std::vector<double> values;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {{1, 2, 3, 2, 5, 1}, 2},
      {{1, 2, 2, 2, 1}, 2},          // a flat top counts at its middle
      {{1, 2, 2, 3, 1}, 3},          // a shoulder is not a peak
      {{1, 2, 3, 4}, std::nullopt},  // still rising at the end
      {{4, 3, 2, 1}, std::nullopt},  // falling from the start
      {{4, 3, 5, 1}, 2},
      {{1, NAN, 3, 1}, std::nullopt},  // no rise is seen across a gap
      {{1}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<double> frequency;
    for (std::size_t i = 0; i < c.values.size(); ++i) frequency.push_back(0.5 * (i + 1));
    const std::optional<plot::Peak> peak = plot::first_peak(frequency, c.values);
    ASSERT_EQ(peak.has_value(), c.index.has_value()) << ::testing::PrintToString(c.values);
    if (!peak) continue;
    EXPECT_EQ(peak->index, *c.index);
    EXPECT_EQ(peak->frequency, frequency[*c.index]);
    EXPECT_EQ(peak->value, c.values[*c.index]);
  }
}

TEST(Peaks, HighestPointTakesTheFirstOfEqualValues) {
  const std::vector<double> frequency = {1, 2, 3, 4};
  const std::vector<double> values = {NAN, 3, 1, 3};
  const auto peak = plot::highest_point(frequency, values);
  ASSERT_TRUE(peak);
  EXPECT_EQ(peak->index, 1u);
  EXPECT_FALSE(plot::highest_point(frequency, std::vector<double>(4, NAN)));
}

// Without damping, A1/An of one layer over the half-space is 1/sqrt(cos^2 theta + alpha^2
// sin^2 theta), theta = omg thickl(1)/vel(1): its peaks, 1/alpha, lie at the odd multiples of
// vel(1)/(4 thickl(1)). 4 m of Vs 240 put the first at 15 Hz, on the frequency grid (element
// 192), and the next, 45 Hz, beyond the last frequency: so the fundamental is the peak too.
TEST(Peaks, OneLayerPeakAtTheQuarterWavelengthFrequency) {
  testing_util::ScopedTempDir dir;
  plot_test::run_one_layer(dir.path(), {4.0, 1.8 * 240.0 * 240.0, 0.0});
  std::istringstream in(testing_util::read_file(dir.path() / "Ampo-yx.frd"));
  std::vector<double> frequency;
  std::vector<double> amplification;
  for (const layered::ResponseRow& row : layered::read_response_file(in).rows) {
    frequency.push_back(row.frequency);
    amplification.push_back(row.amplification);
  }
  const double alpha = 1.8 * 240.0 / (2.0 * 400.0);

  const auto fundamental = plot::first_peak(frequency, amplification);
  const auto highest = plot::highest_point(frequency, amplification);
  ASSERT_TRUE(fundamental);
  ASSERT_TRUE(highest);
  EXPECT_EQ(fundamental->index, 191u);
  EXPECT_EQ(fundamental->frequency, 240.0 / (4.0 * 4.0));
  EXPECT_NEAR(fundamental->value, 1.0 / alpha, 5e-7);  // the seven digits of the file
  EXPECT_EQ(highest->index, fundamental->index);
}

}  // namespace
