#include "suite/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace suite {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double mean(std::span<const double> values) {
  if (values.empty()) return kNaN;
  double sum = 0.0;
  for (const double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double median(std::span<const double> values) {
  if (values.empty()) return kNaN;
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  const std::size_t half = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[half];
  return (sorted[half - 1] + sorted[half]) / 2.0;
}

double ln_standard_deviation(std::span<const double> values) {
  if (values.size() < 2) return kNaN;
  std::vector<double> logs;
  logs.reserve(values.size());
  for (const double v : values) {
    if (!(v > 0.0)) return kNaN;
    logs.push_back(std::log(v));
  }
  const double m = mean(logs);
  double squares = 0.0;
  for (const double l : logs) squares += (l - m) * (l - m);
  return std::sqrt(squares / static_cast<double>(logs.size() - 1));
}

PeriodStatistics period_statistics(std::span<const double> ratios,
                                   std::span<const double> psa_input,
                                   std::span<const double> psa_surface) {
  return PeriodStatistics{mean(ratios),      median(ratios),      ln_standard_deviation(ratios),
                          median(psa_input), median(psa_surface), static_cast<int>(ratios.size())};
}

}  // namespace suite
