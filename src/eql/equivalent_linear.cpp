#include "eql/equivalent_linear.h"

#include <cmath>

#include "eql/strain_analysis.h"

namespace eql {

std::vector<common::Layer> with_properties(std::span<const common::Layer> layers,
                                           std::span<const LayerProperties> properties) {
  std::vector<common::Layer> model(layers.begin(), layers.end());
  for (std::size_t j = 0; j < properties.size() && j + 1 < layers.size(); ++j) {
    // As the run's reader derives it, so that the ground analysed here is the ground the
    // copied input describes.
    model[j].modulus = properties[j].gmod;
    model[j].velocity = std::sqrt(properties[j].gmod / layers[j].density);
    model[j].damping_ratio = properties[j].damping_ratio;
  }
  return model;
}

IterationResult iterate(std::span<const double> input, const IterationSettings& settings,
                        std::span<const common::Layer> layers, std::span<const LayerCurve> curves) {
  IterationResult result;
  std::vector<double> gmax;
  std::vector<double> hh;
  for (std::size_t j = 0; j < curves.size(); ++j) {
    gmax.push_back(layers[j].modulus);
    hh.push_back(layers[j].damping_ratio);
  }
  for (std::size_t j = 0; j < curves.size(); ++j)
    result.properties.push_back(small_strain_properties(curves[j], gmax[j], hh[j]));
  StrainAnalysis analysis(input, settings.time_step, settings.acc_unit);
  for (int iteration = 1; iteration <= settings.maxit; ++iteration) {
    const std::vector<common::Layer> model = with_properties(layers, result.properties);
    std::vector<double> peak_pct = analysis.peak_strains(model);
    for (double& peak : peak_pct) peak *= 100.0;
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
