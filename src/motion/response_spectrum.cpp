#include "motion/response_spectrum.h"

#include <algorithm>
#include <cmath>

namespace motion {

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2.0 * 3.141592653589793;

// The peak is accepted when its two estimates differ by less than this share; the promise is
// 1e-3.
constexpr double kTolerance = 1e-4;
constexpr std::size_t kMaxRefinement = 256;
constexpr double kTailShare = 1e-3;
constexpr double kMinPointsPerPeriod = 6;

// Peak of the parabola through (−1, y0), (0, y1), (1, y2); y1 when they lie on a line.
double parabola_peak(double y0, double y1, double y2) {
  const double curvature = y0 - 2.0 * y1 + y2;
  if (!(curvature < 0)) return y1;
  const double slope = y2 - y0;
  return y1 - slope * slope / (8.0 * curvature);
}

// Peak near 0 of the quartic through (−2, y[0]) .. (2, y[4]), by Newton's method from the
// parabola's vertex, kept within one step of the centre.
double quartic_peak(const double* y) {
  const double c1 = (y[0] - 8.0 * y[1] + 8.0 * y[3] - y[4]) / 12.0;
  const double c2 = (-y[0] + 16.0 * y[1] - 30.0 * y[2] + 16.0 * y[3] - y[4]) / 24.0;
  const double c3 = (-y[0] + 2.0 * y[1] - 2.0 * y[3] + y[4]) / 12.0;
  const double c4 = (y[0] - 4.0 * y[1] + 6.0 * y[2] - 4.0 * y[3] + y[4]) / 24.0;
  if (!(c2 < 0)) return y[2];
  double x = std::clamp(-c1 / (2.0 * c2), -1.0, 1.0);
  for (int i = 0; i < 6; ++i) {
    const double d1 = c1 + x * (2.0 * c2 + x * (3.0 * c3 + x * 4.0 * c4));
    const double d2 = 2.0 * c2 + x * (6.0 * c3 + x * 12.0 * c4);
    if (!(d2 < 0)) break;
    x = std::clamp(x - d1 / d2, -1.0, 1.0);
  }
  return std::max(y[2], y[2] + x * (c1 + x * (c2 + x * (c3 + x * c4))));
}

struct PeakEstimate {
  double value = 0;
  double uncertainty = 0;
};

// The largest |u| between the grid points: every local peak of the samples that could hide a
// higher one between its neighbours (within half the largest sample) is estimated by the
// quartic through five points; the parabola through three tells how far it can be trusted.
PeakEstimate grid_peak(std::span<const double> u,
                       std::vector<std::pair<double, double>>& candidates) {
  double largest = 0;
  for (const double v : u) largest = std::max(largest, std::abs(v));
  PeakEstimate best{largest, 0.0};
  candidates.clear();  // (estimate, uncertainty)
  const std::size_t last = u.size() - 1;
  for (std::size_t k = 1; k < last; ++k) {
    const double v = std::abs(u[k]);
    if (v < 0.5 * largest || v < std::abs(u[k - 1]) || v < std::abs(u[k + 1])) continue;
    const double sign = u[k] < 0 ? -1.0 : 1.0;
    const double parabola = parabola_peak(sign * u[k - 1], v, sign * u[k + 1]);
    double estimate = parabola, uncertainty = parabola - v;
    if (k >= 2 && k + 2 <= last) {
      const double y[5] = {sign * u[k - 2], sign * u[k - 1], v, sign * u[k + 1], sign * u[k + 2]};
      estimate = quartic_peak(y);
      uncertainty = std::abs(estimate - parabola);
    }
    candidates.emplace_back(estimate, uncertainty);
    best.value = std::max(best.value, estimate);
  }
  for (const auto& [estimate, uncertainty] : candidates)
    if (estimate + uncertainty >= best.value)
      best.uncertainty = std::max(best.uncertainty, estimate + uncertainty - best.value);
  return best;
}

}  // namespace

ResponseSpectrum::ResponseSpectrum(std::span<const double> motion, double time_step,
                                   std::size_t padded_length)
    : time_step_(time_step), padded_(padded_length) {
  RealTransform& base = transform(padded_);
  spectrum_.resize(base.bins());
  base.forward(motion, spectrum_);
  response_.resize(base.bins());
  magnitude_.resize(base.bins());
  const double d_omega = kTwoPi / (static_cast<double>(padded_) * time_step_);
  for (std::size_t j = 0; j < spectrum_.size(); ++j) {
    spectrum_re_.push_back(spectrum_[j].real());
    spectrum_im_.push_back(spectrum_[j].imag());
    omega_.push_back(static_cast<double>(j) * d_omega);
    weight_.push_back(j == 0 || j == padded_ / 2 ? 1.0 : 2.0);
  }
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
  const double p = static_cast<double>(padded_);
  const double d_omega = kTwoPi / (p * time_step_);

  // The periodic response U = −X/(omega_n² − omega² + 2i·zeta·omega_n·omega), with the value and
  // slope it starts from at t = 0 and a bound Σ|U| of its size.
  double start = 0, slope = 0, bound = 0;
  const double stiffness = omega_n * omega_n, viscosity = 2.0 * zeta * omega_n;
  for (std::size_t j = 0; j < bins; ++j) {
    const double omega = omega_[j];
    const double re = stiffness - omega * omega, im = viscosity * omega;
    const double scale = -1.0 / (re * re + im * im);
    const double xr = spectrum_re_[j], xi = spectrum_im_[j];
    const double ur = (xr * re + xi * im) * scale, ui = (xi * re - xr * im) * scale;
    response_[j] = Complex(ur, ui);
    const double weight = weight_[j];
    start += weight * ur;
    slope -= weight * omega * ui;
    magnitude_[j] = weight * (std::abs(ur) + std::abs(ui));
    bound += magnitude_[j];
  }
  start /= p;
  slope /= p;
  bound /= p;
  // Free vibration h with h(0) = −u(0) and h'(0) = −u'(0): the oscillator starts at rest.
  const double c1 = -start;
  const double c2 = (-slope + zeta * omega_n * c1) / omega_d;

  // The grid starts with kMinPointsPerPeriod points to the shortest period of note (the
  // spectrum's tail beyond it holds less than kTailShare of Σ|U|; the free vibration counts
  // where it is not negligible), and is halved until the peak's two estimates agree.
  double tail = 0;
  std::size_t highest = bins - 1;
  while (highest > 0 && tail + magnitude_[highest] <= kTailShare * bound * p)
    tail += magnitude_[highest--];
  double highest_omega = static_cast<double>(highest) * d_omega;
  if (std::hypot(c1, c2) > kTailShare * bound) highest_omega = std::max(highest_omega, omega_d);
  std::size_t refinement = 1;
  while (refinement < kMaxRefinement &&
         time_step_ / static_cast<double>(refinement) * highest_omega * kMinPointsPerPeriod >
             kTwoPi)
    refinement *= 2;
  for (;;) {
    response_on_grid(refinement, c1, c2, zeta * omega_n, omega_d, bound);
    const PeakEstimate peak = grid_peak(history_, candidates_);
    if (peak.uncertainty <= kTolerance * peak.value || refinement >= kMaxRefinement) {
      last_refinement_ = refinement;
      return omega_n * omega_n * peak.value;
    }
    refinement *= 2;
  }
}

void ResponseSpectrum::response_on_grid(std::size_t refinement, double c1, double c2, double decay,
                                        double omega_d, double bound) {
  const std::size_t nyquist = padded_ / 2;
  const std::size_t points = padded_ * refinement;
  RealTransform& fine = transform(points);
  const double gain = static_cast<double>(refinement);
  scaled_.assign(response_.begin(), response_.end());
  for (std::size_t j = 0; j < nyquist; ++j) scaled_[j] *= gain;
  // The cosine at the Nyquist frequency of the samples: a bin of its own on a finer grid.
  if (refinement > 1) scaled_[nyquist] *= 0.5 * gain;
  // The periodic part on [0, P·tint], its last point the first one again.
  history_.resize(points + 1);
  fine.inverse(scaled_, std::span<double>(history_).first(points));
  history_[points] = history_[0];

  const double step = time_step_ / gain;
  Complex free(c1, -c2);
  const Complex turn = std::exp(Complex(-decay * step, omega_d * step));
  const double negligible = 1e-17 * bound;
  for (std::size_t k = 0; k <= points && std::abs(free.real()) + std::abs(free.imag()) > negligible;
       ++k) {
    history_[k] += free.real();
    free *= turn;
  }
}

std::vector<double> pseudo_accelerations(std::span<const double> motion, double time_step,
                                         std::size_t padded_length, std::span<const double> periods,
                                         double damping) {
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
