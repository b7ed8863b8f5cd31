#include "plot/smoothing.h"

#include <cmath>
#include <limits>

#include "common/constants.h"

namespace plot {

std::vector<double> konno_ohmachi(std::span<const double> frequency,
                                  std::span<const double> amplitude, double b) {
  const std::size_t n = std::min(frequency.size(), amplitude.size());
  std::vector<double> log_f(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    if (frequency[i] > 0.0) log_f[i] = std::log10(frequency[i]);
  std::vector<double> smoothed(n, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t c = 0; c < n; ++c) {
    if (!(frequency[c] > 0.0)) continue;
    double sum = 0.0;
    double weights = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(frequency[i] > 0.0) || !std::isfinite(amplitude[i])) continue;
      const double x = b * (log_f[i] - log_f[c]);
      if (std::abs(x) >= common::kPi) continue;
      double w = 1.0;
      if (x != 0.0) {
        const double r = std::sin(x) / x;
        w = (r * r) * (r * r);
      }
      sum += w * amplitude[i];
      weights += w;
    }
    smoothed[c] = sum / weights;
  }
  return smoothed;
}

}  // namespace plot
