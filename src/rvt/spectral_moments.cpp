/*
 * Builds frequency grids octave by octave with Simpson weights, then sums power over them into
 * moments. Both moment functions hand sum_moments a power looked up by grid index, so `power`
 * needs a value for every grid point.
 */
#include "rvt/spectral_moments.h"

#include <cmath>
#include <stdexcept>

#include "common/constants.h"

namespace rvt {

FrequencyGrid log_grid(double f_lo, double f_hi, double d_ln) {
  // The negated comparisons refuse NaN too.
  if (!(f_lo > 0) || !(f_hi > f_lo) || !(d_ln > 0) || !(d_ln <= 1))
    throw std::invalid_argument("log_grid");
  std::size_t m = static_cast<std::size_t>(std::ceil(1.0 / d_ln));
  // Simpson's rule needs an even step count: d_ln = 0.2 gives 5, raised to 6.
  if (m % 2 != 0) ++m;
  FrequencyGrid grid;
  for (double a = f_lo; a < f_hi;) {
    const double df = a / static_cast<double>(m);
    std::size_t n = m;
    if (2.0 * a > f_hi) {
      // From 2 Hz to 3 Hz with m = 4, df is 0.5 and n is 2. The factor just under 1 keeps rounding
      // from adding a step.
      n = static_cast<std::size_t>(std::ceil((f_hi - a) / df * (1 - 1e-12)));
      if (n < 2) n = 2;
      if (n % 2 != 0) ++n;
    }
    FrequencyGrid::Piece piece{df, m, grid.frequency.empty() ? 0 : grid.frequency.size() - 1,
                               n + 1};
    for (std::size_t i = 0; i <= n; ++i) {
      const double f = static_cast<double>(m + i) * df;
      const double simpson = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      if (i == 0 && !grid.frequency.empty()) {
        // The shared end point is stored once and carries both pieces' end weights.
        grid.weight.back() += simpson * df / 3.0;
        continue;
      }
      grid.frequency.push_back(f);
      grid.weight.push_back(simpson * df / 3.0);
    }
    grid.pieces.push_back(piece);
    a = static_cast<double>(m + n) * df;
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
  // Doubling accounts for the negative frequencies.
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
