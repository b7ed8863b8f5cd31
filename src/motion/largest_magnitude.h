// The largest magnitude of a run of values, the scan the motions and the response spectra share.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

namespace motion {

/// max |v| over `values` (0 when empty), in four running maxima side by side: one would wait on
/// itself at every value.
inline double largest_magnitude(std::span<const double> values) {
  double peaks[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4)
    for (std::size_t lane = 0; lane < 4; ++lane)
      peaks[lane] = std::max(peaks[lane], std::abs(values[i + lane]));
  for (; i < values.size(); ++i) peaks[0] = std::max(peaks[0], std::abs(values[i]));
  return std::max({peaks[0], peaks[1], peaks[2], peaks[3]});
}

/// largest_magnitude, but NaN when a value is not finite: std::max passes over a NaN, and a
/// motion that is NaN throughout would otherwise show a peak of 0.
inline double finite_peak(std::span<const double> values) {
  // v − v is 0 for a finite v and NaN otherwise; four sums side by side, as above.
  double poison[4] = {0.0, 0.0, 0.0, 0.0};
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4)
    for (std::size_t lane = 0; lane < 4; ++lane)
      poison[lane] += values[i + lane] - values[i + lane];
  for (; i < values.size(); ++i) poison[0] += values[i] - values[i];
  const double peak = largest_magnitude(values);
  return poison[0] + poison[1] + poison[2] + poison[3] == 0.0 ? peak : std::nan("");
}

}  // namespace motion
