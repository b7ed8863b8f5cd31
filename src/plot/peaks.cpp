/*
 * Scans a sampled curve for its highest sample or for its first inner maximum. Both functions use
 * the length the two spans share, and a comparison with NaN is false, so NaN never becomes a peak.
 */
#include "plot/peaks.h"

#include <cmath>

namespace plot {

std::optional<Peak> highest_point(std::span<const double> frequency,
                                  std::span<const double> value) {
  std::optional<Peak> best;
  for (std::size_t i = 0; i < value.size() && i < frequency.size(); ++i)
    if (std::isfinite(value[i]) && (!best || value[i] > best->value))
      best = Peak{i, frequency[i], value[i]};
  return best;
}

std::optional<Peak> first_peak(std::span<const double> frequency, std::span<const double> value) {
  const std::size_t n = std::min(frequency.size(), value.size());
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (!(value[i] > value[i - 1])) continue;  // false for NaN too
    std::size_t last = i;                      // the end of a flat top
    while (last + 1 < n && value[last + 1] == value[i]) ++last;
    if (last + 1 < n && value[last + 1] < value[i]) {
      // For 1, 3, 3, 3, 2 the top runs from i = 1 to last = 3, so the middle is 2; an even top
      // takes the lower of its two middle samples.
      const std::size_t middle = i + (last - i) / 2;
      return Peak{middle, frequency[middle], value[middle]};
    }
    i = last;
  }
  return std::nullopt;
}

}  // namespace plot
