// An independent, slow reference for the motions of a layered ground: the wave amplitudes of
// every layer carried down in long double, straight from the layer recursion (Kramer, 1996,
// eq. 7.34), and the response to a sampled motion as the limit of an infinitely long padding:
// the integral over the band of the transfer function times the motion's spectrum, by
// Gauss–Legendre quadrature on [0, π]. No transform, no padding and no wrap-around: what the
// program's padded transforms converge to.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "common/ground.h"
#include "common/settings.h"

namespace reference {

using LComplex = std::complex<long double>;

inline LComplex modulus_factor(common::ComplexModulus form, long double h) {
  switch (form) {
    case common::ComplexModulus::kKramer:
      return {1.0L - h * h, 2.0L * h};
    case common::ComplexModulus::kDormieux:
      return {std::sqrt(1.0L - 4.0L * h * h), 2.0L * h};
    default:
      return {1.0L, 2.0L * h};
  }
}

/// The transfer functions of a ground at one circular frequency omega > 0, per unit input
/// motion at the top of layer `input` (0-based; outcrop 2·A or within A + B): the motion at the
/// top of every layer and the strain at the middle of every soil layer per unit displacement.
struct Transfer {
  std::vector<LComplex> top, strain;
};

inline Transfer transfer(std::span<const common::Layer> layers, long double omega,
                         std::size_t input, common::InputType type,
                         common::ComplexModulus form = common::ComplexModulus::kSeed) {
  const std::size_t n = layers.size();
  std::vector<LComplex> a(n), b(n), k(n);
  std::vector<LComplex> impedance(n);
  for (std::size_t m = 0; m < n; ++m) {
    const long double rho = layers[m].density;
    const LComplex g = static_cast<long double>(layers[m].modulus) *
                       modulus_factor(form, static_cast<long double>(layers[m].damping_ratio));
    const LComplex vs = std::sqrt(g / rho);
    k[m] = omega / vs;
    impedance[m] = rho * vs;
  }
  a[0] = b[0] = 1.0L;
  Transfer result;
  const LComplex i(0.0L, 1.0L);
  for (std::size_t m = 0; m + 1 < n; ++m) {
    const long double h = layers[m].thickness;
    const LComplex alpha = impedance[m] / impedance[m + 1];
    const LComplex e_up = std::exp(i * k[m] * h), e_down = std::exp(-i * k[m] * h);
    a[m + 1] = 0.5L * a[m] * (1.0L + alpha) * e_up + 0.5L * b[m] * (1.0L - alpha) * e_down;
    b[m + 1] = 0.5L * a[m] * (1.0L - alpha) * e_up + 0.5L * b[m] * (1.0L + alpha) * e_down;
  }
  const LComplex motion =
      type == common::InputType::kOutcrop ? 2.0L * a[input] : a[input] + b[input];
  for (std::size_t m = 0; m < n; ++m) {
    result.top.push_back((a[m] + b[m]) / motion);
    if (m + 1 == n) break;
    const long double half = 0.5L * layers[m].thickness;
    result.strain.push_back(
        i * k[m] * (a[m] * std::exp(i * k[m] * half) - b[m] * std::exp(-i * k[m] * half)) / motion);
  }
  return result;
}

/// Nodes and weights of the 16-point Gauss–Legendre rule on [−1, 1].
inline const std::array<std::array<long double, 2>, 8>& gauss16() {
  static const std::array<std::array<long double, 2>, 8> rule = {{
      {0.0950125098376374401853193354249581L, 0.1894506104550684962853967232082831L},
      {0.2816035507792589132304605014604961L, 0.1826034150449235888667636679692199L},
      {0.4580167776572273863424194429835775L, 0.1691565193950025381893120790303599L},
      {0.6178762444026437484466717640487910L, 0.1495959888165767320815017305474785L},
      {0.7554044083550030338951011948474422L, 0.1246289712555338720524762821920164L},
      {0.8656312023878317438804678977123931L, 0.0951585116824927848099251076022463L},
      {0.9445750230732325760779884155346083L, 0.0622535239386478928628438369943776L},
      {0.9894009349916499325961541734503326L, 0.0271524594117540948517805724560181L},
  }};
  return rule;
}

/// y[t] = (1/π)·Re ∫₀^π H(θ)·X(θ)·e^{iθt} dθ for t = 0 .. N − 1, X the spectrum of `motion`
/// (N samples at time_step), θ = ω·time_step, for each transfer function that `functions` gives
/// at an ω > 0: the response of the ground to the motion as the padding goes to infinity.
/// Panels of 16 points across which θ·2N turns by at most `panel_phase` (10: the rule's error
/// is then about 1e-13).
inline std::vector<std::vector<double>> responses(
    std::span<const double> motion, double time_step, std::size_t count,
    const std::function<void(long double omega, std::span<LComplex> values)>& functions,
    double panel_phase = 10.0) {
  using C = std::complex<double>;
  const std::size_t n = motion.size();
  const long double pi = std::acos(-1.0L);
  const std::size_t panels = static_cast<std::size_t>(
      std::ceil(static_cast<double>(pi) * 2.0 * static_cast<double>(n) / panel_phase));
  const long double width = pi / static_cast<long double>(panels);
  std::vector<std::vector<double>> sums(count, std::vector<double>(n, 0.0));
  std::vector<LComplex> values(count);
  std::vector<C> turns(n);
  for (std::size_t p = 0; p < panels; ++p) {
    const long double centre = (static_cast<long double>(p) + 0.5L) * width;
    for (const auto& [x, w] : gauss16()) {
      for (const long double sign : {-1.0L, 1.0L}) {
        const long double theta = centre + sign * x * 0.5L * width;
        const double weight = static_cast<double>(w * 0.5L * width / pi);
        // e^{iθt} for every t, exact to a rounding, then X(θ) = Σ x[s]·e^{−iθs}.
        const C step(static_cast<double>(std::cos(theta)), static_cast<double>(std::sin(theta)));
        for (std::size_t t = 0; t < n; ++t)
          turns[t] = t % 32 == 0
                         ? C(static_cast<double>(std::cos(theta * static_cast<long double>(t))),
                             static_cast<double>(std::sin(theta * static_cast<long double>(t))))
                         : turns[t - 1] * step;
        C spectrum = 0.0;
        for (std::size_t s = 0; s < n; ++s) spectrum += motion[s] * std::conj(turns[s]);
        functions(theta / static_cast<long double>(time_step), values);
        for (std::size_t f = 0; f < count; ++f) {
          const C term =
              weight *
              C(static_cast<double>(values[f].real()), static_cast<double>(values[f].imag())) *
              spectrum;
          double* sum = sums[f].data();
          for (std::size_t t = 0; t < n; ++t)
            sum[t] += term.real() * turns[t].real() - term.imag() * turns[t].imag();
        }
      }
    }
  }
  return sums;
}

}  // namespace reference
