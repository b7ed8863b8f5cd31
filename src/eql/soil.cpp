#include "eql/soil.h"

#include "common/ground.h"

namespace eql {

double vertical_effective_stress(std::span<const double> thickness, std::span<const double> density,
                                 std::size_t layer, double gwl, double gamw, double grav) {
  return common::vertical_effective_stress(thickness, density, layer, gwl, gamw, grav);
}

double mean_effective_stress(double vertical_effective, double k0) {
  return vertical_effective * (1.0 + 2.0 * k0) / 3.0;
}

LayerProperties small_strain_properties(const LayerCurve& curve, double gmax, double hh) {
  switch (curve.model) {
    case CurveModel::kDarendeli:
    case CurveModel::kMenq:
      return {gmax, curve.darendeli.min_damping / 100.0};
    case CurveModel::kTable:
    case CurveModel::kPublished:
      return {gmax, curve.table.damping_pct.front() / 100.0};
    case CurveModel::kVardanegaBolton:
    case CurveModel::kModifiedHyperbolic:
      return {gmax, curve.hyperbolic.min_damping / 100.0};
    case CurveModel::kLinear:
      break;
  }
  return {gmax, hh};
}

CurveValue layer_curve_value(const LayerCurve& curve, double strain_pct, double hh) {
  switch (curve.model) {
    case CurveModel::kDarendeli:
    case CurveModel::kMenq:
      return darendeli_value(curve.darendeli, strain_pct);
    case CurveModel::kTable:
    case CurveModel::kPublished:
      return table_value(curve.table, strain_pct);
    case CurveModel::kVardanegaBolton:
    case CurveModel::kModifiedHyperbolic:
      return hyperbolic_value(curve.hyperbolic, strain_pct);
    case CurveModel::kLinear:
      break;
  }
  return {1.0, hh * 100.0, false};
}

}  // namespace eql
