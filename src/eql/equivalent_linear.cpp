#include "eql/equivalent_linear.h"

#include <cmath>
#include <string>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "eql/strain_analysis.h"
#include "motion/ground_motions.h"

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

namespace {

/// A strain that is not finite would turn into G/Gmax and damping of the curve's first point and
/// look converged: the iteration stops there, the ground blamed (2) when a layer lies beyond the
/// computation's range, the program (1) otherwise.
void require_finite(std::span<const double> peaks, std::span<const common::Layer> model,
                    double time_step, int iteration, std::span<const std::string> names) {
  for (std::size_t j = 0; j < peaks.size(); ++j) {
    if (std::isfinite(peaks[j])) continue;
    const std::string name = j < names.size() ? names[j] : "layer " + std::to_string(j + 1);
    const std::string what = "the peak strain at the middle of " + name + " in iteration " +
                             std::to_string(iteration) + " is not finite";
    // From the second iteration on, gmod and hh are the curves' values, not the input's.
    const std::string cause = motion::ground_beyond_range(model, time_step, iteration == 1);
    if (cause.empty())
      common::refuse(common::kExitInternal,
                     what + ", although the input looks usable: an internal error");
    common::refuse(common::kExitBadInput,
                   what + ": " + cause +
                       (iteration == 1 ? ""
                                       : " (its gmod is Gmax times the G/Gmax of its curve at "
                                         "the strain of the iteration before: check the "
                                         "curve's values)"));
  }
}

/// Dormieux's form G(√(1 − 4h²) + 2ih) has no real part above h = 0.5, which the curves' damping
/// (Masing's up to 2/π) can reach: refused with the layer and the iteration, never a strain
/// that is not finite.
void require_usable_damping(std::span<const common::Layer> ground, const motion::GroundModel& model,
                            int iteration, std::span<const std::string> names) {
  if (model.modulus != common::ComplexModulus::kDormieux) return;
  for (std::size_t j = 0; j < ground.size(); ++j) {
    if (ground[j].damping_ratio <= 0.5) continue;
    const std::string name = j < names.size()         ? names[j]
                             : j + 1 == ground.size() ? "the half-space"
                                                      : "layer " + std::to_string(j + 1);
    common::refuse(common::kExitBadInput,
                   "the damping of " + name + " in iteration " + std::to_string(iteration) + ", " +
                       common::csv_number(100.0 * ground[j].damping_ratio) +
                       " %, is above 50 %, which the dormieux complex modulus, G(sqrt(1 - 4h^2) "
                       "+ 2ih), cannot take");
  }
}

}  // namespace

IterationResult iterate(std::span<const double> input, const IterationSettings& settings,
                        std::span<const common::Layer> layers, std::span<const LayerCurve> curves,
                        const motion::GroundModel& model, std::span<const std::string> names) {
  IterationResult result;
  std::vector<double> gmax;
  std::vector<double> hh;
  for (std::size_t j = 0; j < curves.size(); ++j) {
    gmax.push_back(layers[j].modulus);
    hh.push_back(layers[j].damping_ratio);
  }
  for (std::size_t j = 0; j < curves.size(); ++j)
    result.properties.push_back(small_strain_properties(curves[j], gmax[j], hh[j]));
  StrainAnalysis analysis(input, settings.time_step, settings.acc_unit, model);
  for (int iteration = 1; iteration <= settings.maxit; ++iteration) {
    const std::vector<common::Layer> ground = with_properties(layers, result.properties);
    require_usable_damping(ground, model, iteration, names);
    std::vector<double> peak_pct = analysis.peak_strains(ground);
    require_finite(peak_pct, ground, settings.time_step, iteration, names);
    for (double& peak : peak_pct) peak *= 100.0;
    result.steps.push_back(
        iteration_step(curves, gmax, hh, result.properties, peak_pct, settings.ratio));
    result.properties = result.steps.back().properties();
    const std::vector<LayerStep>& strained = result.steps.back().layers;
    for (std::size_t j = 0; j < strained.size() && result.strain_limit_layer == 0; ++j)
      if (strained[j].strain_eff_pct > settings.strain_limit_pct)
        result.strain_limit_layer = static_cast<int>(j) + 1;
    if (result.strain_limit_layer != 0) break;
    if (100.0 * result.steps.back().change <= settings.tol) {
      result.converged = true;
      break;
    }
  }
  return result;
}

}  // namespace eql
