// One step of the equivalent-linear iteration: strains of an analysis to new properties.
#pragma once

#include <span>
#include <vector>

#include "eql/soil.h"

namespace eql {

/// What one layer's step gives (the columns of iterations.csv).
struct LayerStep {
  double strain_eff_pct = 0.0;  ///< ratio·max|γ|, as computed (not held at the curve's end)
  double g_ratio = 1.0;
  double damping_pct = 0.0;
  double gmod = 0.0;           ///< gmax·G/Gmax
  double damping_ratio = 0.0;  ///< hh: damping_pct/100, or a linear layer's own hh exactly
  double change = 0.0;         ///< larger of |Δgmod|/gmod and |Δdamping|/damping (fraction)
  bool limited = false;        ///< the strain lay beyond the curve and was held at its end
};

struct IterationStep {
  std::vector<LayerStep> layers;
  double change = 0.0;  ///< the largest change over the layers (fraction)

  /// The properties the step gives, layer by layer.
  std::vector<LayerProperties> properties() const;
};

/// New properties of the layers above the half-space from the peak strains at their middles
/// `peak_strain_pct` in the analysis with the properties `current`: effective strain
/// `ratio`·peak, then each layer's curve. `gmax` and `hh` are the layers' input values.
IterationStep iteration_step(std::span<const LayerCurve> curves, std::span<const double> gmax,
                             std::span<const double> hh, std::span<const LayerProperties> current,
                             std::span<const double> peak_strain_pct, double ratio);

}  // namespace eql
