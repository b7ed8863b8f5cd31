#include "rvt/rvt_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "common/companion_files.h"
#include "common/constants.h"
#include "common/exit_status.h"
#include "common/folder_writer.h"
#include "motion/ground_transfer.h"

namespace rvt {

namespace fs = std::filesystem;
using motion::Complex;

GroundResponse ground_transfer(std::span<const common::Layer> layers,
                               const motion::GroundModel& model, const FrequencyGrid& grid,
                               std::span<const double> input_power, std::optional<double> acc_unit,
                               bool with_top) {
  const motion::GroundTransfer ground(layers, model);
  const std::size_t n = layers.size(), input = ground.input_layer();
  const bool relative = with_top && acc_unit.has_value();
  GroundResponse response;
  if (with_top) {
    response.surface.assign(grid.size(), 0.0);
    response.top.assign(n, Moments{});
  }
  if (relative) {
    response.relative_displacement.assign(n, Moments{});
    response.relative_velocity.assign(n, Moments{});
  }
  if (acc_unit) response.strain.assign(n - 1, Moments{});
  const auto add = [&](Moments& m, std::size_t g, double tf_power, double scale) {
    const double w = common::kTwoPi * grid.frequency[g];
    const double p = 2.0 * scale * tf_power * grid.weight[g];
    m.m0 += p;
    m.m1 += p * w;
    m.m2 += p * w * w;
    m.m4 += p * w * w * w * w;
  };
  // The input's displacement power |A|²·(acc_unit/ω²)² and velocity power |A|²·(acc_unit/ω)²,
  // once for every layer.
  std::vector<double> displacement_power, velocity_power;
  if (acc_unit)
    for (std::size_t g = 0; g < grid.size(); ++g) {
      const double w = common::kTwoPi * grid.frequency[g];
      const double d = *acc_unit / (w * w), v = *acc_unit / w;
      displacement_power.push_back(input_power[g] * d * d);
      velocity_power.push_back(input_power[g] * v * v);
    }
  const auto displacement = [&](std::size_t g) { return displacement_power[g]; };
  const auto velocity = [&](std::size_t g) { return velocity_power[g]; };
  const auto add_top = [&](std::size_t m, std::size_t g, Complex tf, Complex input_tf) {
    const double power = std::norm(tf);
    if (m == 0) response.surface[g] = power;
    add(response.top[m], g, power, input_power[g]);
    if (!relative) return;
    const double rel = std::norm(tf - input_tf);
    add(response.relative_displacement[m], g, rel, displacement(g));
    add(response.relative_velocity[m], g, rel, velocity(g));
  };
  if (grid.pieces.empty()) {
    std::vector<Complex> top(n), strain(n - 1);
    for (std::size_t g = 0; g < grid.size(); ++g) {
      ground.at(common::kTwoPi * grid.frequency[g], top, strain);
      if (with_top)
        for (std::size_t m = 0; m < n; ++m) add_top(m, g, top[m], top[input]);
      if (acc_unit)
        for (std::size_t m = 0; m + 1 < n; ++m)
          add(response.strain[m], g, std::norm(strain[m]), displacement(g));
    }
  }
  // Each piece of the grid is the bins first_bin.. of a uniform spectrum from zero, computed
  // alone; a point two pieces share counts once (its weight is both pieces').
  for (std::size_t k = 0; k < grid.pieces.size(); ++k) {
    const FrequencyGrid::Piece& piece = grid.pieces[k];
    const std::size_t bins = piece.count;
    const motion::TransferSpectra spectra =
        with_top ? ground.spectra(common::kTwoPi * piece.df, bins, piece.first_bin)
                 : ground.strain_spectra(common::kTwoPi * piece.df, bins, piece.first_bin);
    const std::vector<Complex> ones(bins, Complex(1.0, 0.0));
    std::vector<Complex> out(bins), input_top(bins);
    const std::size_t skip = k == 0 ? 0 : 1;
    if (with_top) spectra.top_times(input, ones, input_top);
    for (std::size_t m = 0; m < n && with_top; ++m) {
      spectra.top_times(m, ones, out);
      for (std::size_t i = skip; i < piece.count; ++i)
        add_top(m, piece.first + i, out[i], input_top[i]);
    }
    for (std::size_t m = 0; m + 1 < n && acc_unit; ++m) {
      spectra.strain_times(m, ones, out);
      for (std::size_t i = skip; i < piece.count; ++i) {
        const std::size_t g = piece.first + i;
        add(response.strain[m], g, std::norm(out[i]), displacement(g));
      }
    }
  }
  for (std::size_t m = 0; m + 1 < n; ++m)
    response.modulus_size.push_back(std::abs(ground.modulus(m)));
  return response;
}

RvtGround plain_ground(std::span<const common::Layer> layers) {
  RvtGround plain;
  plain.ground = common::split_ground(layers, std::nullopt);
  return plain;
}

double grid_step(std::span<const common::Layer> layers, std::span<const double> damping) {
  double step = 0.005;
  for (const double d : damping) step = std::min(step, d / 8.0);
  for (std::size_t m = 0; m + 1 < layers.size(); ++m)
    step = std::min(step, std::max(layers[m].damping_ratio, 0.002) / 4.0);
  return step;
}

RvtAnalysis analyse(const RvtGround& ground_in, std::optional<double> acc_unit,
                    const RvtInput& input, std::vector<double> periods,
                    std::vector<double> damping) {
  RvtAnalysis a;
  const std::vector<common::Layer>& layers = ground_in.ground.layers;
  a.layers = layers;
  a.layer_number = ground_in.ground.layer;
  a.sublayer = ground_in.ground.sublayer;
  a.model = ground_in.model;
  if (!a.model.input) a.model.input = common::InputLocation{layers.size() - 1};
  a.vertical_effective_stress = ground_in.vertical_effective_stress;
  a.acc_unit = acc_unit;
  a.input = input;
  a.periods = std::move(periods);
  a.damping = std::move(damping);
  a.grid = log_grid(input.f_lo, input.f_hi, grid_step(layers, a.damping));
  const std::size_t size = a.grid.size();
  std::vector<double> input_power(size), surface_power(size);
  a.fas_input.resize(size);
  a.transfer.resize(size);
  for (std::size_t g = 0; g < size; ++g) {
    const double fas = input.fas.at(a.grid.frequency[g]);
    a.fas_input[g] = fas;
    input_power[g] = fas * fas;
  }
  const GroundResponse ground = ground_transfer(layers, a.model, a.grid, input_power, acc_unit);
  for (std::size_t g = 0; g < size; ++g) {
    a.transfer[g] = std::sqrt(ground.surface[g]);
    surface_power[g] = input_power[g] * ground.surface[g];
  }
  for (const double zeta : a.damping)
    for (const double period : a.periods) {
      const double fn = 1.0 / period;
      a.psa_input.push_back(oscillator_peak(oscillator_moments(a.grid, input_power, fn, zeta),
                                            input.peak, period, zeta));
      a.psa_surface.push_back(oscillator_peak(oscillator_moments(a.grid, surface_power, fn, zeta),
                                              input.peak, period, zeta));
    }
  a.pga_input = peak(moments(a.grid, input_power), input.peak);
  for (const Moments& m : ground.top) a.peak_acceleration_top.push_back(peak(m, input.peak));
  for (const Moments& m : ground.relative_displacement)
    a.peak_relative_displacement_top.push_back(peak(m, input.peak));
  for (const Moments& m : ground.relative_velocity)
    a.peak_relative_velocity_top.push_back(peak(m, input.peak));
  for (std::size_t m = 0; m < ground.strain.size(); ++m) {
    const double strain = peak(ground.strain[m], input.peak);
    a.peak_strain_mid.push_back(strain);
    a.peak_stress_mid.push_back(strain * ground.modulus_size[m]);
  }
  // A value that is not finite is never written.
  const auto finite = [](std::span<const double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
  };
  if (!finite(a.psa_input) || !finite(a.psa_surface) || !finite(a.peak_acceleration_top) ||
      !finite(a.peak_strain_mid) || !finite(a.peak_stress_mid) || !finite(a.transfer) ||
      !finite(a.peak_relative_displacement_top) || !finite(a.peak_relative_velocity_top))
    common::refuse(common::kExitBadInput,
                   "a spectral value or peak of the ground is not finite: the ground lies beyond "
                   "the computation's range (split thick, damped layers into thinner ones)");
  return a;
}

std::string write_rvt_folder(const fs::path& dir, const RvtAnalysis& a) {
  const fs::path folder = dir / common::kRvtFolder;
  const std::string folder_name = (dir == "." ? fs::path(common::kRvtFolder) : folder).string();
  std::string said;
  const auto written = [&](const std::string& name, const std::string& what) {
    said += "vem-yx-rvt: " + (fs::path(folder_name) / name).string() + ": " + what + '\n';
  };
  common::FolderWriter files(folder, folder_name);

  common::CsvWriter fas(common::kFasHeader);
  for (std::size_t g = 0; g < a.grid.size(); ++g)
    fas.number(a.grid.frequency[g])
        .number(a.fas_input[g])
        .number(a.fas_input[g] * a.transfer[g])
        .number(a.transfer[g])
        .end_row();
  files.write(common::kFasFile, fas.str());
  written(common::kFasFile, "Fourier amplitudes in and out and the ground's transfer function at " +
                                std::to_string(a.grid.size()) + " frequencies");

  common::CsvWriter spectra(common::kMotionSpectraHeader);
  std::size_t next = 0;
  for (const double zeta : a.damping)
    for (const double period : a.periods) {
      spectra.number(period).number(zeta).number(a.psa_input[next]).number(a.psa_surface[next]);
      spectra.number(a.psa_surface[next] / a.psa_input[next]).end_row();
      ++next;
    }
  files.write(common::kMotionSpectraFile, spectra.str());
  written(common::kMotionSpectraFile, "response spectra at " + std::to_string(a.periods.size()) +
                                          " periods for " + std::to_string(a.damping.size()) +
                                          " damping ratio(s)");

  common::CsvWriter profile(common::kProfileHeader);
  double depth = 0;
  const std::size_t n = a.layers.size();
  for (std::size_t j = 0; j < n; ++j) {
    const bool soil = j + 1 < n;
    profile.integer(a.layer_number[j]).number(depth);
    if (soil)
      profile.number(depth + 0.5 * a.layers[j].thickness);
    else
      profile.empty();
    profile.number(a.peak_acceleration_top[j]);
    if (soil && a.acc_unit)
      profile.number(100.0 * a.peak_strain_mid[j]).number(a.peak_stress_mid[j]);
    else
      profile.empty().empty();
    profile.integer(a.sublayer[j]);
    if (a.acc_unit)
      profile.number(a.peak_relative_displacement_top[j]).number(a.peak_relative_velocity_top[j]);
    else
      profile.empty().empty();
    // τ/σ'v where the weights of the layers are known (the unit weights of /eqlin/).
    if (soil && a.acc_unit && j < a.vertical_effective_stress.size() &&
        a.vertical_effective_stress[j] > 0.0)
      profile.number(a.peak_stress_mid[j] / a.vertical_effective_stress[j]);
    else
      profile.empty();
    profile.end_row();
    if (soil) depth += a.layers[j].thickness;
  }
  files.write(common::kProfileFile, profile.str());
  written(common::kProfileFile, "peaks at the top and middle of " + std::to_string(n) + " layers" +
                                    (a.acc_unit ? "" : " (no strain or stress: no unit)"));

  const std::size_t count = a.periods.size();
  std::size_t max_surface = 0, max_ratio = 0;
  const auto ratio = [&](std::size_t i) { return a.psa_surface[i] / a.psa_input[i]; };
  for (std::size_t i = 0; i < count; ++i) {
    if (a.psa_surface[i] > a.psa_surface[max_surface]) max_surface = i;
    if (ratio(i) > ratio(max_ratio)) max_ratio = i;
  }
  common::CsvWriter summary(common::kSummaryHeader);
  const auto add = [&](const char* name, double value) {
    summary.text(name).number(value).end_row();
  };
  const double pga_surface = a.peak_acceleration_top.front();
  add("pga_input", a.pga_input);
  add("pga_surface", pga_surface);
  add("pga_ratio", pga_surface / a.pga_input);
  add("damping", a.damping.front());
  add("max_psa_surface", a.psa_surface[max_surface]);
  add("period_max_psa_surface", a.periods[max_surface]);
  add("max_psa_ratio", ratio(max_ratio));
  add("period_max_psa_ratio", a.periods[max_ratio]);
  if (a.acc_unit) add("acc_unit", *a.acc_unit);
  summary.text("complex_modulus").text(common::complex_modulus_name(a.model.modulus)).end_row();
  add("input_layer", static_cast<double>(a.layer_number[a.model.input->layer]));
  summary.text("input_type")
      .text(a.model.input->type == common::InputType::kWithin ? "within" : "outcrop")
      .end_row();
  add("duration", a.input.peak.duration);
  summary.text("peak_calculator").text(peak_calculator_name(a.input.peak.calculator)).end_row();
  add("n_frequencies", static_cast<double>(a.grid.size()));
  if (a.eql) {
    add("iterations", static_cast<double>(a.eql->steps.size()));
    add("converged", a.eql->converged ? 1.0 : 0.0);
  }
  files.write(common::kSummaryFile, summary.str());
  written(common::kSummaryFile, "peak accelerations and spectral peaks (" +
                                    std::string(peak_calculator_name(a.input.peak.calculator)) +
                                    ", " + a.input.description + ")");
  if (a.eql) {
    common::CsvWriter csv(common::kIterationsHeader);
    for (std::size_t i = 0; i < a.eql->steps.size(); ++i)
      for (std::size_t j = 0; j < a.eql->steps[i].layers.size(); ++j) {
        const eql::LayerStep& layer = a.eql->steps[i].layers[j];
        csv.integer(static_cast<long long>(i + 1)).integer(a.layer_number[j]);
        csv.number(layer.strain_eff_pct).number(layer.g_ratio).number(layer.damping_pct);
        csv.number(layer.gmod).number(100.0 * layer.change).integer(layer.limited ? 1 : 0);
        csv.integer(a.sublayer[j]).end_row();
      }
    files.write(common::kIterationsFile, csv.str());
    written(common::kIterationsFile, std::to_string(a.eql->steps.size()) +
                                         " iteration(s) by RVT, " +
                                         (a.eql->converged ? "converged" : "not converged"));
  }
  files.commit();
  return said;
}

}  // namespace rvt
