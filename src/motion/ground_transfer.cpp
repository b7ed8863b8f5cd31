#include "motion/ground_transfer.h"

#include <algorithm>
#include <cmath>

namespace motion {

GroundTransfer::GroundTransfer(const common::LayerModel& layers, int n_layers) {
  for (int k = 0; k + 1 < n_layers; ++k) {
    interfaces_.push_back(layered::interface_terms(layers, k));
    thickness_.push_back(layers.thickness[static_cast<std::size_t>(k)]);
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
    const Complex wave_number = Complex(omega, 0.0) / terms.velocity;  // kc
    // exp(±i·kc·H) as the squares of the half-layer factors, which the strain needs too.
    const Complex half_up = layered::exp_of(Complex(0.0, 1.0) * wave_number * (0.5 * thickness_[k]));
    const Complex half_down = Complex(1.0, 0.0) / half_up;
    const Complex up = half_up * half_up, down = half_down * half_down;
    strain[k] = Complex(0.0, 1.0) * wave_number * (a * half_up - b * half_down);
    const Complex a_next = terms.half_sum * up * a + terms.half_difference * down * b;
    const Complex b_next = terms.half_difference * up * a + terms.half_sum * down * b;
    const double largest = std::max({std::abs(a_next.real()), std::abs(a_next.imag()),
                                     std::abs(b_next.real()), std::abs(b_next.imag())});
    const int shift = largest > 0x1p256 && std::isfinite(largest) ? std::ilogb(largest) : 0;
    a = Complex(std::ldexp(a_next.real(), -shift), std::ldexp(a_next.imag(), -shift));
    b = Complex(std::ldexp(b_next.real(), -shift), std::ldexp(b_next.imag(), -shift));
    exponent += shift;
  }
  layer_amplitudes[n] = {a, b, exponent};
  // Outcrop motion 2·An: each quantity over 2·An, its power of two restored last.
  const Complex outcrop = Complex(2.0, 0.0) * a;
  const auto scaled = [&](Complex z, int e) {
    const Complex ratio = z / outcrop;
    return Complex(std::ldexp(ratio.real(), e - exponent), std::ldexp(ratio.imag(), e - exponent));
  };
  for (std::size_t k = 0; k <= n; ++k) {
    const Amplitudes& m = layer_amplitudes[k];
    top[k] = scaled(m.a + m.b, m.exponent);
    if (k < n) strain[k] = scaled(strain[k], m.exponent);
  }
}

}  // namespace motion
