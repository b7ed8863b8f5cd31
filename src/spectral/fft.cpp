#include "spectral/fft.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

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

// The butterfly stages. `factor(m, half)` gives the twiddle of position m in the stage that
// joins transforms of length `half`; it is asked once per position and stage.
template <typename Factor>
void butterflies(std::span<std::complex<double>> data, Factor factor) {
  const std::size_t n = data.size();
  for (std::size_t half = 1; half < n; half *= 2) {
    const std::size_t step = 2 * half;
    for (std::size_t m = 0; m < half; ++m) {
      const std::complex<double> w = factor(m, half);
      const double w_re = w.real();
      const double w_im = w.imag();
      for (std::size_t i = m; i < n; i += step) {
        const std::size_t j = i + half;
        const double s_re = data[j].real();
        const double s_im = data[j].imag();
        const double t_re = w_re * s_re - w_im * s_im;
        const double t_im = w_im * s_re + w_re * s_im;
        const double u_re = data[i].real();
        const double u_im = data[i].imag();
        data[j] = {u_re - t_re, u_im - t_im};
        data[i] = {u_re + t_re, u_im + t_im};
      }
    }
  }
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

std::complex<double> twiddle(int sign, std::size_t m, std::size_t half) {
  const double theta =
      to_single(static_cast<double>(sign * static_cast<int>(m)) * kPi / static_cast<double>(half));
  return {std::cos(theta), std::sin(theta)};
}

Twiddles::Twiddles(std::size_t n, int sign) : n_(n), sign_(sign) {
  check_length(n);
  factors_.reserve(n - 1);
  for (std::size_t half = 1; half < n; half *= 2)
    for (std::size_t m = 0; m < half; ++m) factors_.push_back(twiddle(sign, m, half));
}

void fast(std::span<std::complex<double>> data, int sign) {
  check_length(data.size());
  bit_reverse(data);
  butterflies(data, [sign](std::size_t m, std::size_t half) { return twiddle(sign, m, half); });
}

void fast(std::span<std::complex<double>> data, const Twiddles& twiddles) {
  check_length(data.size());
  if (twiddles.size() != data.size())
    throw std::invalid_argument("twiddles of another transform length");
  bit_reverse(data);
  butterflies(data,
              [&twiddles](std::size_t m, std::size_t half) { return twiddles.stage(half)[m]; });
}

void fft(std::span<const double> record, std::span<std::complex<double>> spectrum) {
  load_single(record, spectrum);
  fast(spectrum, -1);
  scale_down(spectrum);
}

void fft(std::span<const double> record, std::span<std::complex<double>> spectrum,
         const Twiddles& forward) {
  if (forward.sign() != -1) throw std::invalid_argument("forward transform needs sign -1");
  load_single(record, spectrum);
  fast(spectrum, forward);
  scale_down(spectrum);
}

void inverse_fft(std::span<std::complex<double>> spectrum) { fast(spectrum, +1); }

void inverse_fft(std::span<std::complex<double>> spectrum, const Twiddles& inverse) {
  if (inverse.sign() != +1) throw std::invalid_argument("inverse transform needs sign +1");
  fast(spectrum, inverse);
}

}  // namespace spectral
