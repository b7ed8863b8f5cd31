#include "eql/strain_analysis.h"

#include <algorithm>
#include <cmath>

#include "layered/layer_matrices.h"
#include "motion/ground_motions.h"

namespace eql {

namespace {

using Complex = std::complex<double>;

constexpr double kTwoPi = 2.0 * 3.141592653589793;
/// The phase factors run as geometric progressions over the frequency bins (damping that does
/// not depend on frequency makes exp(i·ω·H/(2·vc)) one): a fresh exponential every this many
/// bins keeps the rounding of the products below 1e-13.
constexpr std::size_t kFreshEvery = 64;

}  // namespace

StrainAnalysis::StrainAnalysis(std::span<const double> input, double time_step, double acc_unit)
    : n_(input.size()),
      d_omega_(kTwoPi / (static_cast<double>(motion::kPaddingFactor * input.size()) * time_step)),
      transform_(motion::kPaddingFactor * input.size()),
      displacement_(transform_.bins()),
      spectrum_(transform_.bins()),
      history_(input.size()) {
  transform_.forward(input, displacement_);
  // Displacement = acceleration / (−ω²); the mean (bin 0) carries no displacement.
  displacement_[0] = 0.0;
  for (std::size_t j = 1; j < displacement_.size(); ++j) {
    const double omega = static_cast<double>(j) * d_omega_;
    displacement_[j] *= -acc_unit / (omega * omega);
  }
}

std::vector<double> StrainAnalysis::peak_strains(std::span<const common::Layer> layers) {
  const std::size_t soil = layers.size() - 1;
  const std::size_t bins = transform_.bins();
  std::vector<layered::InterfaceTerms> terms(soil);
  std::vector<Complex> half_phase(soil);  // i·(H/2)/vc: exp(ω·this) is the half-layer factor
  std::vector<Complex> step_up(soil), step_down(soil), up(soil), down(soil);
  std::vector<Complex> slowness(soil);  // i/vc: the wave number i·kc over ω
  for (std::size_t k = 0; k < soil; ++k) {
    terms[k] = layered::interface_terms(layers, k);
    half_phase[k] = Complex(0.0, 0.5 * layers[k].thickness) / terms[k].velocity;
    slowness[k] = Complex(0.0, 1.0) / terms[k].velocity;
    step_up[k] = layered::exp_of(half_phase[k] * d_omega_);
    step_down[k] = layered::exp_of(-half_phase[k] * d_omega_);
  }
  std::vector<std::vector<Complex>> strain(soil, std::vector<Complex>(bins));
  std::vector<Complex> at(soil);
  std::vector<int> at_exponent(soil);
  for (std::size_t j = 1; j < bins; ++j) {
    const double omega = static_cast<double>(j) * d_omega_;
    for (std::size_t k = 0; k < soil; ++k) {
      if ((j - 1) % kFreshEvery == 0) {
        up[k] = layered::exp_of(half_phase[k] * omega);
        down[k] = layered::exp_of(-half_phase[k] * omega);
      } else {
        up[k] *= step_up[k];
        down[k] *= step_down[k];
      }
    }
    // (A, B) from the free surface A1 = B1 = 1 down; a power of two kept aside so that no
    // product overflows in deep, damped grounds.
    Complex a(1.0, 0.0), b(1.0, 0.0);
    int exponent = 0;
    for (std::size_t k = 0; k < soil; ++k) {
      const Complex half_up = up[k], half_down = down[k];
      at[k] = (slowness[k] * omega) * (a * half_up - b * half_down);
      at_exponent[k] = exponent;
      const Complex full_up = half_up * half_up, full_down = half_down * half_down;
      const Complex a_next =
          terms[k].half_sum * full_up * a + terms[k].half_difference * full_down * b;
      const Complex b_next =
          terms[k].half_difference * full_up * a + terms[k].half_sum * full_down * b;
      a = a_next;
      b = b_next;
      const double largest = std::max(
          {std::abs(a.real()), std::abs(a.imag()), std::abs(b.real()), std::abs(b.imag())});
      if (largest > 0x1p256 && std::isfinite(largest)) {
        const int shift = std::ilogb(largest);
        a = Complex(std::ldexp(a.real(), -shift), std::ldexp(a.imag(), -shift));
        b = Complex(std::ldexp(b.real(), -shift), std::ldexp(b.imag(), -shift));
        exponent += shift;
      }
    }
    // Per unit outcrop displacement 2·An, times the outcrop's displacement.
    const Complex factor = displacement_[j] / (Complex(2.0, 0.0) * a);
    for (std::size_t k = 0; k < soil; ++k) {
      Complex value = at[k] * factor;
      if (at_exponent[k] != exponent)
        value = Complex(std::ldexp(value.real(), at_exponent[k] - exponent),
                        std::ldexp(value.imag(), at_exponent[k] - exponent));
      strain[k][j] = value;
    }
  }
  std::vector<double> peaks(soil);
  for (std::size_t k = 0; k < soil; ++k) {
    transform_.inverse(strain[k], history_);
    double peak = 0.0;
    for (const double value : history_) peak = std::max(peak, std::abs(value));
    peaks[k] = peak;
  }
  return peaks;
}

}  // namespace eql
