#include "record/processing.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"

namespace record {

double gal_per_unit(Unit unit) {
  switch (unit) {
    case Unit::kGal:
      return 1.0;
    case Unit::kG:
      return kGalPerG;
    case Unit::kMetrePerSecond2:
      return 100.0;
  }
  return 1.0;
}

std::string_view unit_name(Unit unit) {
  switch (unit) {
    case Unit::kGal:
      return "gal";
    case Unit::kG:
      return "g";
    case Unit::kMetrePerSecond2:
      return "m/s2";
  }
  return "gal";
}

std::optional<Unit> unit_from_name(std::string_view name) {
  if (name == "gal" || name == "cm/s2") return Unit::kGal;
  if (name == "g") return Unit::kG;
  if (name == "m/s2") return Unit::kMetrePerSecond2;
  return std::nullopt;
}

void convert_units(std::span<double> values, Unit from, Unit to) {
  if (from == to) return;
  const double factor = gal_per_unit(from) / gal_per_unit(to);
  for (double& v : values) v *= factor;
}

void remove_mean(std::span<double> values) {
  if (values.empty()) return;
  double sum = 0.0;
  for (const double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  for (double& v : values) v -= mean;
}

void remove_linear_trend(std::span<double> values) {
  const std::size_t n = values.size();
  if (n < 2) {
    remove_mean(values);
    return;
  }
  // Centred abscissae keep the normal equations well conditioned for long records.
  const double centre = static_cast<double>(n - 1) / 2.0;
  double sum = 0.0;
  for (const double v : values) sum += v;
  const double mean = sum / static_cast<double>(n);
  double sxy = 0.0;
  double sxx = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) - centre;
    sxy += x * (values[i] - mean);
    sxx += x * x;
  }
  const double slope = sxy / sxx;
  for (std::size_t i = 0; i < n; ++i) values[i] -= mean + slope * (static_cast<double>(i) - centre);
}

void cosine_taper(std::span<double> values, std::size_t count) {
  const std::size_t n = values.size();
  count = std::min(count, n / 2);
  for (std::size_t i = 0; i < count; ++i) {
    const double w =
        0.5 * (1.0 - std::cos(common::kPi * static_cast<double>(i) / static_cast<double>(count)));
    values[i] *= w;
    values[n - 1 - i] *= w;
  }
}

Peak find_peak(std::span<const double> values) {
  Peak peak;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::fabs(values[i]) > std::fabs(peak.value)) peak = {i, values[i]};
  return peak;
}

double arias_intensity(std::span<const double> values, double dt, Unit unit) {
  const double to_metres = gal_per_unit(unit) / 100.0;
  double sum = 0.0;
  for (const double v : values) sum += (v * to_metres) * (v * to_metres);
  return common::kPi / (2.0 * kGalPerG / 100.0) * sum * dt;
}

AriasWindow choose_arias_window(std::span<const double> values, std::size_t max_count) {
  const std::size_t n = values.size();
  AriasWindow window;
  window.count = std::min(n, max_count);
  std::vector<double> running(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) running[i] = sum += values[i] * values[i];
  if (n == 0 || sum == 0.0) return window;

  const auto reach = [&](double share) {
    return static_cast<std::size_t>(std::lower_bound(running.begin(), running.end(), share * sum) -
                                    running.begin());
  };
  window.index_5 = reach(0.05);
  window.index_95 = std::min(reach(0.95), n - 1);
  const std::size_t width = window.index_95 - window.index_5 + 1;
  const std::size_t count = window.count;
  if (count < n) {
    if (width <= count) {
      const std::size_t margin = (count - width) / 2;
      const std::size_t first = window.index_5 > margin ? window.index_5 - margin : 0;
      window.first = std::min(first, n - count);
    } else {
      // Sums of each block from the running sums; the largest wins, the earliest of equals.
      double best = -1.0;
      for (std::size_t first = 0; first + count <= n; ++first) {
        const double block = running[first + count - 1] - (first ? running[first - 1] : 0.0);
        if (block > best) {
          best = block;
          window.first = first;
        }
      }
    }
  }
  double kept = 0.0;
  for (std::size_t i = window.first; i < window.first + count; ++i) kept += values[i] * values[i];
  window.kept_fraction = kept / sum;
  return window;
}

}  // namespace record
