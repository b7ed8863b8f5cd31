// Numbers engineers look for first in a profile.
#pragma once

#include <span>

#include "common/settings.h"

namespace plot {

struct SiteDescriptors {
  double half_space_top = 0.0;  ///< depth of the half-space, the sum of the layers above it [m]
  /// 4·Σ(H/Vs) over the layers above the half-space [s]: the period of the quarter wave of the
  /// soil column (4·ΣH over its travel-time average velocity); 0 when there are none.
  double site_period = 0.0;
  /// 30 m over the travel time of a shear wave through the top 30 m [m/s]; where the layers
  /// end above 30 m the half-space fills the rest.
  double vs30 = 0.0;
  bool layers_reach_30m = false;  ///< the layers above the half-space are at least 30 m deep
};

/// From the ground `layers`, layer 1 first and the last the half-space.
SiteDescriptors site_descriptors(std::span<const common::Layer> layers);

}  // namespace plot
