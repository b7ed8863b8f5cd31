// The curve models beyond Darendeli's own: Menq's gravels, Vardanega and Bolton's clays and
// silts, the modified hyperbolic backbone with the user's parameters, published tables by
// name, and Darendeli's standard deviations. Strains and damping in percent, stresses in
// atmospheres, as in curves.h.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "eql/curves.h"

namespace eql {

/// The soil parameters of Menq's (2003) curves for sands and gravels.
struct MenqSoil {
  double uniformity = 1.0;     ///< Cu = D60/D10
  double mean_diameter = 1.0;  ///< D50 [mm]
  double k0 = 0.5;             ///< coefficient of earth pressure at rest
  double cycles = 10.0;        ///< number of loading cycles
};

/// Menq's curves at the mean effective stress `mean_stress_atm` (> 0): Darendeli's functional
/// form with γr = 0.12·Cu^−0.6·σ'm^(0.5·Cu^−0.15) [%], a = 0.86 + 0.1·log10 σ'm,
/// Dmin = 0.55·Cu^0.1·D50^−0.3·σ'm^−0.08 [%], b = 0.6329 − 0.0057·ln N. Evaluated with
/// darendeli_value (the strain held at kDarendeliStrainLimit, the damping at its running
/// maximum).
DarendeliCurve menq_curve(const MenqSoil& soil, double mean_stress_atm);

/// The modified hyperbolic (MKZ) backbone G/Gmax = 1/(1 + β·(γ/γr)^s) with damping
/// Dmin + the Masing damping of that backbone.
struct HyperbolicCurve {
  double reference_strain = 0.0;  ///< γr [%]
  double beta = 1.0;              ///< β
  double exponent = 1.0;          ///< s
  double min_damping = 0.0;       ///< Dmin [%]
};

/// Vardanega and Bolton's (2013) curvature of the normalised backbone.
inline constexpr double kVardanegaBoltonCurvature = 0.736;
/// Their J of γr = J·(PI/1000), γr in percent.
inline constexpr double kVardanegaBoltonJ = 2.2;

/// Vardanega and Bolton's (2013) curve of a clay or silt of plasticity index `pi` [%] (> 0):
/// γr = 2.2·PI/1000 [%], β = 1, s = 0.736, with the minimum damping `min_damping_pct`.
HyperbolicCurve vardanega_bolton_curve(double pi, double min_damping_pct);

double hyperbolic_g_ratio(const HyperbolicCurve& curve, double strain_pct);

/// Damping [%] of the Masing loop of the backbone τ/Gmax = γ·r(γ), r = 1/(1 + β·(γ/γr)^s), at
/// the strain amplitude γa: (2/π)·(2·∫τ dγ/(γa·τa) − 1), integrated numerically in the form
/// (4/π)·∫₀¹ u·(r(u·γa) − r(γa)) du / r(γa), whose integrand is never negative, so that no
/// digits are lost to a difference at small strains.
double hyperbolic_masing_damping(const HyperbolicCurve& curve, double strain_pct);

/// Dmin + the Masing damping; the strain held at kDarendeliStrainLimit, where the curve is
/// flagged `limited`.
CurveValue hyperbolic_value(const HyperbolicCurve& curve, double strain_pct);

/// The published table named `name` (as written on a curve line), none when there is no such
/// name. Interpolated with table_value.
std::optional<TableCurve> published_table(std::string_view name);

/// Every name published_table knows, for the refusal of one it does not.
std::span<const std::string_view> published_table_names();

/// Darendeli's (2001) standard deviation of G/Gmax at the mean value `g_ratio`:
/// exp(φ13) + sqrt(0.25/exp(φ14) − (G/Gmax − 0.5)²/exp(φ14)), φ13 = −4.23, φ14 = 3.62.
double darendeli_g_ratio_sd(double g_ratio);

/// Darendeli's (2001) standard deviation of the damping [%] at the mean value `damping_pct`:
/// exp(φ15) + exp(φ16)·sqrt(D), φ15 = −5.0, φ16 = −0.25.
double darendeli_damping_sd(double damping_pct);

}  // namespace eql
