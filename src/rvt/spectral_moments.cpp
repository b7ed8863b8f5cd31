#include "rvt/spectral_moments.h"

#include <cmath>
#include <stdexcept>

#include "common/constants.h"

namespace rvt {

FrequencyGrid log_grid(double f_lo, double f_hi, double d_ln) {
  if (!(f_lo > 0) || !(f_hi > f_lo) || !(d_ln > 0)) throw std::invalid_argument("log_grid");
  const double span = std::log(f_hi / f_lo);
  std::size_t intervals = static_cast<std::size_t>(std::ceil(span / d_ln));
  if (intervals < 2) intervals = 2;
  if (intervals % 2 != 0) ++intervals;
  const double h = span / static_cast<double>(intervals);
  FrequencyGrid grid;
  grid.frequency.resize(intervals + 1);
  grid.weight.resize(intervals + 1);
  for (std::size_t i = 0; i <= intervals; ++i) {
    const double f = i == intervals ? f_hi : f_lo * std::exp(h * static_cast<double>(i));
    const double simpson = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    grid.frequency[i] = f;
    // ∫ g df = ∫ g·f d(ln f).
    grid.weight[i] = simpson * h / 3.0 * f;
  }
  return grid;
}

namespace {

template <typename Power>
Moments sum_moments(const FrequencyGrid& grid, Power power) {
  double s0 = 0, s1 = 0, s2 = 0, s4 = 0;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const double w = common::kTwoPi * grid.frequency[i];
    const double p = power(i) * grid.weight[i];
    s0 += p;
    s1 += p * w;
    s2 += p * w * w;
    s4 += p * w * w * w * w;
  }
  return {2.0 * s0, 2.0 * s1, 2.0 * s2, 2.0 * s4};
}

}  // namespace

Moments moments(const FrequencyGrid& grid, std::span<const double> power) {
  return sum_moments(grid, [&](std::size_t i) { return power[i]; });
}

Moments oscillator_moments(const FrequencyGrid& grid, std::span<const double> power, double fn,
                           double damping) {
  return sum_moments(grid, [&](std::size_t i) {
    return power[i] * oscillator_power(grid.frequency[i], fn, damping);
  });
}

}  // namespace rvt
