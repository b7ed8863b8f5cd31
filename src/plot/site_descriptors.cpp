#include "plot/site_descriptors.h"

#include <algorithm>

namespace plot {

SiteDescriptors site_descriptors(const common::LayerModel& layers, int n_layers) {
  constexpr double kDepth = 30.0;
  SiteDescriptors d;
  if (n_layers < 1) return d;
  const auto n = static_cast<std::size_t>(n_layers);
  double travel_time_30 = 0.0;
  double remaining = kDepth;
  double travel_time = 0.0;
  for (std::size_t j = 0; j + 1 < n; ++j) {
    const double h = layers.thickness[j];
    const double v = layers.velocity[j];
    d.half_space_top += h;
    travel_time += h / v;
    const double part = std::min(h, remaining);
    travel_time_30 += part / v;
    remaining -= part;
  }
  d.site_period = 4.0 * travel_time;
  d.layers_reach_30m = remaining <= 0.0;
  if (remaining > 0.0) travel_time_30 += remaining / layers.velocity[n - 1];
  d.vs30 = kDepth / travel_time_30;
  return d;
}

}  // namespace plot
