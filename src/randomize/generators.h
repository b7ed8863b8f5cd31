// The generators of randomized grounds, pure functions on values: Toro's (1995) layering and
// shear-wave velocities, the depth of the half-space, and the deviates of Darendeli's (2001)
// curves. A realization is a pure function of (seed, realization number) and the ground.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/settings.h"

namespace randomize {

/// Toro's (1995) layering: interfaces of a non-homogeneous Poisson process of rate
/// λ(d) = c1·(d + c2)^(−c3) per unit depth (d in metres), Toro's values as defaults.
struct ToroLayering {
  double c1 = 1.98;
  double c2 = 10.86;
  double c3 = 0.89;

  bool operator==(const ToroLayering&) const = default;
};

/// The expected number of interfaces above depth d, Λ(d) = ∫0^d λ.
double toro_expected_interfaces(const ToroLayering& model, double depth);

/// Toro's (1995) lognormal velocities with interlayer correlation
/// ρ = (1 − ρd)·ρt + ρd, ρt = ρ0·exp(−t/Δ), ρd = ρ200·((d + d0)/(200 + d0))^b for d <= 200 m
/// (ρ200 deeper), d the depth of the middle of layer i, t the distance between the middles of
/// layers i − 1 and i.
struct ToroVelocity {
  double sigma_ln = 0.0;  ///< σ_ln of ln Vs
  double rho0 = 0.0;      ///< ρ0
  double delta = 1.0;     ///< Δ [m]
  double rho200 = 0.0;    ///< ρ200
  double d0 = 0.0;        ///< d0 [m]
  double b = 0.0;         ///< b

  bool operator==(const ToroVelocity&) const = default;
};

/// Toro's published parameter sets by name: "geomatrix-ab", "geomatrix-cd", "usgs-a",
/// "usgs-b", "usgs-c", "usgs-d". None for another name.
std::optional<ToroVelocity> toro_velocity_model(std::string_view name);
/// The names toro_velocity_model() knows, as one text for messages and help.
inline constexpr const char* kToroModelNames =
    "geomatrix-ab, geomatrix-cd, usgs-a, usgs-b, usgs-c, usgs-d";

/// The correlation of ln Vs between layer i − 1 and layer i, their middles at depths
/// `previous_mid` and `mid`.
double toro_correlation(const ToroVelocity& model, double previous_mid, double mid);

/// The law of the depth of the half-space (the total thickness of the soil layers).
enum class DepthLaw {
  kFixed,      ///< the input's depth
  kUniform,    ///< uniform on [a, b]
  kNormal,     ///< normal, mean a, standard deviation b, within [low, high]
  kLognormal,  ///< lognormal, median a, σ_ln b, within [low, high]
};

struct HalfspaceDepth {
  DepthLaw law = DepthLaw::kFixed;
  double a = 0.0;
  double b = 0.0;
  /// Bounds of a normal or lognormal depth, enforced by drawing again; a normal depth is
  /// drawn again also when it is not positive.
  double low = 0.0;
  double high = 0.0;
  bool bounded = false;

  bool operator==(const HalfspaceDepth&) const = default;
};

/// Darendeli's deviates: ε_G and ε_D correlated with this ρ before truncation, both drawn
/// again until within ±kCurveDeviateLimit.
inline constexpr double kCurveCorrelation = -0.5;
inline constexpr double kCurveDeviateLimit = 2.0;
/// The ranges a varied curve is clipped to: G/Gmax in [0.001, 1], damping in [0.001, 100) %.
inline constexpr double kLeastGRatio = 0.001;
inline constexpr double kLeastDampingPct = 0.001;

/// What a study randomizes. Realizations are numbered from 1.
struct Randomization {
  int realizations = 1;
  std::uint64_t seed = 0;
  std::optional<ToroLayering> layering;
  std::optional<ToroVelocity> velocity;
  double truncation = 0.0;  ///< K: |ε| <= K for every layer's deviate; 0 for none
  HalfspaceDepth halfspace_depth;
  bool curves = false;  ///< Darendeli's deviates drawn

  bool operator==(const Randomization&) const = default;
};

/// One randomized ground.
struct Realization {
  int number = 0;                     ///< k, from 1
  std::vector<common::Layer> layers;  ///< soil layers, then the input's half-space
  /// Per soil layer (layers.size() − 1 of each) when the curves are randomized, else empty.
  std::vector<double> eps_g;
  std::vector<double> eps_d;
  double halfspace_depth = 0.0;  ///< the sum of the soil layers' thicknesses
};

/// Realization `number` (from 1) of `ground` (the input's layers, the half-space last):
///  - the half-space depth H drawn from its law (the input's soil depth when fixed);
///  - with layering, interfaces drawn down to H, each new layer taking the density, velocity,
///    modulus and damping of the input layer at its mid-depth (the deepest soil layer below
///    the input's soil); without it the input's layers, cut at H, the deepest one thickened
///    when H is deeper;
///  - with a velocity model, every soil layer's Vs = median·exp(σ_ln·Z_i), the median the
///    layer's Vs, Z_1 = ε_1, Z_i = ρ_i·Z_(i−1) + sqrt(1 − ρ_i²)·ε_i, ε_i drawn again until
///    |Z_i| <= K when K > 0; the modulus then density·Vs²; the half-space keeps its Vs;
///  - with curves, one pair (ε_G, ε_D) per soil layer.
/// Refuses (common::Refusal, kExitBadInput) a ground without a soil layer under a depth law
/// that is not fixed, and a realization of more layers than the companions take.
Realization draw_realization(std::span<const common::Layer> ground, const Randomization& plan,
                             int number);

/// Realizations `first` to `last` (from 1) of `ground`, in order: the same values whatever part
/// of the study they are drawn in.
std::vector<Realization> draw_realizations(std::span<const common::Layer> ground,
                                           const Randomization& plan, int first, int last);

/// Darendeli's curves varied by one layer's deviates: G/Gmax + ε_G·σ_G(G/Gmax) clipped to
/// [0.001, 1], D + ε_D·σ_D(D) clipped to [0.001, 100) % (D in %). σ_G and σ_D are the curve
/// model's standard deviations as functions of the mean value.
struct CurveSigma {
  std::function<double(double g_ratio)> g_ratio;
  std::function<double(double damping_pct)> damping_pct;
};
double varied_g_ratio(double g_ratio, double eps_g, double sigma);
double varied_damping_pct(double damping_pct, double eps_d, double sigma);
/// Both curves of one layer varied in place, point by point.
void vary_curves(std::span<double> g_ratio, std::span<double> damping_pct, double eps_g,
                 double eps_d, const CurveSigma& sigma);

}  // namespace randomize
