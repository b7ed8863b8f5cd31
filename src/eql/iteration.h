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
  /// Larger of |Δgmod|/gmod and |Δdamping|/damping (fraction) from the properties the analysis
  /// used to those the next analysis takes (new: the next analysis's); with substitution the
  /// properties this step gives, so the same as the residual.
  double change = 0.0;
  bool limited = false;       ///< the strain lay beyond the curve and was held at its end
  double gmod_used = 0.0;     ///< the properties the analysis used
  double damping_used = 0.0;  ///< hh the analysis used (fraction)
  /// Larger of |curve − used|/curve for modulus and damping (fraction): how far the
  /// properties the analysis used are from those its strain gives.
  double residual = 0.0;
};

struct IterationStep {
  std::vector<LayerStep> layers;
  double change = 0.0;    ///< the largest change over the layers (fraction)
  double residual = 0.0;  ///< the largest residual over the layers (fraction)
  /// A trial of the accelerated iteration that made the residual grow: the next analysis
  /// starts again from the best one before it.
  bool rejected = false;

  /// The properties the step gives, layer by layer.
  std::vector<LayerProperties> properties() const;
};

/// The properties a layer takes at the effective strain `strain_pct` (a linear layer keeps
/// `gmax` and `hh`), with the curve's value.
LayerProperties properties_at(const LayerCurve& curve, double gmax, double hh, double strain_pct,
                              CurveValue* value = nullptr);

/// New properties of the layers above the half-space from the peak strains at their middles
/// `peak_strain_pct` in the analysis with the properties `used`: effective strain
/// `ratio`·peak, then each layer's curve. `gmax` and `hh` are the layers' input values. The
/// residual and the change are taken against `used`: the change of a substitution step.
IterationStep iteration_step(std::span<const LayerCurve> curves, std::span<const double> gmax,
                             std::span<const double> hh, std::span<const LayerProperties> used,
                             std::span<const double> peak_strain_pct, double ratio);

/// Sets the change of `step` to that from the properties its analysis used to `next`, those
/// the next analysis takes.
void set_change(IterationStep& step, std::span<const LayerProperties> next);

}  // namespace eql
