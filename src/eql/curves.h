// Modulus-reduction and damping curves of soil: Darendeli's (2001) and tabulated ones.
#pragma once

#include <vector>

namespace eql {

/// Strains are shear strains in percent, damping ratios in percent, stresses in atmospheres.
inline constexpr double kAtmosphereKpa = 101.325;
/// Darendeli's equations were fitted on tests up to about this strain [%]; beyond it the
/// properties are held at their value here.
inline constexpr double kDarendeliStrainLimit = 5.0;

/// The soil parameters of Darendeli's curves.
struct DarendeliSoil {
  double plasticity_index = 0.0;  ///< PI [%]
  double ocr = 1.0;               ///< overconsolidation ratio
  double k0 = 0.5;                ///< coefficient of earth pressure at rest
  double frequency = 1.0;         ///< loading frequency [Hz]
  double cycles = 10.0;           ///< number of loading cycles
};

/// Darendeli's curves of one soil at one mean effective stress.
struct DarendeliCurve {
  double reference_strain = 0.0;  ///< γr [%]: the strain at which G/Gmax = 0.5
  double curvature = 0.0;         ///< a
  double min_damping = 0.0;       ///< Dmin [%]
  double scaling = 0.0;           ///< b, the damping's scaling of the Masing loop
  /// Strain [%] at which the damping formula peaks within kDarendeliStrainLimit; infinity when
  /// it rises all the way.
  double damping_peak_strain = 0.0;
};

/// The curves of `soil` at the mean effective stress `mean_stress_atm` (> 0) (Darendeli, 2001,
/// with the published coefficients φ1..φ12).
DarendeliCurve darendeli_curve(const DarendeliSoil& soil, double mean_stress_atm);

/// Strain [%] at which the damping formula of `curve` (all but damping_peak_strain set) peaks
/// within kDarendeliStrainLimit; infinity when it rises all the way.
double darendeli_damping_peak(const DarendeliCurve& curve);

/// G/Gmax = 1 / (1 + (γ/γr)^a).
double darendeli_g_ratio(const DarendeliCurve& curve, double strain_pct);

/// Damping [%] of the Masing hysteresis loop of the hyperbolic backbone with reference strain
/// γr and curvature a: the closed form of a = 1 corrected by Darendeli's polynomials c1..c3.
double masing_damping(double strain_pct, double reference_strain_pct, double curvature);

/// Darendeli's damping [%] as the formula gives it: Dmin + b·(G/Gmax)^0.1·D_Masing.
double darendeli_damping_formula(const DarendeliCurve& curve, double strain_pct);

/// Darendeli's damping [%] held at its running maximum: the formula falls again at large
/// strains when γr is small, and damping that decreases with strain is not physical.
double darendeli_damping(const DarendeliCurve& curve, double strain_pct);

/// A tabulated curve: strain [%] increasing, G/Gmax and damping [%] at each strain.
struct TableCurve {
  std::vector<double> strain_pct;
  std::vector<double> g_ratio;
  std::vector<double> damping_pct;
};

/// The properties a curve gives at one strain. `limited`: the strain lay beyond the range of
/// the curve and the properties are those of its end.
struct CurveValue {
  double g_ratio = 1.0;
  double damping_pct = 0.0;
  bool limited = false;
};

/// The table's values interpolated linearly in log strain; beyond either end the end values.
CurveValue table_value(const TableCurve& table, double strain_pct);

/// Darendeli's values, the strain held at kDarendeliStrainLimit.
CurveValue darendeli_value(const DarendeliCurve& curve, double strain_pct);

}  // namespace eql
