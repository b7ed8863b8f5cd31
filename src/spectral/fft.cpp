#include "spectral/fft.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace spectral {

namespace {

void check_length(std::size_t n) {
  if (!is_transform_length(n))
    throw std::invalid_argument("transform length " + std::to_string(n) +
                                " is not a power of two >= 2");
}

// Puts element i at the bit-reversed position of i, in the classic single-pass form
// (Press et al., Numerical Recipes, 1986) with positions counted from 1.
void bit_reverse(std::span<std::complex<double>> data) {
  const std::size_t n = data.size();
  std::size_t j = 1;
  for (std::size_t i = 1; i <= n; ++i) {
    if (i < j) std::swap(data[i - 1], data[j - 1]);
    std::size_t m = n / 2;
    while (j > m) {
      j -= m;
      m /= 2;
      if (m < 2) break;
    }
    j += m;
  }
}

// One butterfly: t = w * data[j] written out, then data[j] = data[i] - t, data[i] = data[i] + t.
inline void butterfly(double* data, std::size_t i, std::size_t j, double w_re, double w_im) {
  const double s_re = data[2 * j];
  const double s_im = data[2 * j + 1];
  const double t_re = w_re * s_re - w_im * s_im;
  const double t_im = w_im * s_re + w_re * s_im;
  const double u_re = data[2 * i];
  const double u_im = data[2 * i + 1];
  data[2 * j] = u_re - t_re;
  data[2 * j + 1] = u_im - t_im;
  data[2 * i] = u_re + t_re;
  data[2 * i + 1] = u_im + t_im;
}

// The butterflies of one stage, with the stage's twiddle factors in w (real, imaginary, ...).
// The butterflies of a stage touch disjoint pairs, so their order does not change a value: the
// groups are walked in memory order.
// With `conjugate`, each factor's imaginary part is negated first: 0 − x is exactly −x, and
// keeps the zero of the first factor a positive zero, as the factor formed on its own has it.
template <bool conjugate>
void stage(double* data, std::size_t n, std::size_t half, const double* w) {
  for (std::size_t group = 0; group < n; group += 2 * half)
    for (std::size_t m = 0; m < half; ++m)
      butterfly(data, group + m, group + m + half, w[2 * m],
                conjugate ? 0.0 - w[2 * m + 1] : w[2 * m + 1]);
}

// std::complex<double> is laid out as two doubles, real part first.
double* as_doubles(std::span<std::complex<double>> data) {
  return reinterpret_cast<double*>(data.data());
}

void load_single(std::span<const double> record, std::span<std::complex<double>> spectrum) {
  if (spectrum.size() != record.size())
    throw std::invalid_argument("record and spectrum lengths differ");
  for (std::size_t i = 0; i < record.size(); ++i) spectrum[i] = {to_single(record[i]), 0.0};
}

void scale_down(std::span<std::complex<double>> spectrum) {
  const double n = static_cast<double>(spectrum.size());
  for (auto& value : spectrum) value = {value.real() / n, value.imag() / n};
}

}  // namespace

bool is_transform_length(std::size_t n) { return n >= 2 && (n & (n - 1)) == 0; }

Twiddles::Twiddles(std::size_t n, int sign) : n_(n), sign_(sign) {
  check_length(n);
  auto table = std::make_shared<std::vector<std::complex<double>>>(n - 1);
  std::vector<std::complex<double>>& factors = *table;
  // Every stage's factors are among the last stage's: position m of the stage joining
  // transforms of length `half` has the angle of position m * r of the last stage, r a power
  // of two, since (s * m * r * pi) / (half * r) rounds to the same double as (s * m * pi) / half
  // (scaling by a power of two is exact). So the sines and cosines are taken n/2 times, once
  // per distinct factor, and every factor keeps the value it would have if formed on its own.
  const std::size_t last_half = n / 2;
  const std::span<std::complex<double>> last(factors.data() + (last_half - 1), last_half);
  for (std::size_t m = 0; m < last_half; ++m) last[m] = detail::twiddle(sign, m, last_half);
  for (std::size_t half = 1; half < last_half; half *= 2)
    for (std::size_t m = 0; m < half; ++m) factors[half - 1 + m] = last[m * (last_half / half)];
  factors_ = std::move(table);
}

Twiddles Twiddles::reversed(const Twiddles& other) {
  Twiddles twiddles;
  twiddles.n_ = other.n_;
  twiddles.sign_ = -other.sign_;
  twiddles.conjugated_ = !other.conjugated_;
  twiddles.factors_ = other.factors_;
  return twiddles;
}

void fft(std::span<const double> record, std::span<std::complex<double>> spectrum,
         const Twiddles& forward) {
  if (forward.sign() != -1) throw std::invalid_argument("forward transform needs sign -1");
  load_single(record, spectrum);
  detail::fast(spectrum, forward);
  scale_down(spectrum);
}

void inverse_fft(std::span<std::complex<double>> spectrum, const Twiddles& inverse) {
  if (inverse.sign() != +1) throw std::invalid_argument("inverse transform needs sign +1");
  detail::fast(spectrum, inverse);
}

namespace detail {

std::complex<double> twiddle(int sign, std::size_t m, std::size_t half) {
  const double theta =
      to_single(static_cast<double>(sign * static_cast<int>(m)) * kPi / static_cast<double>(half));
  return {std::cos(theta), std::sin(theta)};
}

void fast(std::span<std::complex<double>> data, const Twiddles& twiddles) {
  check_length(data.size());
  if (twiddles.size() != data.size())
    throw std::invalid_argument("twiddles of another transform length");
  bit_reverse(data);
  const std::size_t n = data.size();
  double* d = as_doubles(data);
  for (std::size_t half = 1; half < n; half *= 2) {
    const double* w = reinterpret_cast<const double*>(twiddles.stage(half).data());
    if (twiddles.conjugated())
      stage<true>(d, n, half, w);
    else
      stage<false>(d, n, half, w);
  }
}

void fast(std::span<std::complex<double>> data, int sign) {
  check_length(data.size());
  fast(data, Twiddles(data.size(), sign));
}

void fft(std::span<const double> record, std::span<std::complex<double>> spectrum) {
  check_length(record.size());
  spectral::fft(record, spectrum, Twiddles(record.size(), -1));
}

void inverse_fft(std::span<std::complex<double>> spectrum) { fast(spectrum, +1); }

}  // namespace detail

}  // namespace spectral
