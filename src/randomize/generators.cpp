/*
 * Builds randomized grounds from an input ground, a plan and a realization number. A realization
 * first draws its half-space depth, then lays out the soil layers down to that depth, then varies
 * their velocities, and last draws one pair of curve deviates per layer. That order matters,
 * because the velocity correlation uses the mid-depths of the finished layers and the number of
 * pairs follows their count. Each step opens its own stream from the seed and the number, so no
 * state passes between realizations. The curve functions at the end apply a drawn pair to the
 * tabulated points of one layer.
 */
#include "randomize/generators.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/exit_status.h"
#include "common/ground.h"
#include "randomize/random_stream.h"

namespace randomize {

namespace {

// A law whose bounds keep less than this share of its draws is refused by the reader long
// before; this only bounds the time of a plan made otherwise.
constexpr int kMostDepthDraws = 1000000;

[[noreturn]] void refuse(int number, const std::string& what) {
  common::refuse(common::kExitBadInput, "realization " + std::to_string(number) + ": " + what);
}

// The depth Λ⁻¹(e) of the interface at cumulative rate e; infinite when the whole depth
// holds fewer interfaces (c3 > 1).
double toro_interface_depth(const ToroLayering& model, double e) {
  // Inverts toro_expected_interfaces(). The integral of the rate is a logarithm at c3 = 1, where
  // the general form would divide by zero. With the default constants and e = 1, power is 0.11,
  // base is 0.0556 + 1.3000 = 1.3556, and the depth is about 15.89 − 10.86 = 5.03 m.
  if (model.c3 == 1.0) return model.c2 * portable_exp(e / model.c1) - model.c2;
  const double power = 1.0 - model.c3;
  const double base = e * power / model.c1 + portable_pow(model.c2, power);
  // With c3 > 1 power is negative and base falls as e grows, reaching zero at a finite rate. The
  // infinite result is brought back to the half-space depth by the std::min in toro_layers(),
  // which ends the layering.
  if (!(base > 0.0)) return std::numeric_limits<double>::infinity();
  return portable_pow(base, 1.0 / power) - model.c2;
}

// A fixed law takes nothing from the stream and a uniform one takes one draw. The other two draw
// again until a depth is accepted, so the number of draws they use varies.
double draw_depth(const HalfspaceDepth& law, double input_depth, Stream& stream, int number) {
  switch (law.law) {
    case DepthLaw::kFixed:
      return input_depth;
    case DepthLaw::kUniform:
      return law.a + (law.b - law.a) * stream.uniform();
    case DepthLaw::kNormal:
    case DepthLaw::kLognormal:
      break;
  }
  for (int draw = 0; draw < kMostDepthDraws; ++draw) {
    const double e = stream.normal();
    const double depth =
        law.law == DepthLaw::kNormal ? law.a + law.b * e : law.a * portable_exp(law.b * e);
    // The test against zero also holds for an unbounded normal law, whose tail reaches negative
    // depths. Both bounds are inclusive.
    if (depth > 0.0 && (!law.bounded || (depth >= law.low && depth <= law.high))) return depth;
  }
  refuse(number, "the bounds of the half-space depth keep almost none of its draws");
}

// The input soil layer at depth `depth`: the one holding it, the deepest below the soil.
const common::Layer& layer_at(std::span<const common::Layer> soil, double depth) {
  // The comparison is strict, so a depth exactly on an interface belongs to the layer below: with
  // layers of 4 m and 6 m, 4.0 gives the second. The soil must not be empty, as the fallback takes
  // its last layer.
  double bottom = 0.0;
  for (const common::Layer& layer : soil) {
    bottom += layer.thickness;
    if (depth < bottom) return layer;
  }
  return soil.back();
}

std::vector<common::Layer> toro_layers(std::span<const common::Layer> soil,
                                       const ToroLayering& model, double depth, Stream& stream,
                                       int number) {
  std::vector<common::Layer> layers;
  double top = 0.0;
  double rate = 0.0;
  while (top < depth) {
    // Tested only while depth remains to be filled, so exactly kCompanionLayerCapacity − 1 soil
    // layers are still accepted, leaving one place for the half-space.
    if (layers.size() + 1 >= static_cast<std::size_t>(common::kCompanionLayerCapacity))
      refuse(number, "Toro's layering makes more than " +
                         std::to_string(common::kCompanionLayerCapacity - 1) +
                         " soil layers above the half-space");
    // Adding −ln U gives the arrival times of a Poisson process of unit rate, and the inverse of Λ
    // turns them into interface depths. The uniform draw is above 0, so the logarithm is finite.
    rate -= portable_log(stream.uniform());
    // Cutting at depth makes the last bottom equal to it exactly, which is what ends the loop.
    const double bottom = std::min(toro_interface_depth(model, rate), depth);
    if (!(bottom > top)) continue;  // an interface too close to the last to be a layer
    common::Layer layer = layer_at(soil, 0.5 * (top + bottom));
    layer.thickness = bottom - top;
    layers.push_back(layer);
    top = bottom;
  }
  return layers;
}

// The input's soil layers down to `depth`: the one holding it cut there, the deepest thickened
// when it lies below them.
std::vector<common::Layer> cut_layers(std::span<const common::Layer> soil, double input_depth,
                                      double depth) {
  std::vector<common::Layer> layers;
  double top = 0.0;
  for (const common::Layer& layer : soil) {
    if (!(top < depth)) break;
    layers.push_back(layer);
    // Only the copy is cut. The running top below still adds the full input thickness, so it
    // passes depth and the next turn stops. Layers of 5 m and 10 m become 5 and 7 for a depth of
    // 12, and 5 and 15 for a depth of 20.
    if (top + layer.thickness > depth) layers.back().thickness = depth - top;
    top += layer.thickness;
  }
  if (depth > input_depth) layers.back().thickness += depth - input_depth;
  return layers;
}

void vary_velocities(std::vector<common::Layer>& layers, const ToroVelocity& model,
                     double truncation, Stream& stream) {
  double previous_mid = 0.0;
  double previous_z = 0.0;
  double top = 0.0;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    common::Layer& layer = layers[i];
    const double mid = top + 0.5 * layer.thickness;
    // The first layer has no neighbour above, so its correlation is 0 and its deviate is a plain
    // normal draw.
    const double rho = i == 0 ? 0.0 : toro_correlation(model, previous_mid, mid);
    // With this weight the deviate keeps unit variance before truncation: rho = 0.6 gives 0.8, and
    // 0.36 + 0.64 = 1. The max keeps a negative argument out of the square root.
    const double weight = std::sqrt(std::max(0.0, 1.0 - rho * rho));
    double z = 0.0;
    // The limit applies to the correlated deviate z, not to the fresh normal, and a redraw keeps
    // previous_z. A truncation of 0 accepts the first draw.
    do {
      z = rho * previous_z + weight * stream.normal();
    } while (truncation > 0.0 && !(std::abs(z) <= truncation));
    layer.velocity *= portable_exp(model.sigma_ln * z);
    // The modulus must follow the new velocity, since both are stored in the layer.
    layer.modulus = layer.density * layer.velocity * layer.velocity;
    previous_mid = mid;
    previous_z = z;
    top += layer.thickness;
  }
}

}  // namespace

// The closed form of the integral, with the same split at c3 = 1 as its inverse. For the default
// constants and 30 m it gives 18 · (1.5040 − 1.3000), about 3.67 interfaces.
double toro_expected_interfaces(const ToroLayering& model, double depth) {
  if (model.c3 == 1.0) return model.c1 * portable_log((depth + model.c2) / model.c2);
  const double power = 1.0 - model.c3;
  return model.c1 / power * (portable_pow(depth + model.c2, power) - portable_pow(model.c2, power));
}

std::optional<ToroVelocity> toro_velocity_model(std::string_view name) {
  // Toro (1995), Table 5 (σ_ln, ρ0, Δ [m], ρ200, d0 [m], b), as tabulated by Kottke and Rathje
  // (2008, the Strata technical manual). USGS classes by Vs30: A above 750 m/s, B 360–750,
  // C 180–360, D below 180; Geomatrix classes A–B rock and shallow soil, C–D deep soil.
  struct Named {
    std::string_view name;
    ToroVelocity model;
  };
  static constexpr Named kModels[] = {
      {"geomatrix-ab", {0.46, 0.96, 13.1, 0.96, 0.0, 0.095}},
      {"geomatrix-cd", {0.38, 0.99, 8.0, 1.00, 0.0, 0.160}},
      {"usgs-a", {0.36, 0.95, 3.4, 0.42, 0.0, 0.063}},
      {"usgs-b", {0.27, 0.97, 3.8, 1.00, 0.0, 0.293}},
      {"usgs-c", {0.31, 0.99, 3.9, 0.98, 0.0, 0.344}},
      {"usgs-d", {0.37, 0.00, 5.0, 0.50, 0.0, 0.744}},
  };
  for (const Named& named : kModels)
    if (named.name == name) return named.model;
  return std::nullopt;
}

double toro_correlation(const ToroVelocity& model, double previous_mid, double mid) {
  const double t = mid - previous_mid;
  // The power term reaches 1 at 200 m, so the two branches meet there. For usgs-b with middles 3.8
  // m apart and mid = 50, rho_d is 0.666, rho_t is 0.357, and the result is about 0.785.
  const double rho_d =
      mid <= 200.0 ? model.rho200 * portable_pow((mid + model.d0) / (200.0 + model.d0), model.b)
                   : model.rho200;
  const double rho_t = model.rho0 * portable_exp(-t / model.delta);
  return (1.0 - rho_d) * rho_t + rho_d;
}

Realization draw_realization(std::span<const common::Layer> ground, const Randomization& plan,
                             int number) {
  Realization realization;
  realization.number = number;
  if (ground.empty()) refuse(number, "the ground has no layer, not even a half-space");
  const auto key = static_cast<std::uint64_t>(number);
  const std::span<const common::Layer> soil = ground.first(ground.size() - 1);
  double input_depth = 0.0;
  for (const common::Layer& layer : soil) input_depth += layer.thickness;

  // Without soil there is nothing to vary: the half-space is returned alone, its depth stays 0,
  // and velocity and curve settings have no effect.
  if (soil.empty()) {
    if (plan.halfspace_depth.law != DepthLaw::kFixed)
      refuse(number, "a ground of only a half-space has no depth to vary");
    realization.layers.push_back(ground.back());
    return realization;
  }
  Stream depth_stream(plan.seed, key, Substream::kHalfspaceDepth);
  const double depth = draw_depth(plan.halfspace_depth, input_depth, depth_stream, number);

  if (plan.layering) {
    Stream stream(plan.seed, key, Substream::kLayering);
    realization.layers = toro_layers(soil, *plan.layering, depth, stream, number);
  } else if (plan.halfspace_depth.law == DepthLaw::kFixed) {
    realization.layers.assign(soil.begin(), soil.end());
  } else {
    realization.layers = cut_layers(soil, input_depth, depth);
  }
  if (plan.velocity) {
    Stream stream(plan.seed, key, Substream::kVelocity);
    vary_velocities(realization.layers, *plan.velocity, plan.truncation, stream);
  }
  if (plan.curves) {
    Stream stream(plan.seed, key, Substream::kCurves);
    const double weight = std::sqrt(1.0 - kCurveCorrelation * kCurveCorrelation);
    for (std::size_t i = 0; i < realization.layers.size(); ++i) {
      double eps_g = 0.0;
      double eps_d = 0.0;
      // Both deviates are drawn again together, because replacing only one would break their
      // correlation. The weight is about 0.866, so normals of 1.0 and 0.5 give eps_g = 1.0 and
      // eps_d = −0.5 + 0.433 = −0.067.
      do {
        eps_g = stream.normal();
        eps_d = kCurveCorrelation * eps_g + weight * stream.normal();
      } while (!(std::abs(eps_g) <= kCurveDeviateLimit && std::abs(eps_d) <= kCurveDeviateLimit));
      realization.eps_g.push_back(eps_g);
      realization.eps_d.push_back(eps_d);
    }
  }
  // Checked before the half-space is appended, so only soil layers are tested. It catches an
  // exponential that overflowed or vanished, and also an unusable velocity from the input.
  for (const common::Layer& layer : realization.layers)
    if (!std::isfinite(layer.velocity) || !(layer.velocity > 0.0) || !std::isfinite(layer.modulus))
      refuse(number, "a layer's shear-wave velocity is not a finite positive number");
  realization.halfspace_depth = depth;
  realization.layers.push_back(ground.back());
  return realization;
}

std::vector<Realization> draw_realizations(std::span<const common::Layer> ground,
                                           const Randomization& plan, int first, int last) {
  std::vector<Realization> realizations;
  for (int number = first; number <= last; ++number)
    realizations.push_back(draw_realization(ground, plan, number));
  return realizations;
}

double varied_g_ratio(double g_ratio, double eps_g, double sigma) {
  return std::clamp(g_ratio + eps_g * sigma, kLeastGRatio, 1.0);
}

// std::clamp includes its upper bound, so the largest double below 100 stands in for the open end
// of the range.
double varied_damping_pct(double damping_pct, double eps_d, double sigma) {
  return std::clamp(damping_pct + eps_d * sigma, kLeastDampingPct, std::nextafter(100.0, 0.0));
}

void vary_curves(std::span<double> g_ratio, std::span<double> damping_pct, double eps_g,
                 double eps_d, const CurveSigma& sigma) {
  // Sigma is evaluated at the mean value before it is overwritten. One deviate serves the whole
  // curve, so its points all move in the same direction: at 0.9 with a sigma of 0.08, a deviate of
  // 2 gives 1.06, clipped to 1.
  for (double& g : g_ratio) g = varied_g_ratio(g, eps_g, sigma.g_ratio(g));
  for (double& d : damping_pct) d = varied_damping_pct(d, eps_d, sigma.damping_pct(d));
}

}  // namespace randomize
