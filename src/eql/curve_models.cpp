#include "eql/curve_models.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/constants.h"

namespace eql {

DarendeliCurve menq_curve(const MenqSoil& soil, double mean_stress_atm) {
  // Menq (2003), Chapter 8: the reference strain, curvature and minimum damping of sands and
  // gravels from Cu, D50 and the mean effective stress; the damping's scaling as Darendeli's.
  DarendeliCurve curve;
  const double cu = soil.uniformity;
  curve.reference_strain =
      0.12 * std::pow(cu, -0.6) * std::pow(mean_stress_atm, 0.5 * std::pow(cu, -0.15));
  curve.curvature = 0.86 + 0.1 * std::log10(mean_stress_atm);
  curve.min_damping = 0.55 * std::pow(cu, 0.1) * std::pow(soil.mean_diameter, -0.3) *
                      std::pow(mean_stress_atm, -0.08);
  curve.scaling = 0.6329 - 0.0057 * std::log(soil.cycles);
  curve.damping_peak_strain = darendeli_damping_peak(curve);
  return curve;
}

HyperbolicCurve vardanega_bolton_curve(double pi, double min_damping_pct) {
  return {kVardanegaBoltonJ * pi / 1000.0, 1.0, kVardanegaBoltonCurvature, min_damping_pct};
}

double hyperbolic_g_ratio(const HyperbolicCurve& curve, double strain_pct) {
  return 1.0 / (1.0 + curve.beta * std::pow(strain_pct / curve.reference_strain, curve.exponent));
}

namespace {

// Gauss–Legendre nodes and weights of 8 points on [−1, 1] (the positive half).
constexpr std::array<double, 4> kNodes{0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                       0.9602898564975363};
constexpr std::array<double, 4> kWeights{0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                         0.1012285362903763};
// The integral in log10 u from 10^−kDecades to 1, kPanels panels a decade: the integrand
// u·(r(u·γa) − r(γa)) is below u, so what lies under 10^−12 is below 5e−25, and on a
// quarter decade it is smooth enough for 8 points to reach rounding (the tests check it
// against the closed form of β = s = 1).
constexpr int kDecades = 12;
constexpr int kPanels = 4;

}  // namespace

double hyperbolic_masing_damping(const HyperbolicCurve& curve, double strain_pct) {
  if (!(strain_pct > 0.0)) return 0.0;
  const double s = curve.exponent;
  // B = β·(γa/γr)^s; with u^s the difference (r(u·γa) − r(γa))/r(γa) is
  // B·(1 − u^s)/(1 + B·u^s), computed without subtracting numbers near 1.
  const double big_b = curve.beta * std::pow(strain_pct / curve.reference_strain, s);
  const auto integrand = [&](double log_u) {
    const double ln_u = log_u * std::log(10.0);
    const double u = std::exp(ln_u);
    const double us = std::exp(s * ln_u);
    // du = ln 10 · u · d(log10 u)
    return u * u * std::log(10.0) * big_b * -std::expm1(s * ln_u) / (1.0 + big_b * us);
  };
  double sum = 0.0;
  const double width = 1.0 / kPanels;
  for (int panel = 0; panel < kDecades * kPanels; ++panel) {
    const double middle = -kDecades + (panel + 0.5) * width;
    double part = 0.0;
    for (std::size_t k = 0; k < kNodes.size(); ++k) {
      const double offset = kNodes[k] * width / 2.0;
      part += kWeights[k] * (integrand(middle - offset) + integrand(middle + offset));
    }
    sum += part * width / 2.0;
  }
  return 100.0 * 4.0 / common::kPi * sum;
}

CurveValue hyperbolic_value(const HyperbolicCurve& curve, double strain_pct) {
  const bool limited = strain_pct > kDarendeliStrainLimit;
  const double strain = limited ? kDarendeliStrainLimit : strain_pct;
  return {hyperbolic_g_ratio(curve, strain),
          curve.min_damping + hyperbolic_masing_damping(curve, strain), limited};
}

namespace {

struct NamedTable {
  std::string_view name;
  std::array<double, 9> g_ratio;
  std::array<double, 9> damping_pct;
};

// The strains [%] of every published table below: 1e-4 to 1 %, two points a decade.
constexpr std::array<double, 9> kTableStrains{1.00e-04, 3.16e-04, 1.00e-03, 3.16e-03, 1.00e-02,
                                              3.16e-02, 1.00e-01, 3.16e-01, 1.00e+00};

// Seed and Idriss (1970), EERC 70-10, sands (their Figs. 4 and 9), and Vucetic and Dobry
// (1991), J. Geotech. Eng. 117(1), Fig. 5 (G/Gmax) and Fig. 6 (damping) by PI, as digitised
// at these strains in the curve library of Strata (Kottke and Rathje 2008): its "Seed &
// Idriss, Sand Mean" modulus and damping; its "Sand Upper" modulus with its "Sand Lower"
// damping (the stiffer sand damps less); its "Vucetic & Dobry, PI = n" modulus and damping.
constexpr std::array<NamedTable, 8> kNamedTables{{
    {"seed-idriss-sand-upper",
     {1.00, 1.00, 0.99, 0.94, 0.84, 0.65, 0.36, 0.19, 0.08},
     {0.50, 0.60, 0.80, 1.40, 2.80, 5.30, 10.00, 15.80, 21.50}},
    {"seed-idriss-sand-mean",
     {1.00, 0.99, 0.96, 0.88, 0.74, 0.52, 0.29, 0.15, 0.06},
     {0.57, 0.86, 1.70, 3.10, 5.50, 9.50, 15.50, 21.10, 24.60}},
    {"vucetic-dobry-pi0",
     {1.00, 1.00, 0.96, 0.88, 0.70, 0.47, 0.26, 0.11, 0.03},
     {1.00, 1.00, 1.00, 3.00, 5.40, 9.80, 15.00, 20.30, 24.00}},
    {"vucetic-dobry-pi15",
     {1.00, 1.00, 0.99, 0.94, 0.81, 0.64, 0.41, 0.22, 0.10},
     {1.00, 1.00, 1.00, 2.60, 4.50, 7.50, 11.60, 16.00, 20.00}},
    {"vucetic-dobry-pi30",
     {1.00, 1.00, 1.00, 0.98, 0.90, 0.75, 0.53, 0.35, 0.17},
     {1.00, 1.00, 1.00, 2.10, 3.80, 5.90, 8.80, 12.50, 16.90}},
    {"vucetic-dobry-pi50",
     {1.00, 1.00, 1.00, 1.00, 0.95, 0.84, 0.67, 0.47, 0.25},
     {1.00, 1.00, 1.00, 1.80, 2.90, 4.30, 6.20, 9.50, 13.50}},
    {"vucetic-dobry-pi100",
     {1.00, 1.00, 1.00, 1.00, 0.98, 0.92, 0.81, 0.63, 0.37},
     {1.00, 1.00, 1.00, 1.50, 2.00, 2.90, 4.10, 6.20, 9.80}},
    {"vucetic-dobry-pi200",
     {1.00, 1.00, 1.00, 1.00, 1.00, 0.96, 0.89, 0.75, 0.53},
     {1.00, 1.00, 1.10, 1.30, 1.60, 2.10, 3.00, 4.80, 8.10}},
}};

constexpr std::array<std::string_view, kNamedTables.size()> table_names() {
  std::array<std::string_view, kNamedTables.size()> names{};
  for (std::size_t i = 0; i < kNamedTables.size(); ++i) names[i] = kNamedTables[i].name;
  return names;
}

constexpr std::array<std::string_view, kNamedTables.size()> kTableNames = table_names();

}  // namespace

std::optional<TableCurve> published_table(std::string_view name) {
  for (const NamedTable& table : kNamedTables) {
    if (table.name != name) continue;
    return TableCurve{{kTableStrains.begin(), kTableStrains.end()},
                      {table.g_ratio.begin(), table.g_ratio.end()},
                      {table.damping_pct.begin(), table.damping_pct.end()}};
  }
  return std::nullopt;
}

std::span<const std::string_view> published_table_names() { return kTableNames; }

// Darendeli (2001), Section 9: φ13..φ16 of the normally distributed scatter about the curves.
double darendeli_g_ratio_sd(double g_ratio) {
  const double spread = std::exp(3.62);
  const double d = g_ratio - 0.5;
  return std::exp(-4.23) + std::sqrt(std::max(0.25 / spread - d * d / spread, 0.0));
}

double darendeli_damping_sd(double damping_pct) {
  return std::exp(-5.0) + std::exp(-0.25) * std::sqrt(std::max(damping_pct, 0.0));
}

}  // namespace eql
