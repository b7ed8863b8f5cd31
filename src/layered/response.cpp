#include "layered/response.h"

#include <bit>
#include <cstdint>
#include <string>

namespace layered {

namespace {

// The rounded operations of std::complex multiplication, without its recovery of infinities
// from a NaN result (C99 Annex G). Equal to a * b whenever the result is not NaN.
struct Pair {
  double re, im;
};

inline Pair times(Pair a, Pair b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Pair plus(Pair a, Pair b) { return {a.re + b.re, a.im + b.im}; }
inline Pair pair_of(Complex z) { return {z.real(), z.imag()}; }
inline Complex complex_of(Pair z) { return {z.re, z.im}; }

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

GroundResponse::GroundResponse(const common::LayerModel& layers, int n_layers) {
  for (int k = 0; k + 1 < n_layers; ++k) {
    interfaces_.push_back(interface_terms(layers, k));
    thickness_.push_back(layers.thickness[k]);
  }
  for (std::vector<double>* v :
       {&x_up_, &y_up_, &x_down_, &y_down_, &cos_up_, &sin_up_, &cos_down_, &sin_down_})
    v->resize(interfaces_.size());
}

Amplification GroundResponse::at(double omega) {
  const std::size_t n = interfaces_.size();
  // The calls into the C library for all layers first, as one stream of independent work.
  for (std::size_t k = 0; k < n; ++k) {
    const Complex wave_number = Complex(omega, 0.0) / interfaces_[k].velocity;
    const double kr = wave_number.real(), ki = wave_number.imag(), h = thickness_[k];
    // i·kc·H and −i·kc·H
    x_up_[k] = (0.0 * kr - 1.0 * ki) * h;
    y_up_[k] = (0.0 * ki + 1.0 * kr) * h;
    x_down_[k] = (0.0 * kr - -1.0 * ki) * h;
    y_down_[k] = (0.0 * ki + -1.0 * kr) * h;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double y = y_up_[k];
    const double c = std::cos(y), s = std::sin(y);
    cos_up_[k] = c;
    sin_up_[k] = s;
    if (same_bits(y_down_[k], -y_up_[k])) {  // the C library's cosine is even, its sine odd
      cos_down_[k] = cos_up_[k];
      sin_down_[k] = -sin_up_[k];
    } else {
      cos_down_[k] = std::cos(y_down_[k]);
      sin_down_[k] = std::sin(y_down_[k]);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    x_up_[k] = std::exp(x_up_[k]);
    x_down_[k] = std::exp(x_down_[k]);
  }
  // Q(m) = T(m)·Q(m − 1) from the identity: the products that rebuilding every Q(m) from the
  // identity would form, once each. Only the last inverse enters the row.
  Pair p[2][2] = {{{1.0, 0.0}, {0.0, 0.0}}, {{0.0, 0.0}, {1.0, 0.0}}};
  for (std::size_t k = 0; k < n; ++k) {
    const Pair e_up{cos_up_[k] * x_up_[k], sin_up_[k] * x_up_[k]};
    const Pair e_down{cos_down_[k] * x_down_[k], sin_down_[k] * x_down_[k]};
    const Pair sum = pair_of(interfaces_[k].half_sum);
    const Pair difference = pair_of(interfaces_[k].half_difference);
    const Pair t[2][2] = {{times(sum, e_up), times(difference, e_down)},
                          {times(difference, e_up), times(sum, e_down)}};
    Pair s[2][2];
    for (int a = 0; a < 2; ++a) {
      for (int b = 0; b < 2; ++b) {
        s[a][b] = plus(plus(Pair{0.0, 0.0}, times(t[a][0], p[0][b])), times(t[a][1], p[1][b]));
      }
    }
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) p[a][b] = s[a][b];
  }
  Matrix2 product;
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      // A NaN anywhere in the pass reaches the product; std::complex may have recovered an
      // infinity there, so such a frequency is taken again with its operators.
      if (std::isnan(p[a][b].re) || std::isnan(p[a][b].im)) return at_with_complex_operators(omega);
      product[a][b] = complex_of(p[a][b]);
    }
  }
  return amplification(invert(product));
}

Amplification GroundResponse::at_with_complex_operators(double omega) const {
  Matrix2 product = identity_matrix();
  for (std::size_t k = 0; k < interfaces_.size(); ++k) {
    const InterfaceTerms& terms = interfaces_[k];
    product =
        multiply(layer_matrix(terms, phase_factors(omega, terms.velocity, thickness_[k])), product);
  }
  return amplification(invert(product));
}

void solve_response(std::ostream& response_file, std::span<const double> amp,
                    const common::LayerModel& layers, int n_layers, int n_points,
                    double time_step) {
  write_layer_table(response_file, layers, n_layers);
  if (n_layers < 2) return;  // refused with the input; no matrix to take a row from

  GroundResponse ground(layers, n_layers);
  constexpr std::size_t kChunk = 1 << 16;
  std::string text;
  text.reserve(kChunk + 256);
  for (std::size_t i = 1; i <= amp.size(); ++i) {
    const double freq = static_cast<double>(i) / (static_cast<double>(n_points) * time_step);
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
