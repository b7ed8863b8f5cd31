#include "eql/equivalent_linear.h"

#include <cmath>

#include "motion/ground_motions.h"
#include "spectral/fft.h"
#include "spectral/record_filter.h"

namespace eql {

std::vector<double> input_motion(const common::Settings& settings, std::vector<double> record) {
  const spectral::FilterSettings filter{settings.time_step, settings.bandwidth, settings.low_cut,
                                        settings.high_cut};
  const spectral::TransformPlan plan(record.size());
  if (settings.ifinp > 0) spectral::filter_record(record, filter, plan);
  spectral::filter_record(record, filter, plan);
  return record;
}

common::LayerModel with_properties(const common::LayerModel& layers, int n_layers,
                                   std::span<const LayerProperties> properties) {
  common::LayerModel model = layers;
  for (std::size_t j = 0; j < properties.size() && j + 1 < static_cast<std::size_t>(n_layers);
       ++j) {
    // As the run's reader derives it, so that the ground analysed here is the ground the
    // copied input describes.
    model.velocity[j] = std::sqrt(properties[j].gmod / layers.density[j]);
    model.damping_ratio[j] = properties[j].damping_ratio;
  }
  return model;
}

IterationResult iterate(std::span<const double> input, const IterationSettings& settings,
                        const common::LayerModel& layers, int n_layers,
                        std::span<const double> gmax, std::span<const LayerCurve> curves) {
  IterationResult result;
  const std::span<const double> hh(layers.damping_ratio.data(), curves.size());
  for (std::size_t j = 0; j < curves.size(); ++j)
    result.properties.push_back(small_strain_properties(curves[j], gmax[j], hh[j]));
  std::vector<double> modulus(gmax.begin(), gmax.end());
  for (int iteration = 1; iteration <= settings.maxit; ++iteration) {
    const common::LayerModel model = with_properties(layers, n_layers, result.properties);
    for (std::size_t j = 0; j < curves.size(); ++j) modulus[j] = result.properties[j].gmod;
    const motion::GroundMotions motions = motion::ground_motions(
        input, settings.time_step, model, n_layers, modulus, settings.acc_unit);
    std::vector<double> peak_pct(curves.size());
    for (std::size_t j = 0; j < curves.size(); ++j)
      peak_pct[j] = 100.0 * motions.peak_strain_mid[j];
    result.steps.push_back(
        iteration_step(curves, gmax, hh, result.properties, peak_pct, settings.ratio));
    result.properties = result.steps.back().properties();
    if (100.0 * result.steps.back().change <= settings.tol) {
      result.converged = true;
      break;
    }
  }
  return result;
}

}  // namespace eql
