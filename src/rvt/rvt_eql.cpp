/*
 * Finds the strain-compatible properties of a soil column by repeated linear analyses whose peak
 * strains come from random vibration theory. Each pass puts the current properties into the
 * layers, gets a peak strain per soil layer from the spectral moments, and lets
 * eql::iteration_step turn those strains into the next properties. Strains are fractions in
 * rvt_peak_strains and percent from there on. The half-space is the last layer and has no curve,
 * so curves and strains are one shorter than the layers.
 */
#include "rvt/rvt_eql.h"

#include <cmath>
#include <string>

#include "common/companion_files.h"
#include "common/constants.h"
#include "common/exit_status.h"
#include "eql/iteration.h"

namespace rvt {

namespace {

std::string layer_name(std::span<const std::string> names, std::size_t j) {
  return j < names.size() ? names[j] : "layer " + std::to_string(j + 1);
}

}  // namespace

std::vector<double> rvt_peak_strains(const RvtInput& input, std::span<const common::Layer> layers,
                                     const motion::GroundModel& model, double acc_unit) {
  // No response spectrum is wanted here, so the empty list leaves the soil's damping and the fixed
  // upper bound to set the grid step.
  const std::vector<double> no_oscillator;
  const FrequencyGrid grid = log_grid(input.f_lo, input.f_hi, grid_step(layers, no_oscillator));
  std::vector<double> input_power(grid.size());
  for (std::size_t g = 0; g < grid.size(); ++g)
    input_power[g] = std::pow(input.fas.at(grid.frequency[g]), 2);
  // Without the top motions just the strain moments are accumulated; those need acc_unit.
  const GroundResponse ground = ground_transfer(layers, model, grid, input_power, acc_unit, false);
  std::vector<double> strains;
  for (const Moments& m : ground.strain) strains.push_back(peak(m, input.peak));
  return strains;
}

eql::IterationResult rvt_iterate(const RvtInput& input, std::span<const common::Layer> layers,
                                 std::span<const eql::LayerCurve> curves,
                                 const RvtEqlSettings& settings, const motion::GroundModel& model,
                                 std::span<const std::string> names) {
  eql::IterationResult result;
  // Gmax and the initial damping are kept from the layers as given, because every step starts from
  // them and not from the reduced values.
  std::vector<double> gmax, hh;
  for (std::size_t j = 0; j < curves.size(); ++j) {
    gmax.push_back(layers[j].modulus);
    hh.push_back(layers[j].damping_ratio);
  }
  for (std::size_t j = 0; j < curves.size(); ++j)
    result.properties.push_back(eql::small_strain_properties(curves[j], gmax[j], hh[j]));
  for (int iteration = 1; iteration <= settings.maxit; ++iteration) {
    const std::vector<common::Layer> ground = eql::with_properties(layers, result.properties);
    // G(sqrt(1 - 4h^2) + 2ih) has no real part beyond h = 0.5: refused, never a strain that is
    // not finite.
    if (model.modulus == common::ComplexModulus::kDormieux)
      for (std::size_t j = 0; j + 1 < ground.size(); ++j)
        if (!(ground[j].damping_ratio <= 0.5))
          common::refuse(common::kExitBadInput,
                         "the damping of " + layer_name(names, j) + " in iteration " +
                             std::to_string(iteration) + ", " +
                             common::csv_number(100.0 * ground[j].damping_ratio) +
                             " %, is above 50 %, which the dormieux complex modulus, G(sqrt(1 - "
                             "4h^2) + 2ih), cannot take");
    std::vector<double> peak_pct = rvt_peak_strains(input, ground, model, settings.acc_unit);
    for (std::size_t j = 0; j < peak_pct.size(); ++j) {
      if (!std::isfinite(peak_pct[j]))
        common::refuse(common::kExitBadInput,
                       "the RVT peak strain at the middle of " + layer_name(names, j) +
                           " in iteration " + std::to_string(iteration) +
                           " is not finite: check the layer's curve and properties");
      peak_pct[j] *= 100.0;
    }
    result.steps.push_back(
        eql::iteration_step(curves, gmax, hh, result.properties, peak_pct, settings.ratio));
    // Taken over before the test, so the result holds the newest properties even when the loop
    // ends unconverged.
    result.properties = result.steps.back().properties();
    // The change is a fraction and tol a percentage: 0.008 counts as 0.8 and meets a tol of 1.
    if (100.0 * result.steps.back().change <= settings.tol) {
      result.converged = true;
      break;
    }
  }
  return result;
}

}  // namespace rvt
