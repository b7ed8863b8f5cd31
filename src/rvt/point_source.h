// The single-corner (Brune ω²) point-source model of the stochastic method (Boore 2003), with the
// parameter sets of Campbell (2003, Table 1) for western North America and for central and
// eastern North America.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace rvt {

enum class Region { kWna, kCena };

std::string_view region_name(Region region);
std::optional<Region> region_named(std::string_view name);

/// One segment of the geometric spreading: R^(−exponent) from `from_km` on, continuous with the
/// segment before.
struct Spreading {
  double from_km = 1.0;
  double exponent = 1.0;
};

/// The parameters of the model. Units as the stochastic literature takes them: M0 in dyne·cm,
/// ρ in g/cm³, β in km/s, R in km, Δσ in bar; the acceleration FAS is then in cm/s.
struct PointSourceModel {
  double magnitude = 0.0;
  double distance = 0.0;             ///< hypocentral (point-source) distance R [km]
  double stress_drop = 0.0;          ///< Δσ [bar]
  double kappa = 0.0;                ///< κ [s]
  double density = 0.0;              ///< ρ [g/cm³]
  double velocity = 0.0;             ///< β [km/s]
  double q0 = 0.0, q_power = 0.0;    ///< Q(f) = q0·f^q_power
  std::vector<Spreading> spreading;  ///< first segment from 1 km
  /// The crustal amplification at increasing frequencies [Hz]; ln(amplification) is linear in
  /// frequency between them and constant beyond both ends.
  std::vector<double> amp_frequency, amplification;
  /// The path duration: knots (R [km], duration [s]) with straight lines between them and the
  /// last slope beyond the last knot.
  std::vector<double> path_knot_km, path_knot_s;
  double path_slope_beyond = 0.0;

  /// M0 = 10^(1.5·M + 16.05) dyne·cm (Hanks & Kanamori 1979).
  double seismic_moment() const;
  /// fc = 4.906e6·β·(Δσ/M0)^(1/3) [Hz] (Brune 1970, as Boore 2003 writes it).
  double corner_frequency() const;
  /// D = 1/fc + the path duration at R [s].
  double duration() const;
  /// The acceleration FAS [cm/s] at `f` [Hz]: C·M0·(2πf)²/(1 + (f/fc)²)·G(R)·
  /// exp(−πfR/(Q(f)β))·A(f)·exp(−πκf), C = R_θφ·F·V/(4πρβ³)·1e-20 with R_θφ = 0.55, F = 2,
  /// V = 1/√2.
  double fas(double f) const;
};

/// Campbell's (2003) parameters for `region` (stress drop and kappa as given).
PointSourceModel campbell_2003(Region region, double magnitude, double distance, double stress_drop,
                               double kappa);

/// The defaults of --stress [bar] and --kappa [s] for each region.
double default_stress_drop(Region region);
double default_kappa(Region region);

}  // namespace rvt
