// The transfer matrices of vertically travelling shear waves in a damped layered ground: one per
// layer, their running products from the surface down and the inverses of those products.
//
// Wave amplitudes: A and B are the up-going and down-going amplitudes at the top of a layer, so
// the displacement at depth z below that top is A·exp(i·kc·z) + B·exp(−i·kc·z) with time factor
// exp(i·omega·t). Index 0 of a matrix row or column belongs to A, index 1 to B. Damping enters
// through the complex shear modulus G·(1 + 2i·hh) (Kramer, 1996).
//
// The per-layer steps are inline and public because the response driver shares them: it works
// out interface_terms() once per ground, and repeats the other steps with the same operations in
// the same order, one pass down the layers per frequency.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <span>

#include "common/settings.h"

namespace layered {

using Complex = std::complex<double>;
/// m[a][b]: row a, column b; 0 belongs to the up-going amplitude, 1 to the down-going one.
using Matrix2 = std::array<std::array<Complex, 2>, 2>;

/// exp(x + iy) formed as e^x·(cos y + i·sin y).
inline Complex exp_of(Complex z) {
  return std::exp(z.real()) * Complex(std::cos(z.imag()), std::sin(z.imag()));
}

/// Complex shear-wave velocity √(1 + 2i·hh)·vel, principal root.
inline Complex complex_velocity(double velocity, double damping_ratio) {
  return std::sqrt(Complex(1.0, 0.0) + Complex(0.0, 2.0) * damping_ratio) * velocity;
}

/// What T(k) takes from layers k and k + 1 alone, independent of the frequency.
struct InterfaceTerms {
  Complex velocity;         // vc(k)
  Complex half_sum;         // (1 + alpha)·½
  Complex half_difference;  // (1 − alpha)·½
};

/// The frequency-independent terms of the interface below layer `k` (0-based, so layer k + 1 of
/// the ground); alpha is the complex impedance ratio of that layer to the one below it.
inline InterfaceTerms interface_terms(std::span<const common::Layer> layers, std::size_t k) {
  const common::Layer& above = layers[k];
  const common::Layer& below = layers[k + 1];
  const Complex upper = complex_velocity(above.velocity, above.damping_ratio);
  const Complex lower = complex_velocity(below.velocity, below.damping_ratio);
  const Complex alpha = (above.density * upper) / (below.density * lower);
  const Complex half = Complex(1.0, 0.0) / Complex(2.0, 0.0);
  return {upper, (Complex(1.0, 0.0) + alpha) * half, (Complex(1.0, 0.0) - alpha) * half};
}

/// The phase factors exp(±i·kc·thickness) of a layer, kc = omega/vc.
struct PhaseFactors {
  Complex up;    // E₊
  Complex down;  // E₋
};

inline PhaseFactors phase_factors(double omega, Complex velocity, double thickness) {
  const Complex wave_number = Complex(omega, 0.0) / velocity;
  return {exp_of(Complex(0.0, 1.0) * wave_number * thickness),
          exp_of(Complex(0.0, -1.0) * wave_number * thickness)};
}

/// T(k) from its interface terms and phase factors, each entry ((1 ± alpha)·½)·E.
inline Matrix2 layer_matrix(const InterfaceTerms& terms, const PhaseFactors& e) {
  return {{{terms.half_sum * e.up, terms.half_difference * e.down},
           {terms.half_difference * e.up, terms.half_sum * e.down}}};
}

/// t·p, each entry accumulated from zero in the order column 0, then column 1 of t.
inline Matrix2 multiply(const Matrix2& t, const Matrix2& p) {
  Matrix2 s;
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      s[a][b] = Complex(0.0, 0.0);
      s[a][b] = s[a][b] + t[a][0] * p[0][b];
      s[a][b] = s[a][b] + t[a][1] * p[1][b];
    }
  }
  return s;
}

inline Matrix2 identity_matrix() {
  return {{{Complex(1.0, 0.0), Complex(0.0, 0.0)}, {Complex(0.0, 0.0), Complex(1.0, 0.0)}}};
}

/// q⁻¹ by the adjugate over the determinant.
inline Matrix2 invert(const Matrix2& q) {
  const Complex det = q[0][0] * q[1][1] - q[0][1] * q[1][0];
  return {{{q[1][1] / det, -(q[0][1] / det)}, {-(q[1][0] / det), q[0][0] / det}}};
}

/// The matrices one at a time, as the procedures of the straightforward route form them: the
/// reference that the response driver's single pass (GroundResponse) reproduces bit for bit,
/// used by its tests.
namespace detail {

/// Fills t[k] = T(k + 1), the matrix carrying (A, B) at the top of layer k + 1 to the top of
/// layer k + 2, for the circular frequency `omega` [rad/s]; t holds layers.size() − 1 matrices
/// (`nlay` − 1). The half-space thickness is never read. (MATRIX_T)
void matrix_t(double omega, std::span<const common::Layer> layers, std::span<Matrix2> t);

/// Fills q[0..k − 2] with the running products Q(m) = T(m)·…·T(1), started from the identity;
/// q[k − 1..] are left as they are. 2 ≤ k ≤ `nlay`. (MATRIX_Q)
void matrix_q(int k, std::span<const Matrix2> t, std::span<Matrix2> q);

/// Fills r[k − 2] = q[k − 2]⁻¹, leaving every other r untouched. (MATRIX_R)
void matrix_r(int k, std::span<const Matrix2> q, std::span<Matrix2> r);

/// Fills r[m − 1] = (T(m)·…·T(1))⁻¹ for m = 1..`nlay` − 1 (`nlay` = layers.size()), rebuilding
/// every product from the identity for each m, so (A(1), B(1)) = r[m − 1]·(A(m + 1), B(m + 1)).
/// (SET_MATRIX)
void build_layer_matrices(double omega, std::span<const common::Layer> layers,
                          std::span<Matrix2> r);

}  // namespace detail

}  // namespace layered
