#include "layered/response.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <string>

#include "layered/complex_division.h"

namespace layered {

namespace {

// The real and imaginary parts of a complex number, handled by one instruction each time; each
// lane is rounded as its scalar operation would be.
using Lanes = double __attribute__((vector_size(16)));

// a·b with the rounded operations of std::complex multiplication, without its recovery of
// infinities from a NaN result (C99 Annex G): equal to a * b whenever the result is not NaN.
// (re·re − im·im, re·im + im·re), the subtraction taken as the addition of the negated product,
// which rounds to (−im)·im: rounding to nearest is symmetric.
inline Lanes times(Lanes a, Lanes b) {
  const Lanes re = {a[0], a[0]};
  const Lanes im = {-a[1], a[1]};
  const Lanes swapped = {b[1], b[0]};
  return re * b + im * swapped;
}
inline Lanes lanes_of(Complex z) { return Lanes{z.real(), z.imag()}; }
inline Complex complex_of(Lanes z) { return {z[0], z[1]}; }

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A ratio that the inverse route forms without loss: finite, and, since its modulus is taken as
// sqrt(re² + im²), with squares inside the normal range of doubles (|z| ≥ 1e-150).
bool resolved(double ratio) { return ratio >= 1e-150 && ratio <= DBL_MAX; }

bool is_finite(Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// |z|, quickly where the squares neither overflow nor underflow: below 1e-150 the squares reach
// the subnormal range and lose digits, so the library's scaled modulus takes over there.
double modulus(Complex z) {
  const double r = std::sqrt(z.real() * z.real() + z.imag() * z.imag());
  return r >= 1e-150 && r <= 1e150 ? r : std::abs(z);
}

// detail::amplification(invert(q)) with the divisions inline.
Amplification inline_amplification(const Matrix2& q) {
  const ComplexDivisor det(q[0][0] * q[1][1] - q[0][1] * q[1][0]);
  const Matrix2 r = {
      {{det.over(q[1][1]), -det.over(q[0][1])}, {-det.over(q[1][0]), det.over(q[0][0])}}};
  const Complex ratio = divide(r[0][0] - r[1][0], r[1][1] - r[0][1]);  // q of the row
  const Complex g = ratio * r[0][1] + r[0][0];
  const Complex h = divide(Complex(2.0, 0.0) * g, Complex(1.0, 0.0) + ratio);
  return {std::sqrt(g.real() * g.real() + g.imag() * g.imag()),
          std::sqrt(h.real() * h.real() + h.imag() * h.imag())};
}

}  // namespace

GroundResponse::GroundResponse(std::span<const common::Layer> layers) {
  for (std::size_t k = 0; k + 1 < layers.size(); ++k) {
    interfaces_.push_back(interface_terms(layers, k));
    wave_divisors_.emplace_back(interfaces_.back().velocity);
    thickness_.push_back(layers[k].thickness);
  }
  if (layers.size() >= 2) {
    // det Q is the product of the impedance ratios, which telescopes.
    const common::Layer& last = layers.back();
    det_modulus_ = std::abs(layers.front().density * interfaces_[0].velocity) /
                   std::abs(last.density * complex_velocity(last.velocity, last.damping_ratio));
  }
  work_.resize(interfaces_.size());
}

Amplification GroundResponse::at(double omega) {
  const std::size_t n = interfaces_.size();
  // kc = omega/vc, then i·kc·H and −i·kc·H. The calls into the C library follow layer after
  // layer, one function at a time: each stream of independent calls runs markedly faster than
  // the calls interleaved.
  for (std::size_t k = 0; k < n; ++k) {
    const Complex wave_number = wave_divisors_[k].over(Complex(omega, 0.0));
    const double kr = wave_number.real(), ki = wave_number.imag();
    const double h = thickness_[k];
    LayerWork& w = work_[k];
    w.x_up = (0.0 * kr - 1.0 * ki) * h;
    w.y_up = (0.0 * ki + 1.0 * kr) * h;
    w.x_down = (0.0 * kr - -1.0 * ki) * h;
    w.y_down = (0.0 * ki + -1.0 * kr) * h;
  }
  for (LayerWork& w : work_) {
    const double y = w.y_up;
    const double c = std::cos(y), s = std::sin(y);
    w.cos_up = c;
    w.sin_up = s;
    if (same_bits(w.y_down, -y)) {  // the C library's cosine is even, its sine odd
      w.cos_down = c;
      w.sin_down = -s;
    } else {
      w.cos_down = std::cos(w.y_down);
      w.sin_down = std::sin(w.y_down);
    }
  }
  for (LayerWork& w : work_) {
    w.exp_up = std::exp(w.x_up);
    w.exp_down = std::exp(w.x_down);
  }
  // Q(m) = T(m)·Q(m − 1) from the identity: the products that rebuilding every Q(m) from the
  // identity would form, once each. Only the last inverse enters the row.
  const Lanes zero = {0.0, 0.0};
  Lanes p00 = {1.0, 0.0}, p01 = zero, p10 = zero, p11 = {1.0, 0.0};
  for (std::size_t k = 0; k < n; ++k) {
    const LayerWork& w = work_[k];
    const Lanes e_up = Lanes{w.cos_up, w.sin_up} * w.exp_up;
    const Lanes e_down = Lanes{w.cos_down, w.sin_down} * w.exp_down;
    const Lanes sum = lanes_of(interfaces_[k].half_sum);
    const Lanes difference = lanes_of(interfaces_[k].half_difference);
    const Lanes t00 = times(sum, e_up), t01 = times(difference, e_down);
    const Lanes t10 = times(difference, e_up), t11 = times(sum, e_down);
    const Lanes s00 = (zero + times(t00, p00)) + times(t01, p10);
    const Lanes s01 = (zero + times(t00, p01)) + times(t01, p11);
    const Lanes s10 = (zero + times(t10, p00)) + times(t11, p10);
    const Lanes s11 = (zero + times(t10, p01)) + times(t11, p11);
    p00 = s00;
    p01 = s01;
    p10 = s10;
    p11 = s11;
  }
  const Matrix2 q = {{{complex_of(p00), complex_of(p01)}, {complex_of(p10), complex_of(p11)}}};
  // A NaN or an infinity in the pass leaves κ not finite, so the inverse is taken only from
  // products formed as std::complex would form them.
  const double kappa =
      (modulus(q[0][0]) * modulus(q[1][1]) + modulus(q[0][1]) * modulus(q[1][0])) / det_modulus_;
  if (kappa <= kCancellationLimit) {
    const Amplification direct = inline_amplification(q);
    if (resolved(direct.surface_up) && resolved(direct.surface_sum)) return direct;
  }
  const Complex a_n = q[0][0] + q[0][1];
  const Complex sum_n = a_n + (q[1][0] + q[1][1]);
  if (!is_finite(a_n) || !is_finite(sum_n)) return without_overflow(omega);
  return {1.0 / std::abs(a_n), 2.0 / std::abs(sum_n), true};
}

Amplification GroundResponse::without_overflow(double omega) const {
  // (A, B) pushed down from the free surface A1 = B1 = 1 with every layer's growth e^|x| and
  // powers of two kept apart in log_scale: the true amplitudes are (a, b)·exp(log_scale).
  Complex a(1.0, 0.0), b(1.0, 0.0);
  double log_scale = 0;
  for (std::size_t k = 0; k < interfaces_.size(); ++k) {
    const InterfaceTerms& terms = interfaces_[k];
    const Complex z = Complex(0.0, 1.0) * (Complex(omega, 0.0) / terms.velocity) * thickness_[k];
    const double growth = std::abs(z.real());
    const double decay = std::exp(-2.0 * growth);
    const Complex turn(std::cos(z.imag()), std::sin(z.imag()));
    const Complex up = (z.real() >= 0 ? 1.0 : decay) * turn;               // E₊·e^-|x|
    const Complex down = (z.real() >= 0 ? decay : 1.0) * std::conj(turn);  // E₋·e^-|x|
    const Complex a_next = terms.half_sum * up * a + terms.half_difference * down * b;
    const Complex b_next = terms.half_difference * up * a + terms.half_sum * down * b;
    const double largest = std::max({std::abs(a_next.real()), std::abs(a_next.imag()),
                                     std::abs(b_next.real()), std::abs(b_next.imag())});
    const int exponent = largest > 0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
    a = Complex(std::ldexp(a_next.real(), -exponent), std::ldexp(a_next.imag(), -exponent));
    b = Complex(std::ldexp(b_next.real(), -exponent), std::ldexp(b_next.imag(), -exponent));
    log_scale += growth + exponent * std::log(2.0);
  }
  return {std::exp(-(log_scale + std::log(std::abs(a)))),
          std::exp(std::log(2.0) - (log_scale + std::log(std::abs(a + b)))), true};
}

void solve_response(std::ostream& response_file, std::span<const double> amp,
                    std::span<const common::Layer> layers, int n_points, double time_step) {
  write_layer_table(response_file, layers);
  if (layers.size() < 2) return;  // refused with the input; no matrix to take a row from

  GroundResponse ground(layers);
  // The rows go out in a few large pieces, each straight to the file.
  constexpr std::size_t kChunk = 1 << 16;
  constexpr std::size_t kLine = kResponseRowLength + 1;
  std::string text;
  text.reserve(std::min(amp.size() * kLine, kChunk + kLine));
  for (std::size_t i = 1; i <= amp.size(); ++i) {
    const double freq = common::row_frequency(static_cast<int>(i), n_points, time_step);
    const double omega = (kPi * 2.0) * freq;  // omg
    append_response_row(text, omega, ground.at(omega), amp[i - 1]);
    if (text.size() >= kChunk) {
      response_file.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  response_file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace layered
