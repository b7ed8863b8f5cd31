#include "eql/frequency_dependent.h"

#include <algorithm>
#include <cmath>

#include "common/exit_status.h"
#include "eql/iteration.h"
#include "eql/strain_analysis.h"

namespace eql {

PropertyGrid property_grid(std::size_t n, double time_step) {
  const std::size_t most = std::max<std::size_t>(1, std::min(n / 2, kMostPropertyFrequencies));
  return {0.5 / time_step / static_cast<double>(most), most + 1};
}

double mean_frequency(std::span<const double> amplitude, double df) {
  double moment = 0.0, area = 0.0;
  for (std::size_t j = 0; j + 1 < amplitude.size(); ++j) {
    const double f = static_cast<double>(j) * df, g = static_cast<double>(j + 1) * df;
    moment += 0.5 * df * (f * amplitude[j] + g * amplitude[j + 1]);
    area += 0.5 * df * (amplitude[j] + amplitude[j + 1]);
  }
  return area > 0.0 ? moment / area : 0.0;
}

std::vector<double> ka02_strains(std::span<const double> amplitude, double df, double effective,
                                 const PropertyGrid& grid, Ka02Fit* fit) {
  Ka02Fit made;
  made.mean_frequency = mean_frequency(amplitude, df);
  const double mean = made.mean_frequency;
  if (mean > 0.0) {
    // Ā: the mean amplitude below f̄, over the bins up to it.
    double area = 0.0;
    for (std::size_t j = 0; j + 1 < amplitude.size() && static_cast<double>(j + 1) * df <= mean;
         ++j)
      area += 0.5 * df * (amplitude[j] + amplitude[j + 1]);
    made.mean_strain = area / mean;
    // ln(A/Ā) ≈ −a·x − b·ln x: the normal equations of the two columns −x and −ln x.
    double xx = 0.0, xl = 0.0, ll = 0.0, xy = 0.0, ly = 0.0;
    std::size_t count = 0;
    for (std::size_t j = 1; j < amplitude.size(); ++j) {
      const double x = static_cast<double>(j) * df / mean;
      if (!(x > 1.0) || !(amplitude[j] > 0.0) || !(made.mean_strain > 0.0)) continue;
      const double l = std::log(x), y = std::log(amplitude[j] / made.mean_strain);
      xx += x * x;
      xl += x * l;
      ll += l * l;
      xy += x * y;
      ly += l * y;
      ++count;
    }
    const double det = xx * ll - xl * xl;
    if (count >= 2 && det > 1e-12 * xx * ll && std::isfinite(det)) {
      made.a = (-xy * ll + ly * xl) / det;
      made.b = (-ly * xx + xy * xl) / det;
    }
  }
  std::vector<double> strains(grid.points, effective);
  for (std::size_t i = 1; i < grid.points; ++i) {
    const double f = static_cast<double>(i) * grid.step_hz;
    if (!(mean > 0.0) || f <= mean) continue;
    const double x = f / mean;
    strains[i] = effective * std::min(1.0, std::exp(-made.a * x - made.b * std::log(x)));
  }
  if (grid.points >= 2) strains[0] = strains[1];
  if (fit != nullptr) *fit = made;
  return strains;
}

std::vector<double> fdel_strains(std::span<const double> amplitude, double df, double effective,
                                 const PropertyGrid& grid) {
  std::vector<double> sum(grid.points, 0.0);
  std::vector<std::size_t> count(grid.points, 0);
  for (std::size_t j = 0; j < amplitude.size(); ++j) {
    const double at = static_cast<double>(j) * df / grid.step_hz + 0.5;
    const std::size_t i = std::min(static_cast<std::size_t>(at), grid.points - 1);
    sum[i] += amplitude[j];
    ++count[i];
  }
  std::vector<double> smoothed(grid.points, 0.0);
  for (std::size_t i = 0; i < grid.points; ++i)
    if (count[i] > 0) smoothed[i] = sum[i] / static_cast<double>(count[i]);
  std::size_t peak = std::min<std::size_t>(1, grid.points - 1);
  for (std::size_t i = peak; i < grid.points; ++i)
    if (smoothed[i] > smoothed[peak]) peak = i;
  std::vector<double> strains(grid.points, effective);
  if (smoothed[peak] > 0.0)
    for (std::size_t i = peak + 1; i < grid.points; ++i)
      strains[i] = effective * (smoothed[i] / smoothed[peak]);
  if (grid.points >= 2) strains[0] = strains[1];
  return strains;
}

namespace {

double relative_change(double old_value, double new_value) {
  const double difference = std::abs(new_value - old_value);
  return difference == 0.0 ? 0.0 : difference / std::abs(new_value);
}

double on_grid(const std::vector<double>& values, double step_hz, double frequency_hz) {
  motion::FrequencyProperties one;
  one.step_hz = step_hz;
  one.gmod.push_back(values);
  return one.gmod_at(0, frequency_hz);
}

}  // namespace

FrequencyDependentResult iterate_frequency_dependent(EqlMode mode, std::span<const double> input,
                                                     const IterationSettings& settings,
                                                     std::span<const common::Layer> layers,
                                                     std::span<const LayerCurve> curves,
                                                     const motion::GroundModel& model,
                                                     std::span<const std::string> names) {
  FrequencyDependentResult result;
  IterationResult& iteration_result = result.iteration;
  const PropertyGrid grid = property_grid(input.size(), settings.time_step);
  const std::size_t n_soil = curves.size();
  std::vector<double> gmax, hh;
  for (std::size_t j = 0; j < n_soil; ++j) {
    gmax.push_back(layers[j].modulus);
    hh.push_back(layers[j].damping_ratio);
  }
  motion::FrequencyProperties used;
  used.step_hz = grid.step_hz;
  for (std::size_t j = 0; j < n_soil; ++j) {
    const LayerProperties start = small_strain_properties(curves[j], gmax[j], hh[j]);
    used.gmod.emplace_back(grid.points, start.gmod);
    used.damping.emplace_back(grid.points, start.damping_ratio);
  }
  StrainAnalysis analysis(input, settings.time_step, settings.acc_unit, model);
  for (int iteration = 1; iteration <= settings.maxit; ++iteration) {
    // Dormieux's form is refused at the largest damping any frequency takes.
    std::vector<common::Layer> most_damped(layers.begin(), layers.end());
    for (std::size_t j = 0; j < n_soil; ++j)
      most_damped[j].damping_ratio =
          *std::max_element(used.damping[j].begin(), used.damping[j].end());
    require_usable_damping(most_damped, model, iteration, names);
    const motion::VaryingGround ground(layers, used, model);
    // Each layer's strains per frequency as its spectrum comes: one row of amplitudes at a time.
    std::vector<std::vector<double>> strains_of(n_soil);
    std::vector<double> mean_of(n_soil);
    const std::vector<double> peaks = analysis.peak_strains(
        ground, [&](std::size_t m, std::span<const double> amplitude, double peak, double df) {
          const double effective = settings.ratio * (100.0 * peak);
          strains_of[m] = mode == EqlMode::kKa02 ? ka02_strains(amplitude, df, effective, grid)
                                                 : fdel_strains(amplitude, df, effective, grid);
          mean_of[m] = mean_frequency(amplitude, df);
        });
    require_finite(peaks, ground.low_layers(), settings.time_step, iteration, names);

    motion::FrequencyProperties next;
    next.step_hz = grid.step_hz;
    result.strain_pct.clear();
    IterationStep step;
    for (std::size_t j = 0; j < n_soil; ++j) {
      std::vector<double> strains = std::move(strains_of[j]);
      for (const double strain : strains)
        if (!std::isfinite(strain))
          common::refuse(common::kExitInternal,
                         "the strain per frequency at the middle of " +
                             (j < names.size() ? names[j] : "layer " + std::to_string(j + 1)) +
                             " in iteration " + std::to_string(iteration) +
                             " is not finite, although its peak strain is: an internal error");
      std::vector<double>& gmod = next.gmod.emplace_back(grid.points);
      std::vector<double>& damping = next.damping.emplace_back(grid.points);
      for (std::size_t i = 0; i < grid.points; ++i) {
        const LayerProperties at = properties_at(curves[j], gmax[j], hh[j], strains[i]);
        gmod[i] = at.gmod;
        damping[i] = at.damping_ratio;
      }
      // The row of iterations.csv: everything at the strain spectrum's mean frequency.
      const double mean = mean_of[j];
      LayerStep layer;
      layer.strain_eff_pct = on_grid(strains, grid.step_hz, mean);
      layer.gmod = on_grid(gmod, grid.step_hz, mean);
      layer.damping_ratio = on_grid(damping, grid.step_hz, mean);
      layer.g_ratio = layer.gmod / gmax[j];
      layer.damping_pct = 100.0 * layer.damping_ratio;
      layer.limited = layer_curve_value(curves[j], layer.strain_eff_pct, hh[j]).limited;
      layer.gmod_used = used.gmod_at(j, mean);
      layer.damping_used = used.damping_at(j, mean);
      layer.residual = std::max(relative_change(layer.gmod_used, layer.gmod),
                                relative_change(layer.damping_used, layer.damping_ratio));
      layer.change = layer.residual;
      step.change = std::max(step.change, layer.change);
      step.residual = std::max(step.residual, layer.residual);
      step.layers.push_back(layer);
      result.strain_pct.push_back(std::move(strains));
    }
    iteration_result.steps.push_back(std::move(step));
    const IterationStep& last = iteration_result.steps.back();
    result.properties = next;
    for (std::size_t j = 0; j < last.layers.size() && iteration_result.strain_limit_layer == 0; ++j)
      if (last.layers[j].strain_eff_pct > settings.strain_limit_pct)
        iteration_result.strain_limit_layer = static_cast<int>(j) + 1;
    if (iteration_result.strain_limit_layer != 0) break;
    used = std::move(next);
    if (100.0 * last.change <= settings.tol && 100.0 * last.residual <= settings.tol) {
      iteration_result.converged = true;
      break;
    }
  }
  iteration_result.properties = iteration_result.steps.back().properties();
  return result;
}

}  // namespace eql
