#include "eql/curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/constants.h"

namespace eql {

namespace {

// Darendeli (2001), the coefficients φ1..φ12 of his curves for all soils.
constexpr double kPhi1 = 0.0352;
constexpr double kPhi2 = 0.0010;
constexpr double kPhi3 = 0.3246;
constexpr double kPhi4 = 0.3483;
constexpr double kPhi5 = 0.9190;
constexpr double kPhi6 = 0.8005;
constexpr double kPhi7 = 0.0129;
constexpr double kPhi8 = -0.1069;
constexpr double kPhi9 = -0.2889;
constexpr double kPhi10 = 0.2919;
constexpr double kPhi11 = 0.6329;
constexpr double kPhi12 = -0.0057;

/// (x − ln(1 + x))·(1 + x)/x² − 1/2 times 4: the bracket of the Masing damping of the
/// hyperbolic backbone at x = γ/γr. Below x = 0.05 its series, since the difference
/// x − ln(1 + x) loses every digit as x goes to zero.
double masing_bracket(double x) {
  if (x < 0.05) {
    // 4·Σ (−1)^(n+1)·x^n/((n+1)(n+2)), n = 1, 2, ...: 14 terms reach 1e-19 at x = 0.05.
    double sum = 0.0;
    double power = 1.0;
    double sign = 1.0;
    for (int n = 1; n <= 14; ++n) {
      power *= x;
      sum += sign * power / static_cast<double>((n + 1) * (n + 2));
      sign = -sign;
    }
    return 4.0 * sum;
  }
  return 4.0 * ((x - std::log1p(x)) * (1.0 + x) / (x * x)) - 2.0;
}

double darendeli_damping_formula_at_log(const DarendeliCurve& curve, double log_strain) {
  return darendeli_damping_formula(curve, std::pow(10.0, log_strain));
}

}  // namespace

// Far below γr the formula rises (Masing ~ γ, G/Gmax ~ 1) and it has one peak at most: a scan
// of 50 points a decade from there finds it, a golden-section search between the neighbours of
// the best point refines it.
double darendeli_damping_peak(const DarendeliCurve& curve) {
  constexpr double kPerDecade = 50.0;
  const double low = std::log10(curve.reference_strain) - 4.0;
  const double high = std::log10(kDarendeliStrainLimit);
  const int n = static_cast<int>(std::ceil((high - low) * kPerDecade));
  const auto log_strain = [&](int i) { return i == n ? high : low + i / kPerDecade; };
  double best = -std::numeric_limits<double>::infinity();
  int best_i = 0;
  for (int i = 0; i <= n; ++i) {
    const double value = darendeli_damping_formula_at_log(curve, log_strain(i));
    if (value > best) {
      best = value;
      best_i = i;
    }
  }
  if (best_i == n) return std::numeric_limits<double>::infinity();
  double a = log_strain(std::max(best_i - 1, 0));
  double b = log_strain(best_i + 1);
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double c = b - ratio * (b - a);
  double d = a + ratio * (b - a);
  double fc = darendeli_damping_formula_at_log(curve, c);
  double fd = darendeli_damping_formula_at_log(curve, d);
  for (int step = 0; step < 60; ++step) {
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - ratio * (b - a);
      fc = darendeli_damping_formula_at_log(curve, c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + ratio * (b - a);
      fd = darendeli_damping_formula_at_log(curve, d);
    }
  }
  return std::pow(10.0, fc >= fd ? c : d);
}

DarendeliCurve darendeli_curve(const DarendeliSoil& soil, double mean_stress_atm) {
  DarendeliCurve curve;
  const double pi = soil.plasticity_index;
  curve.reference_strain =
      (kPhi1 + kPhi2 * pi * std::pow(soil.ocr, kPhi3)) * std::pow(mean_stress_atm, kPhi4);
  curve.curvature = kPhi5;
  curve.min_damping = (kPhi6 + kPhi7 * pi * std::pow(soil.ocr, kPhi8)) *
                      std::pow(mean_stress_atm, kPhi9) * (1.0 + kPhi10 * std::log(soil.frequency));
  curve.scaling = kPhi11 + kPhi12 * std::log(soil.cycles);
  curve.damping_peak_strain = darendeli_damping_peak(curve);
  return curve;
}

double darendeli_g_ratio(const DarendeliCurve& curve, double strain_pct) {
  return 1.0 / (1.0 + std::pow(strain_pct / curve.reference_strain, curve.curvature));
}

double masing_damping(double strain_pct, double reference_strain_pct, double curvature) {
  if (!(strain_pct > 0.0)) return 0.0;
  const double a = curvature;
  const double c1 = -1.1143 * a * a + 1.8618 * a + 0.2523;
  const double c2 = 0.0805 * a * a - 0.0710 * a - 0.0095;
  const double c3 = -0.0005 * a * a + 0.0002 * a + 0.0003;
  const double d1 = 100.0 / common::kPi * masing_bracket(strain_pct / reference_strain_pct);
  return c1 * d1 + c2 * d1 * d1 + c3 * d1 * d1 * d1;
}

double darendeli_damping_formula(const DarendeliCurve& curve, double strain_pct) {
  return curve.min_damping +
         curve.scaling * std::pow(darendeli_g_ratio(curve, strain_pct), 0.1) *
             masing_damping(strain_pct, curve.reference_strain, curve.curvature);
}

double darendeli_damping(const DarendeliCurve& curve, double strain_pct) {
  return darendeli_damping_formula(curve, std::min(strain_pct, curve.damping_peak_strain));
}

CurveValue table_value(const TableCurve& table, double strain_pct) {
  const std::vector<double>& s = table.strain_pct;
  const std::size_t last = s.size() - 1;
  if (!(strain_pct > s.front())) return {table.g_ratio.front(), table.damping_pct.front(), false};
  if (strain_pct >= s[last])
    return {table.g_ratio[last], table.damping_pct[last], strain_pct > s[last]};
  const auto above = std::upper_bound(s.begin(), s.end(), strain_pct);
  const auto i = static_cast<std::size_t>(above - s.begin()) - 1;
  const double t = (std::log(strain_pct) - std::log(s[i])) / (std::log(s[i + 1]) - std::log(s[i]));
  return {table.g_ratio[i] + t * (table.g_ratio[i + 1] - table.g_ratio[i]),
          table.damping_pct[i] + t * (table.damping_pct[i + 1] - table.damping_pct[i]), false};
}

CurveValue darendeli_value(const DarendeliCurve& curve, double strain_pct) {
  const bool limited = strain_pct > kDarendeliStrainLimit;
  const double strain = limited ? kDarendeliStrainLimit : strain_pct;
  return {darendeli_g_ratio(curve, strain), darendeli_damping(curve, strain), limited};
}

}  // namespace eql
