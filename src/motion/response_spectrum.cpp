#include "motion/response_spectrum.h"

#include <algorithm>
#include <cmath>

namespace motion {

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2.0 * 3.141592653589793;

// Grid points to the shortest period of note of the response: with the parabola through three
// points a cosine's peak is then found within 1.1e-4.
constexpr double kPointsPerPeriod = 24;
// The spectrum's tail beyond the frequency of note holds at most this share of Σ|U|.
constexpr double kTailShare = 1e-4;
constexpr std::size_t kMaxRefinement = 256;

// Vertex of the parabola through (−1, y0), (0, y1), (1, y2); y1 when they lie on a line.
double parabola_peak(double y0, double y1, double y2) {
  const double curvature = y0 - 2.0 * y1 + y2;
  if (curvature == 0) return y1;
  const double slope = y2 - y0;
  const double offset = -slope / (2.0 * curvature);
  if (std::abs(offset) > 1.0) return y1;
  return y1 - slope * slope / (8.0 * curvature);
}

}  // namespace

ResponseSpectrum::ResponseSpectrum(std::span<const double> motion, double time_step,
                                   std::size_t padded_length)
    : time_step_(time_step), padded_(padded_length) {
  RealTransform& base = transform(padded_);
  spectrum_.resize(base.bins());
  base.forward(motion, spectrum_);
  response_.resize(base.bins());
  magnitude_tail_.resize(base.bins() + 1);
}

RealTransform& ResponseSpectrum::transform(std::size_t n) {
  std::unique_ptr<RealTransform>& slot = transforms_[n];
  if (!slot) slot = std::make_unique<RealTransform>(n);
  return *slot;
}

double ResponseSpectrum::pseudo_acceleration(double period, double damping) {
  const double omega_n = kTwoPi / period;
  const double zeta = damping;
  const double omega_d = omega_n * std::sqrt(1.0 - zeta * zeta);
  const std::size_t bins = spectrum_.size();
  const std::size_t nyquist = padded_ / 2;
  const double p = static_cast<double>(padded_);
  const double d_omega = kTwoPi / (p * time_step_);

  // The periodic response U = −X/(omega_n² − omega² + 2i·zeta·omega_n·omega), with the value and
  // slope it starts from at t = 0 and a bound Σ|U| of its size.
  double start = 0, slope = 0, bound = 0;
  for (std::size_t j = 0; j < bins; ++j) {
    const double omega = static_cast<double>(j) * d_omega;
    const double re = omega_n * omega_n - omega * omega, im = 2.0 * zeta * omega_n * omega;
    const double denominator = re * re + im * im;
    const Complex x = spectrum_[j];
    const Complex u((-(x.real() * re + x.imag() * im)) / denominator,
                    (-(x.imag() * re - x.real() * im)) / denominator);
    response_[j] = u;
    const double weight = (j == 0 || j == nyquist) ? 1.0 : 2.0;
    start += weight * u.real();
    slope -= weight * omega * u.imag();
    magnitude_tail_[j] = weight * (std::abs(u.real()) + std::abs(u.imag()));
    bound += magnitude_tail_[j];
  }
  start /= p;
  slope /= p;
  bound /= p;
  // Free vibration h with h(0) = −u(0) and h'(0) = −u'(0): the oscillator starts at rest.
  const double c1 = -start;
  const double c2 = (-slope + zeta * omega_n * c1) / omega_d;

  // The highest frequency of note: beyond it the spectrum's tail holds less than kTailShare.
  double tail = 0;
  const double tail_limit = kTailShare * bound * p;
  std::size_t highest = bins - 1;
  while (highest > 0 && tail + magnitude_tail_[highest] <= tail_limit) {
    tail += magnitude_tail_[highest];
    --highest;
  }
  double highest_frequency = static_cast<double>(highest) * d_omega / kTwoPi;
  if (std::hypot(c1, c2) > kTailShare * 0.1 * bound)
    highest_frequency = std::max(highest_frequency, omega_d / kTwoPi);
  std::size_t refinement = 1;
  while (refinement < kMaxRefinement &&
         time_step_ / static_cast<double>(refinement) * highest_frequency * kPointsPerPeriod > 1.0)
    refinement *= 2;
  last_refinement_ = refinement;

  // The periodic response on the grid tint/refinement: the spectrum zero-padded.
  const std::size_t points = padded_ * refinement;
  RealTransform& fine = transform(points);
  const double gain = static_cast<double>(refinement);
  for (std::size_t j = 0; j < nyquist; ++j) response_[j] *= gain;
  // The cosine at the Nyquist frequency of the samples: a bin of its own on a finer grid.
  if (refinement > 1) response_[nyquist] *= 0.5 * gain;
  // The periodic part on [0, P·tint], its last point the first one again.
  history_.resize(points + 1);
  fine.inverse(response_, std::span<double>(history_).first(points));
  history_[points] = history_[0];

  const double step = time_step_ / gain;
  Complex free(c1, -c2);
  const Complex turn = std::exp(Complex(-zeta * omega_n * step, omega_d * step));
  const double negligible = 1e-17 * bound;
  for (std::size_t k = 0;
       k <= points && std::abs(free.real()) + std::abs(free.imag()) > negligible; ++k) {
    history_[k] += free.real();
    free *= turn;
  }

  double largest = 0;
  for (const double v : history_) largest = std::max(largest, std::abs(v));
  // Between grid points a peak can rise above its neighbours by about (omega·step)²/8: every
  // local peak within twice that of the largest sample is refined.
  const double reach = kTwoPi * highest_frequency * step;
  const double threshold = largest * (1.0 - std::min(0.5, reach * reach / 4.0));
  double peak = largest;
  for (std::size_t k = 1; k < points; ++k) {
    const double v = std::abs(history_[k]);
    if (v < threshold || v < std::abs(history_[k - 1]) || v < std::abs(history_[k + 1])) continue;
    const double sign = history_[k] < 0 ? -1.0 : 1.0;
    peak = std::max(peak, parabola_peak(sign * history_[k - 1], v, sign * history_[k + 1]));
  }
  return omega_n * omega_n * peak;
}

std::vector<double> pseudo_accelerations(std::span<const double> motion, double time_step,
                                         std::size_t padded_length,
                                         std::span<const double> periods, double damping) {
  ResponseSpectrum spectrum(motion, time_step, padded_length);
  std::vector<double> psa;
  psa.reserve(periods.size());
  for (const double period : periods) psa.push_back(spectrum.pseudo_acceleration(period, damping));
  return psa;
}

std::vector<double> log_spaced_periods(double first, double last, int count) {
  std::vector<double> periods;
  if (count == 1) return {first};
  const double ratio = std::log(last / first) / static_cast<double>(count - 1);
  for (int i = 0; i < count; ++i)
    periods.push_back(i == count - 1 ? last : first * std::exp(ratio * static_cast<double>(i)));
  return periods;
}

}  // namespace motion
