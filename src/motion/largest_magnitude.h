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

}  // namespace motion
