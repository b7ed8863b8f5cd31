#include "eql/iteration.h"

#include <algorithm>
#include <cmath>

namespace eql {

namespace {

/// |new − old|/new, and no change where both are equal (zero damping included).
double relative_change(double old_value, double new_value) {
  const double difference = std::abs(new_value - old_value);
  return difference == 0.0 ? 0.0 : difference / std::abs(new_value);
}

}  // namespace

std::vector<LayerProperties> IterationStep::properties() const {
  std::vector<LayerProperties> out;
  out.reserve(layers.size());
  for (const LayerStep& layer : layers) out.push_back({layer.gmod, layer.damping_ratio});
  return out;
}

IterationStep iteration_step(std::span<const LayerCurve> curves, std::span<const double> gmax,
                             std::span<const double> hh, std::span<const LayerProperties> current,
                             std::span<const double> peak_strain_pct, double ratio) {
  IterationStep step;
  step.layers.reserve(curves.size());
  for (std::size_t j = 0; j < curves.size(); ++j) {
    LayerStep layer;
    layer.strain_eff_pct = ratio * peak_strain_pct[j];
    const CurveValue value = layer_curve_value(curves[j], layer.strain_eff_pct, hh[j]);
    layer.g_ratio = value.g_ratio;
    layer.damping_pct = value.damping_pct;
    layer.limited = value.limited;
    layer.gmod = curves[j].model == CurveModel::kLinear ? gmax[j] : gmax[j] * value.g_ratio;
    layer.damping_ratio =
        curves[j].model == CurveModel::kLinear ? hh[j] : value.damping_pct / 100.0;
    layer.change = std::max(relative_change(current[j].gmod, layer.gmod),
                            relative_change(current[j].damping_ratio, layer.damping_ratio));
    step.change = std::max(step.change, layer.change);
    step.layers.push_back(layer);
  }
  return step;
}

}  // namespace eql
