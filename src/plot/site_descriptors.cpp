#include "plot/site_descriptors.h"

#include <algorithm>

namespace plot {

SiteDescriptors site_descriptors(std::span<const common::Layer> layers) {
  constexpr double kDepth = 30.0;
  SiteDescriptors d;
  if (layers.empty()) return d;
  const std::size_t n = layers.size();
  double travel_time_30 = 0.0;
  double remaining = kDepth;
  double travel_time = 0.0;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double h = layers[j].thickness;
    const double v = layers[j].velocity;
    d.half_space_top += h;
    travel_time += h / v;
    const double part = std::min(h, remaining);
    travel_time_30 += part / v;
    remaining -= part;
  }
  d.site_period = 4.0 * travel_time;
  d.layers_reach_30m = remaining <= 0.0;
  if (remaining > 0.0) travel_time_30 += remaining / layers[n - 1].velocity;
  d.vs30 = kDepth / travel_time_30;
  return d;
}

}  // namespace plot
