#include "rvt/peak_calculators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "common/constants.h"

namespace rvt {

namespace {

// ∫ f over [0, z_max] by Gauss–Legendre rules of 8 points on 32 equal panels, the first split
// again geometrically (by 4, four times). The integrands are smooth and fall from 1 to 0 around
// z ≈ √(2·ln N) over a width of order 1/z; with few crossings and a narrow band they also rise
// steeply from z = 0, as exp(−c/z), which the graded panels follow. Against Simpson's rule on
// 2^18 intervals the largest relative error is 2.4e-12 for N from 1.33 to 1e7 and δ from 0.01
// to 1, with 288 evaluations of the integrand (Simpson's 1024 intervals: 7.6e-11).
template <typename F>
double quadrature_from_zero(double z_max, F f) {
  static constexpr double kNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                       0.9602898564975363};
  static constexpr double kWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                         0.1012285362903763};
  const auto panel = [&](double lo, double hi) {
    const double centre = 0.5 * (lo + hi);
    const double half = 0.5 * (hi - lo);
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
      sum += kWeights[k] * (f(centre - half * kNodes[k]) + f(centre + half * kNodes[k]));
    return sum * half;
  };
  constexpr int kPanels = 32;
  constexpr int kGradedPanels = 4;
  const double h = z_max / kPanels;
  double sum = 0.0;
  for (int p = 1; p < kPanels; ++p) sum += panel(h * p, h * (p + 1));
  double hi = h;
  for (int g = 0; g < kGradedPanels; ++g) {
    sum += panel(0.25 * hi, hi);
    hi *= 0.25;
  }
  return sum + panel(0.0, hi);
}

}  // namespace

std::string_view peak_calculator_name(PeakCalculator calculator) {
  switch (calculator) {
    case PeakCalculator::kV75:
      return "V75";
    case PeakCalculator::kCLH56:
      return "CLH56";
    case PeakCalculator::kBJ84:
      return "BJ84";
    case PeakCalculator::kLP99:
      return "LP99";
    case PeakCalculator::kBT15:
      return "BT15";
  }
  return "";
}

std::optional<PeakCalculator> peak_calculator_named(std::string_view name) {
  for (const PeakCalculator c :
       {PeakCalculator::kV75, PeakCalculator::kCLH56, PeakCalculator::kBJ84, PeakCalculator::kLP99,
        PeakCalculator::kBT15})
    if (peak_calculator_name(c) == name) return c;
  return std::nullopt;
}

double v75_peak_factor(const Moments& m, double duration) {
  const double crossings =
      std::max(kLeastZeroCrossings, duration / common::kPi * std::sqrt(m.m2 / m.m0));
  const double delta = std::sqrt(std::max(0.0, 1.0 - m.m1 * m.m1 / (m.m0 * m.m2)));
  const double a = std::sqrt(common::kPi / 2.0) * std::pow(delta, 1.2);
  // 1 − F(z) < 1e-15 beyond z² = 2·ln(N_z) + 70.
  const double z_max = std::sqrt(2.0 * std::log(crossings + 1.0) + 70.0);
  return quadrature_from_zero(z_max, [&](double z) {
    if (z == 0.0) return 1.0;
    const double e = std::exp(-0.5 * z * z);
    const double one_minus_e = -std::expm1(-0.5 * z * z);
    const double f = one_minus_e * std::exp(-crossings * e * (-std::expm1(-a * z)) / one_minus_e);
    return 1.0 - f;
  });
}

double clh56_peak_factor(const Moments& m, double duration) {
  const double extrema = std::max(kLeastExtrema, duration / common::kPi * std::sqrt(m.m4 / m.m2));
  const double xi = std::min(1.0, m.m2 / std::sqrt(m.m0 * m.m4));
  const double z_max = std::sqrt(std::log(extrema + 1.0) + 35.0);
  return std::sqrt(2.0) * quadrature_from_zero(z_max, [&](double z) {
           return -std::expm1(extrema * std::log1p(-xi * std::exp(-z * z)));
         });
}

double bj84_rms_duration(double duration, double period, double damping) {
  const double d0 = period / (common::kTwoPi * damping);
  const double g3 = std::pow(duration / period, 3.0);
  return duration + d0 * g3 / (g3 + 1.0 / 3.0);
}

double lp99_rms_duration(double duration, double period, double damping, const Moments& m) {
  const double d0 = period / (common::kTwoPi * damping);
  const double alpha = std::sqrt(common::kTwoPi * std::max(0.0, 1.0 - m.m1 * m.m1 / (m.m0 * m.m2)));
  const double g2 = std::pow(duration / period, 2.0);
  return duration + d0 * g2 / (g2 + alpha);
}

Bt15Table Bt15Table::parse(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  const auto numbers = [&](std::size_t index) {
    std::vector<double> values;
    std::string_view rest = lines[index];
    while (true) {
      const std::size_t first = rest.find_first_not_of(" \t");
      if (first == std::string_view::npos) break;
      rest.remove_prefix(first);
      const std::size_t last = std::min(rest.find_first_of(" \t"), rest.size());
      double value = 0;
      const auto [end, error] = std::from_chars(rest.data(), rest.data() + last, value);
      if (error != std::errc() || end != rest.data() + last || !std::isfinite(value))
        throw std::invalid_argument("line " + std::to_string(index + 1) + " holds no number");
      values.push_back(value);
      rest.remove_prefix(last);
    }
    return values;
  };
  if (lines.size() < 4) throw std::invalid_argument("line 1: too short for a table");
  const std::vector<double> counts = numbers(2);
  if (counts.size() != 2 || !(counts[0] >= 2 && counts[0] <= 100) ||
      !(counts[1] >= 2 && counts[1] <= 100))
    throw std::invalid_argument("line 3 does not give the numbers of magnitudes and distances");
  const auto nm = static_cast<std::size_t>(counts[0]), nr = static_cast<std::size_t>(counts[1]);
  Bt15Table table;
  std::vector<std::vector<double>> rows;
  for (std::size_t index = 4; index < lines.size(); ++index) {
    if (lines[index].find_first_not_of(" \t") == std::string_view::npos) continue;
    std::vector<double> row = numbers(index);
    if (row.size() < 9)
      throw std::invalid_argument("line " + std::to_string(index + 1) + " holds too few numbers");
    rows.push_back(std::move(row));
  }
  if (rows.size() != nm * nr)
    throw std::invalid_argument("the table holds " + std::to_string(rows.size()) +
                                " rows, not nm·nr = " + std::to_string(nm * nr));
  // Rows run through the magnitudes at each distance.
  for (std::size_t i = 0; i < nm; ++i) table.magnitudes_.push_back(rows[i][0]);
  for (std::size_t j = 0; j < nr; ++j) table.distances_.push_back(rows[j * nm][1]);
  table.coefficients_.resize(nm * nr);
  for (std::size_t j = 0; j < nr; ++j)
    for (std::size_t i = 0; i < nm; ++i) {
      const std::vector<double>& row = rows[j * nm + i];
      if (row[0] != table.magnitudes_[i] || row[1] != table.distances_[j] || !(row[1] > 0))
        throw std::invalid_argument("row " + std::to_string(j * nm + i + 1) +
                                    " breaks the grid of magnitudes and distances");
      table.coefficients_[i * nr + j].assign(row.begin() + 2, row.begin() + 9);
    }
  for (const auto* axis : {&table.magnitudes_, &table.distances_})
    if (!std::is_sorted(axis->begin(), axis->end()) ||
        std::adjacent_find(axis->begin(), axis->end()) != axis->end())
      throw std::invalid_argument("the magnitudes or distances do not increase");
  return table;
}

bool Bt15Table::covers(double magnitude, double distance) const {
  return magnitude >= least_magnitude() && magnitude <= largest_magnitude() &&
         distance >= least_distance() && distance <= largest_distance();
}

double Bt15Table::rms_duration_ratio(double magnitude, double distance, double period,
                                     double damping, double duration) const {
  if (!covers(magnitude, distance)) throw std::out_of_range("outside the BT15 table");
  const auto cell = [](const std::vector<double>& axis, double x) {
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(axis.begin(), axis.end(), x) - axis.begin());
    return std::min(std::max<std::size_t>(i, 1), axis.size() - 1) - 1;
  };
  const std::size_t i = cell(magnitudes_, magnitude), j = cell(distances_, distance);
  const double tm = (magnitude - magnitudes_[i]) / (magnitudes_[i + 1] - magnitudes_[i]);
  const double tr =
      std::log(distance / distances_[j]) / std::log(distances_[j + 1] / distances_[j]);
  const double eta = period / duration;
  const auto ln_ratio = [&](std::size_t a, std::size_t b) {
    const std::vector<double>& c = coefficients_[a * distances_.size() + b];
    const double e3 = std::pow(eta, c[2]);
    const double first = c[0] + c[1] * (1.0 - e3) / (1.0 + e3);
    const double second = 1.0 + c[3] / (common::kTwoPi * damping) *
                                    std::pow(eta / (1.0 + c[4] * std::pow(eta, c[5])), c[6]);
    return std::log(first * second);
  };
  return std::exp((1 - tm) * (1 - tr) * ln_ratio(i, j) + tm * (1 - tr) * ln_ratio(i + 1, j) +
                  (1 - tm) * tr * ln_ratio(i, j + 1) + tm * tr * ln_ratio(i + 1, j + 1));
}

namespace {

bool uses_v75(PeakCalculator calculator) {
  return calculator == PeakCalculator::kV75 || calculator == PeakCalculator::kBT15;
}

double peak_factor(const Moments& m, const PeakModel& model) {
  return uses_v75(model.calculator) ? v75_peak_factor(m, model.duration)
                                    : clh56_peak_factor(m, model.duration);
}

}  // namespace

double peak(const Moments& m, const PeakModel& model) {
  if (!(m.m0 > 0)) return 0.0;
  return peak_factor(m, model) * std::sqrt(m.m0 / model.duration);
}

double oscillator_peak(const Moments& m, const PeakModel& model, double period, double damping) {
  if (!(m.m0 > 0)) return 0.0;
  double rms_duration = model.duration;
  switch (model.calculator) {
    case PeakCalculator::kV75:
    case PeakCalculator::kCLH56:
      break;
    case PeakCalculator::kBJ84:
      rms_duration = bj84_rms_duration(model.duration, period, damping);
      break;
    case PeakCalculator::kLP99:
      rms_duration = lp99_rms_duration(model.duration, period, damping, m);
      break;
    case PeakCalculator::kBT15:
      rms_duration =
          model.duration * model.bt15->rms_duration_ratio(model.magnitude, model.distance, period,
                                                          damping, model.duration);
      break;
  }
  return peak_factor(m, model) * std::sqrt(m.m0 / rms_duration);
}

}  // namespace rvt
