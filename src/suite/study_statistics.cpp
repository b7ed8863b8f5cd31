#include "suite/study_statistics.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>

#include "common/companion_files.h"
#include "common/exit_status.h"
#include "common/ground.h"
#include "common/run_file_reader.h"
#include "common/stop.h"
#include "common/text_input.h"
#include "run/record_file.h"
#include "suite/companions.h"
#include "suite/statistics.h"

namespace suite {

namespace {

namespace fs = std::filesystem;

common::CsvTable table_of(const fs::path& path, std::string_view header) {
  try {
    return common::read_csv(path, header);
  } catch (const common::BadRunFile& bad) {
    unusable(bad.what());
  }
}

double number_of(const common::CsvTable& table, const common::CsvRow& row, std::size_t i) {
  try {
    return table.number(row, i);
  } catch (const common::BadRunFile& bad) {
    unusable(bad.what());
  }
}

/// Adds a row "x, median, ln std" of `values` (those that are NaN left out) to `csv`.
void add_statistics(common::CsvWriter& csv, const std::vector<double>& values) {
  std::vector<double> present;
  for (const double value : values)
    if (std::isfinite(value)) present.push_back(value);
  const double m = median(present);
  const double s = ln_standard_deviation(present);
  if (std::isfinite(m))
    csv.number(m);
  else
    csv.empty();
  if (std::isfinite(s))
    csv.number(s);
  else
    csv.empty();
}

/// One run's profile.csv as tops with their peak acceleration and layers with their peak strain.
void read_profile(const fs::path& path, std::vector<ProfilePoint>& pga,
                  std::vector<ProfilePoint>& strain) {
  const common::CsvTable table = table_of(path, common::kProfileHeader);
  const auto fields = static_cast<std::size_t>(
      std::count(common::kProfileHeader.begin(), common::kProfileHeader.end(), ',') + 1);
  for (const common::CsvRow& row : table.rows) {
    if (row.fields.size() != fields)
      unusable(table.name + ", line " + std::to_string(row.line) + ": not a row of " +
               std::to_string(fields) + " fields");
    const double top = number_of(table, row, 1);
    pga.push_back({top, number_of(table, row, 3)});
    strain.push_back({top, row.fields[4].empty() ? std::nan("") : number_of(table, row, 4)});
  }
  if (pga.empty()) unusable(table.name + ": no layers");
}

/// The Fourier amplitudes |X_k|, k = 0..n/2, of `values`.
std::vector<double> amplitudes(std::vector<double> values) {
  const auto n = static_cast<int>(values.size());
  std::vector<std::complex<double>> spectrum(values.size() / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(
      n, values.data(), reinterpret_cast<fftw_complex*>(spectrum.data()), FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  std::vector<double> result(spectrum.size());
  for (std::size_t k = 0; k < spectrum.size(); ++k) result[k] = std::abs(spectrum[k]);
  return result;
}

/// The N values of a motion file of vem-yx-motion/.
std::vector<double> read_motion(const fs::path& path, const std::string& frag, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  if (!in) unusable(path.string() + ": cannot be read");
  std::ostringstream ignored;
  std::vector<double> values;
  try {
    values = run::read_record(in, frag, static_cast<int>(2 * n), ignored);
  } catch (const common::Stop&) {
    unusable(path.string() + ": not a record of the frag \"" + frag + "\"");
  }
  if (values.size() != n)
    unusable(path.string() + ": holds another number of values than its summary's n_points");
  return values;
}

/// A quantity of vem-yx-motion/summary.csv.
double summary_value(const fs::path& summary, std::string_view quantity) {
  const common::CsvTable table = table_of(summary, common::kSummaryHeader);
  for (const common::CsvRow& row : table.rows)
    if (row.fields.size() == 2 && row.fields[0] == quantity) return number_of(table, row, 1);
  unusable(summary.string() + ": no " + std::string(quantity) + " row");
}

}  // namespace

double profile_grid_step(double thinnest, double deepest) {
  if (!(thinnest > 0.0) || !std::isfinite(thinnest)) return 1.0;
  const auto nice_below = [](double x) {
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (const double m : {5.0, 2.0, 1.0})
      if (m * power <= x * (1 + 1e-12)) return m * power;
    return power;
  };
  const auto nice_above = [](double x) {
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (const double m : {1.0, 2.0, 5.0, 10.0})
      if (m * power >= x * (1 - 1e-12)) return m * power;
    return 10.0 * power;
  };
  double step = nice_below(thinnest / 2.0);
  if (deepest > 0.0 && deepest / step > 10000.0) step = nice_above(deepest / 10000.0);
  return step;
}

double layer_value_at(std::span<const ProfilePoint> layers, double depth) {
  for (std::size_t j = 0; j + 1 < layers.size(); ++j)
    if (depth < layers[j + 1].top) return layers[j].value;
  return layers.back().value;
}

double top_value_at(std::span<const ProfilePoint> tops, double depth) {
  for (std::size_t j = 0; j + 1 < tops.size(); ++j) {
    const ProfilePoint& a = tops[j];
    const ProfilePoint& b = tops[j + 1];
    if (depth < b.top) {
      const double t = b.top > a.top ? (depth - a.top) / (b.top - a.top) : 0.0;
      return a.value + t * (b.value - a.value);
    }
  }
  return tops.back().value;
}

std::string profile_stats_csv(const fs::path& suite_dir, const std::vector<PlannedRun>& plan,
                              const std::vector<RunResult>& results,
                              const std::vector<RunKind>& kinds) {
  // The realizations' Vs by computational layer, from realizations.csv.
  const common::CsvTable grounds =
      table_of(suite_dir / common::kRealizationsFile, common::kRealizationsHeader);
  std::map<long long, std::vector<ProfilePoint>> vs;
  double thinnest = INFINITY;
  double deepest = 0.0;
  for (const common::CsvRow& row : grounds.rows) {
    if (row.fields.size() != 10)
      unusable(grounds.name + ", line " + std::to_string(row.line) + ": not a row of 10 fields");
    const auto k = static_cast<long long>(number_of(grounds, row, 0));
    const double top = number_of(grounds, row, 3);
    const double thickness = number_of(grounds, row, 4);
    vs[k].push_back({top, number_of(grounds, row, 5)});
    if (thickness > 0.0) thinnest = std::min(thinnest, thickness);
    deepest = std::max(deepest, top);
  }
  if (vs.empty()) unusable(grounds.name + ": no realizations");

  std::vector<std::vector<ProfilePoint>> pga;
  std::vector<std::vector<ProfilePoint>> strain;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (!results[i].used()) continue;
    pga.emplace_back();
    strain.emplace_back();
    read_profile(results_folder(suite_dir / plan[i].folder, kinds[i]) / common::kProfileFile,
                 pga.back(), strain.back());
  }

  const double step = profile_grid_step(thinnest, deepest);
  const auto points = static_cast<long long>(std::floor(deepest / step + 1e-9));
  common::CsvWriter csv(common::kProfileStatsHeader);
  std::vector<double> values;
  // Below 1 the step is 1/n for a whole n: p/n is the depth correctly rounded, and written as
  // briefly as it reads ("0.3", not 15 times 0.02).
  const double per_unit = step < 1.0 ? std::round(1.0 / step) : 0.0;
  for (long long p = 0; p <= points; ++p) {
    const double depth =
        per_unit > 0.0 ? static_cast<double>(p) / per_unit : static_cast<double>(p) * step;
    csv.number(depth);
    values.clear();
    for (const auto& [k, layers] : vs) values.push_back(layer_value_at(layers, depth));
    add_statistics(csv, values);
    values.clear();
    for (const auto& tops : pga) values.push_back(top_value_at(tops, depth));
    add_statistics(csv, values);
    values.clear();
    for (const auto& layers : strain) values.push_back(layer_value_at(layers, depth));
    add_statistics(csv, values);
    csv.end_row();
  }
  return csv.str();
}

std::vector<double> amplification_frequencies(double highest) {
  std::vector<double> frequencies;
  for (int j = 0;; ++j) {
    const double f = 0.1 * std::pow(10.0, j / 20.0);
    if (f > highest * (1 + 1e-12)) break;
    frequencies.push_back(f);
  }
  return frequencies;
}

std::string amplification_csv(const fs::path& suite_dir, const std::vector<PlannedRun>& plan,
                              const std::vector<RunResult>& results,
                              const std::vector<RunKind>& kinds) {
  struct RunRatio {
    double bin = 0.0;  // Hz between two bins
    std::vector<double> ratio;
  };
  std::vector<RunRatio> runs;
  double nyquist = INFINITY;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    // An RVT run's FAS is its input, not a record's: no noisy ratio to smooth by the median.
    if (!results[i].used() || kinds[i].rvt) continue;
    const fs::path folder = results_folder(suite_dir / plan[i].folder, kinds[i]);
    const fs::path summary = folder / common::kSummaryFile;
    const double n_points = summary_value(summary, "n_points");
    const double dt = summary_value(summary, "time_step");
    if (!(n_points >= 2 && n_points <= common::kCompanionRecordCapacity) || !(dt > 0))
      unusable(summary.string() + ": n_points or time_step out of range");
    const auto n = static_cast<std::size_t>(n_points);
    const std::vector<double> input =
        read_motion(folder / common::kInputMotionFile, plan[i].motion.frag, n);
    const std::vector<double> surface =
        read_motion(folder / common::kSurfaceMotionFile, plan[i].motion.frag, n);
    const std::vector<double> a_in = amplitudes(input);
    const std::vector<double> a_out = amplitudes(surface);
    RunRatio run;
    run.bin = 1.0 / (static_cast<double>(input.size()) * dt);
    // Where the input has next to no energy (beyond its filter) the ratio is noise over noise.
    const double floor = kLeastInputAmplitude * *std::max_element(a_in.begin(), a_in.end());
    for (std::size_t k = 0; k < a_in.size(); ++k)
      run.ratio.push_back(a_in[k] >= floor && a_in[k] > 0 ? a_out[k] / a_in[k] : std::nan(""));
    nyquist = std::min(nyquist, 0.5 / dt);
    runs.push_back(std::move(run));
  }
  common::CsvWriter csv(common::kAmplificationHeader);
  if (runs.empty()) return csv.str();
  std::vector<double> values;
  for (const double f : amplification_frequencies(nyquist)) {
    values.clear();
    for (const RunRatio& run : runs) {
      const double x = f / run.bin;
      const auto k = static_cast<std::size_t>(std::floor(x));
      if (k < 1 || k >= run.ratio.size()) continue;
      const double t = x - static_cast<double>(k);
      const double value = k + 1 < run.ratio.size()
                               ? run.ratio[k] + t * (run.ratio[k + 1] - run.ratio[k])
                               : run.ratio[k];
      if (std::isfinite(value)) values.push_back(value);
    }
    csv.number(f);
    add_statistics(csv, values);
    csv.end_row();
  }
  return csv.str();
}

}  // namespace suite
