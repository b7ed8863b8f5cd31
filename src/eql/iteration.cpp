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

LayerProperties properties_at(const LayerCurve& curve, double gmax, double hh, double strain_pct,
                              CurveValue* value) {
  const CurveValue at = layer_curve_value(curve, strain_pct, hh);
  if (value != nullptr) *value = at;
  if (curve.model == CurveModel::kLinear) return {gmax, hh};
  return {gmax * at.g_ratio, at.damping_pct / 100.0};
}

IterationStep iteration_step(std::span<const LayerCurve> curves, std::span<const double> gmax,
                             std::span<const double> hh, std::span<const LayerProperties> used,
                             std::span<const double> peak_strain_pct, double ratio) {
  IterationStep step;
  step.layers.reserve(curves.size());
  for (std::size_t j = 0; j < curves.size(); ++j) {
    LayerStep layer;
    layer.strain_eff_pct = ratio * peak_strain_pct[j];
    CurveValue value;
    const LayerProperties given =
        properties_at(curves[j], gmax[j], hh[j], layer.strain_eff_pct, &value);
    layer.g_ratio = value.g_ratio;
    layer.damping_pct = value.damping_pct;
    layer.limited = value.limited;
    layer.gmod = given.gmod;
    layer.damping_ratio = given.damping_ratio;
    layer.gmod_used = used[j].gmod;
    layer.damping_used = used[j].damping_ratio;
    layer.residual = std::max(relative_change(used[j].gmod, layer.gmod),
                              relative_change(used[j].damping_ratio, layer.damping_ratio));
    layer.change = layer.residual;
    step.change = std::max(step.change, layer.change);
    step.residual = std::max(step.residual, layer.residual);
    step.layers.push_back(layer);
  }
  return step;
}

void set_change(IterationStep& step, std::span<const LayerProperties> next) {
  step.change = 0.0;
  for (std::size_t j = 0; j < step.layers.size(); ++j) {
    LayerStep& layer = step.layers[j];
    layer.change = std::max(relative_change(layer.gmod_used, next[j].gmod),
                            relative_change(layer.damping_used, next[j].damping_ratio));
    step.change = std::max(step.change, layer.change);
  }
}

}  // namespace eql
