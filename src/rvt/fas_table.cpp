#include "rvt/fas_table.h"

#include <algorithm>
#include <cmath>

namespace rvt {

double FasTable::at(double f) const {
  if (frequency.empty() || f < frequency.front() || f > frequency.back()) return 0.0;
  if (f == frequency.back()) return amplitude.back();
  const std::size_t i = static_cast<std::size_t>(
      std::upper_bound(frequency.begin(), frequency.end(), f) - frequency.begin());
  const double a = amplitude[i - 1], b = amplitude[i];
  if (a <= 0 || b <= 0) {
    const double t = (f - frequency[i - 1]) / (frequency[i] - frequency[i - 1]);
    return a + t * (b - a);
  }
  const double t = std::log(f / frequency[i - 1]) / std::log(frequency[i] / frequency[i - 1]);
  return std::exp((1 - t) * std::log(a) + t * std::log(b));
}

}  // namespace rvt
