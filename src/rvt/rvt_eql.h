// The equivalent-linear iteration by random vibration theory: vem-yx-eql's curves and update
// step, with the peak strains of each analysis from RVT instead of the time domain.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "common/settings.h"
#include "eql/equivalent_linear.h"
#include "eql/soil.h"
#include "motion/ground_transfer.h"
#include "rvt/rvt_analysis.h"

namespace rvt {

struct RvtEqlSettings {
  double ratio = 0.65;  ///< effective strain over the RVT peak strain
  double tol = 1.0;     ///< [%]
  int maxit = 10;
  double acc_unit = 1.0;
};

/// Iterates from the small-strain properties of `curves` (one per soil layer of `layers`, the
/// computational layers; gmod of `layers` the Gmax) on the ground of `model`: each analysis's
/// RVT peak strains at mid-layer give the next properties, until a step changes none by more
/// than tol. The steps are those vem-yx-eql writes in iterations.csv. `names` names each layer
/// in refusals ("layer 2, sublayer 3"); else "layer k". A damping above 50 % under the dormieux
/// modulus is refused naming the layer and the iteration.
eql::IterationResult rvt_iterate(const RvtInput& input, std::span<const common::Layer> layers,
                                 std::span<const eql::LayerCurve> curves,
                                 const RvtEqlSettings& settings,
                                 const motion::GroundModel& model = {},
                                 std::span<const std::string> names = {});

/// The peak strains [fraction] at the middle of every soil layer of `layers` under `input`.
std::vector<double> rvt_peak_strains(const RvtInput& input, std::span<const common::Layer> layers,
                                     const motion::GroundModel& model, double acc_unit);

}  // namespace rvt
