// The soil of each layer: which curves it follows, and the stress those curves depend on.
#pragma once

#include <span>
#include <vector>

#include "eql/curve_models.h"
#include "eql/curves.h"

namespace eql {

/// The `model` numbers of the curve lines.
enum class CurveModel {
  kLinear = 1,
  kDarendeli = 2,
  kTable = 3,              ///< a table of /eqtab/
  kPublished = 4,          ///< a published table by name
  kMenq = 5,               ///< Menq's curves (Darendeli's form)
  kVardanegaBolton = 6,    ///< Vardanega and Bolton's backbone, Masing damping
  kModifiedHyperbolic = 7  ///< the MKZ backbone of the user's parameters, Masing damping
};

/// The curves of one layer, ready to be evaluated.
struct LayerCurve {
  CurveModel model = CurveModel::kLinear;
  DarendeliCurve darendeli;    ///< for kDarendeli and kMenq
  TableCurve table;            ///< for kTable and kPublished
  HyperbolicCurve hyperbolic;  ///< for kVardanegaBolton and kModifiedHyperbolic
};

/// The properties of a layer in the ground being analysed.
struct LayerProperties {
  double gmod = 0.0;           // gmod
  double damping_ratio = 0.0;  // hh, a fraction of critical damping
};

/// Vertical effective stress at the middle of layer `layer` (0 the surface layer), from the
/// unit weights `density`·`grav` of the layers above and of its upper half, less the pore
/// pressure `gamw`·(depth − `gwl`) below the water table. A table above the surface (`gwl` < 0)
/// adds the weight of the water over the ground.
double vertical_effective_stress(std::span<const double> thickness, std::span<const double> density,
                                 std::size_t layer, double gwl, double gamw, double grav);

/// Mean effective stress σ'v·(1 + 2·K0)/3.
double mean_effective_stress(double vertical_effective, double k0);

/// The properties a layer starts from: `gmax` and, for Darendeli's form and the hyperbolic
/// backbones, their minimum damping; for a table, the damping of its first point; for a linear
/// layer, `hh` as given.
LayerProperties small_strain_properties(const LayerCurve& curve, double gmax, double hh);

/// The curve's values at `strain_pct`; a linear layer keeps G/Gmax = 1 and `hh`.
CurveValue layer_curve_value(const LayerCurve& curve, double strain_pct, double hh);

}  // namespace eql
