// The Fourier amplitude spectrum whose RVT response spectrum matches a target: the estimate of
// Gasparini & Vanmarcke (1976), then corrections by the ratio of target to computed spectrum.
#pragma once

#include <vector>

#include "rvt/fas_table.h"
#include "rvt/peak_calculators.h"

namespace rvt {

/// The relative difference the inversion must reach at every period of the target.
inline constexpr double kTargetTolerance = 0.005;

struct Inversion {
  FasTable fas;               ///< at the target's frequencies 1/T, increasing; zero outside
  int iterations = 0;         ///< corrections made after the estimate
  double worst = 0.0;         ///< the largest |computed/target − 1| left
  double worst_period = 0.0;  ///< [s], where it is
  bool matched = false;       ///< worst ≤ kTargetTolerance
};

/// The RVT pseudo-accelerations of `fas` at `periods` for `damping`, on the grid `d_ln` of
/// ln f between the table's ends.
std::vector<double> rvt_psa(const FasTable& fas, const std::vector<double>& periods, double damping,
                            const PeakModel& model, double d_ln);

/// Inverts `psa` (> 0) at `periods` (> 0, distinct, any order) for `damping` and the peak
/// model (its duration the ground motion's).
Inversion invert_target(const std::vector<double>& periods, const std::vector<double>& psa,
                        double damping, const PeakModel& model);

}  // namespace rvt
