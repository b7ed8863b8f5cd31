#include "motion/ground_transfer.h"

#include <algorithm>
#include <cmath>

namespace motion {

GroundTransfer::GroundTransfer(std::span<const common::Layer> layers) {
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    interfaces_.push_back(layered::interface_terms(layers, k));
    thickness_.push_back(layers[k].thickness);
    slowness_.push_back(Complex(1.0, 0.0) / interfaces_.back().velocity);
  }
}

void GroundTransfer::at(double omega, std::span<Complex> top, std::span<Complex> strain) const {
  const std::size_t n = interfaces_.size();
  // (A, B) of every layer from the free surface down; each pair is kept as a mantissa pair
  // and a power of two, so that no product overflows however deep and damped the ground.
  Complex a(1.0, 0.0), b(1.0, 0.0);
  int exponent = 0;
  struct Amplitudes {
    Complex a, b;
    int exponent;
  };
  Amplitudes layer_amplitudes[common::kLayerCapacity + 1];
  for (std::size_t k = 0; k < n; ++k) {
    layer_amplitudes[k] = {a, b, exponent};
    const layered::InterfaceTerms& terms = interfaces_[k];
    const Complex wave_number = omega * slowness_[k];  // kc
    // exp(±i·kc·H) as the squares of the half-layer factors, which the strain needs too.
    const Complex half_phase = wave_number * (0.5 * thickness_[k]);
    const double grow = std::exp(-half_phase.imag());
    const double turn_cos = std::cos(half_phase.real()), turn_sin = std::sin(half_phase.real());
    const Complex half_up(grow * turn_cos, grow * turn_sin);
    const Complex half_down(turn_cos / grow, -turn_sin / grow);
    const Complex up = half_up * half_up, down = half_down * half_down;
    strain[k] = Complex(0.0, 1.0) * wave_number * (a * half_up - b * half_down);
    const Complex a_next = terms.half_sum * up * a + terms.half_difference * down * b;
    const Complex b_next = terms.half_difference * up * a + terms.half_sum * down * b;
    const double largest = std::max({std::abs(a_next.real()), std::abs(a_next.imag()),
                                     std::abs(b_next.real()), std::abs(b_next.imag())});
    a = a_next;
    b = b_next;
    if (largest > 0x1p256 && std::isfinite(largest)) {
      const int shift = std::ilogb(largest);
      a = Complex(std::ldexp(a.real(), -shift), std::ldexp(a.imag(), -shift));
      b = Complex(std::ldexp(b.real(), -shift), std::ldexp(b.imag(), -shift));
      exponent += shift;
    }
  }
  layer_amplitudes[n] = {a, b, exponent};
  // Outcrop motion 2·An: each quantity over 2·An, its power of two restored last.
  const Complex per_outcrop = Complex(0.5, 0.0) / a;
  const auto scaled = [&](Complex z, int e) {
    const Complex ratio = z * per_outcrop;
    if (e == exponent) return ratio;
    return Complex(std::ldexp(ratio.real(), e - exponent), std::ldexp(ratio.imag(), e - exponent));
  };
  for (std::size_t k = 0; k <= n; ++k) {
    const Amplitudes& m = layer_amplitudes[k];
    top[k] = scaled(m.a + m.b, m.exponent);
    if (k < n) strain[k] = scaled(strain[k], m.exponent);
  }
}

}  // namespace motion
