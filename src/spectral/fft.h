// Discrete Fourier transform of a record and back: radix-2, in place, lengths a power of two.
//
// Index convention: spectrum[k] (0-based) holds transform index k, so element k + 1 of the
// files; spectrum[n - k] is the conjugate partner of spectrum[k]. The forward transform is
// divided by N, the inverse is not scaled.
#pragma once

#include <complex>
#include <memory>
#include <span>
#include <vector>

#include "common/constants.h"
#include "common/format.h"

namespace spectral {

/// The double nearest to pi, the one value of pi every spectral computation uses.
using common::kPi;

/// Rounds to the nearest single-precision value. The record samples and the twiddle angles
/// pass through here because the spectra users compare against were computed that way.
inline double to_single(double value) { return static_cast<double>(static_cast<float>(value)); }

/// True when `n` is a power of two and at least 2, the lengths the transform accepts.
bool is_transform_length(std::size_t n);

/// The twiddle factors of every butterfly stage of one length and direction, formed exactly as
/// the transform forms them one group at a time, so that several transforms can share them.
class Twiddles {
 public:
  /// Twiddles for transforms of `n` points (a power of two >= 2) with exponent sign `sign`
  /// (-1 forward, +1 inverse).
  Twiddles(std::size_t n, int sign);
  /// The factors of the other direction, sharing the table of `other`: each factor is the
  /// conjugate of the other's. The angles of the two directions are exact negatives (the
  /// rounding to single precision is symmetric), and the C library's cosine is even and its sine
  /// odd, so these are the very values Twiddles(n, -other.sign()) forms.
  static Twiddles reversed(const Twiddles& other);
  std::size_t size() const { return n_; }
  int sign() const { return sign_; }
  /// True when the stored factors are those of the other direction, to be conjugated.
  bool conjugated() const { return conjugated_; }
  /// The stored factors of the stage that joins transforms of length `half`: half values, the
  /// m-th for position m within each group (when conjugated(), the factor is (re, 0 - im)).
  std::span<const std::complex<double>> stage(std::size_t half) const {
    return {factors_->data() + (half - 1), half};
  }

 private:
  Twiddles() = default;
  std::size_t n_ = 0;
  int sign_ = 0;
  bool conjugated_ = false;
  // Stage `half` starts at index half - 1.
  std::shared_ptr<const std::vector<std::complex<double>>> factors_;
};

/// The twiddle factors of both directions for transforms of `n` points, prepared once for the
/// transforms of a run; the inverse shares the forward table.
struct TransformPlan {
  explicit TransformPlan(std::size_t n) : forward(n, -1), inverse(Twiddles::reversed(forward)) {}
  Twiddles forward;
  Twiddles inverse;
};

/// Forward transform of a real record with the prepared forward twiddles `forward` (length N,
/// sign -1): spectrum[k] = (1/N) * sum over n of single(record[n]) * exp(-2*pi*i*n*k/N).
/// spectrum.size() must equal record.size(). (FFTC)
void fft(std::span<const double> record, std::span<std::complex<double>> spectrum,
         const Twiddles& forward);

/// Inverse transform in place with the prepared inverse twiddles `inverse` (length N, sign +1),
/// unscaled: the real parts are the time history.
void inverse_fft(std::span<std::complex<double>> spectrum, const Twiddles& inverse);

/// The frequency [Hz] of element `k` (counted from 1) of a one-sided spectrum of `n_points`
/// points at time step `time_step`: k / (N * tint), so that no element is labelled 0 Hz.
inline double element_frequency(int k, int n_points, double time_step) {
  return common::row_frequency(k, n_points, time_step);
}

/// The transform's parts and one-off forms, for its tests and benchmarks: the programs prepare
/// their twiddles once per run and call the functions above.
namespace detail {

/// The twiddle factor of position `m` (0-based) in the stage that joins transforms of length
/// `half`: exp(i * theta), theta = sign * m * pi / half rounded to single precision. The
/// prepared table holds exactly these values.
std::complex<double> twiddle(int sign, std::size_t m, std::size_t half);

/// In-place radix-2 decimation-in-time transform (Cooley and Tukey, 1965): bit-reversal
/// reordering, then butterflies. data[k] becomes sum over n of data[n] * exp(i*sign*2*pi*n*k/N),
/// unscaled, with the twiddle factors taken from `twiddles` (same length and sign). Throws
/// std::invalid_argument when data.size() is not a power of two >= 2. (FAST)
void fast(std::span<std::complex<double>> data, const Twiddles& twiddles);
/// The same, building its own twiddles.
void fast(std::span<std::complex<double>> data, int sign);

/// fft and inverse_fft, building their own twiddles.
void fft(std::span<const double> record, std::span<std::complex<double>> spectrum);
void inverse_fft(std::span<std::complex<double>> spectrum);

}  // namespace detail

}  // namespace spectral
