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
// The grid's refinement where the response has content up to the samples' Nyquist frequency:
// four points to its shortest period, enough to tell which peaks could be the largest.
constexpr std::size_t kCoarseRefinement = 2;
// Peaks found exactly before a finer grid is cheaper.
constexpr std::size_t kMaxExactPeaks = 16;
// Terms of a sum between exact phases; the rotation between them drifts by about 1e-16 a term.
constexpr std::size_t kPhaseBlock = 64;
constexpr double kTailShare = 1e-3;
constexpr double kMinPointsPerPeriod = 6;
// How far a peak between grid points may stand from its quartic estimate, in units of the
// quartic's disagreement with the parabola: the candidates beyond are not looked at again.
constexpr double kSafety = 2;

// Peak of the parabola through (−1, y0), (0, y1), (1, y2); y1 when they lie on a line.
double parabola_peak(double y0, double y1, double y2) {
  const double curvature = y0 - 2.0 * y1 + y2;
  if (!(curvature < 0)) return y1;
  const double slope = y2 - y0;
  return y1 - slope * slope / (8.0 * curvature);
}

// Peak near 0 of the quartic through (−2, y[0]) .. (2, y[4]), by Newton's method from the
// parabola's vertex, kept within one step of the centre; `where` its abscissa.
double quartic_peak(const double* y, double& where) {
  where = 0;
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
  const double value = y[2] + x * (c1 + x * (c2 + x * (c3 + x * c4)));
  if (value <= y[2]) return y[2];
  where = x;
  return value;
}

struct PeakEstimate {
  double value = 0;
  double uncertainty = 0;
  double largest = 0;  // the largest |u| at a grid point
};

using Candidate = ResponseSpectrum::Candidate;

// The largest |u| between the grid points: every local peak of the samples that could hide a
// higher one between its neighbours (within half the largest sample) is estimated by the
// quartic through five points; the parabola through three tells how far it can be trusted.
PeakEstimate grid_peak(std::span<const double> u, std::vector<Candidate>& candidates) {
  double largest = 0;
  for (const double v : u) largest = std::max(largest, std::abs(v));
  PeakEstimate best{largest, 0.0, largest};
  candidates.clear();
  const std::size_t last = u.size() - 1;
  for (std::size_t k = 1; k < last; ++k) {
    const double v = std::abs(u[k]);
    if (v < 0.5 * largest || v < std::abs(u[k - 1]) || v < std::abs(u[k + 1])) continue;
    const double sign = u[k] < 0 ? -1.0 : 1.0;
    const double parabola = parabola_peak(sign * u[k - 1], v, sign * u[k + 1]);
    double estimate = parabola, uncertainty = parabola - v, offset = 0;
    if (k >= 2 && k + 2 <= last) {
      const double y[5] = {sign * u[k - 2], sign * u[k - 1], v, sign * u[k + 1], sign * u[k + 2]};
      estimate = quartic_peak(y, offset);
      uncertainty = std::abs(estimate - parabola);
    }
    candidates.push_back({k, sign, offset, estimate, uncertainty});
    best.value = std::max(best.value, estimate);
  }
  for (const Candidate& c : candidates)
    if (c.estimate + c.uncertainty >= best.value)
      best.uncertainty = std::max(best.uncertainty, c.estimate + c.uncertainty - best.value);
  return best;
}

}  // namespace

ResponseSpectrum::ResponseSpectrum(std::span<const double> motion, double time_step,
                                   std::size_t padded_length,
                                   std::shared_ptr<TransformCache> transforms)
    : time_step_(time_step),
      padded_(padded_length),
      transforms_(transforms ? std::move(transforms) : std::make_shared<TransformCache>()) {
  RealTransform& base = (*transforms_)(padded_);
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
  const FreeVibration free{Complex(c1, -c2), Complex(-zeta * omega_n, omega_d)};

  // The grid has kMinPointsPerPeriod points to the shortest period of note (the spectrum's tail
  // beyond it holds less than kTailShare of Σ|U|; the free vibration counts where it is not
  // negligible), but for the periodic part no more than kCoarseRefinement points a sample:
  // there the peaks that could be the largest are found exactly instead, and a finer grid is
  // only the last resort when there are many.
  double tail = 0;
  std::size_t highest = bins - 1;
  while (highest > 0 && tail + magnitude_[highest] <= kTailShare * bound * p)
    tail += magnitude_[highest--];
  const auto points_for = [&](double omega) {
    std::size_t refinement = 1;
    while (refinement < kMaxRefinement &&
           time_step_ / static_cast<double>(refinement) * omega * kMinPointsPerPeriod > kTwoPi)
      refinement *= 2;
    return refinement;
  };
  const std::size_t wanted_periodic = points_for(static_cast<double>(highest) * d_omega);
  // The free vibration is not band-limited: where it is of note the grid must follow it.
  const std::size_t wanted_free = std::hypot(c1, c2) > kTailShare * bound ? points_for(omega_d) : 1;
  const std::size_t wanted = std::max(wanted_periodic, wanted_free);
  std::size_t refinement = std::max(std::min(wanted_periodic, kCoarseRefinement), wanted_free);
  for (;;) {
    response_on_grid(refinement, free, bound);
    const PeakEstimate peak = grid_peak(history_, candidates_);
    last_refinement_ = refinement;
    last_exact_peaks_ = 0;
    // On a grid coarser than wanted the two estimates can agree and both be off.
    if (refinement >= wanted && peak.uncertainty <= kTolerance * peak.value)
      return omega_n * omega_n * peak.value;
    // The candidates that could hold the largest peak, the likeliest first; each one found
    // exactly raises the floor that the others must reach.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
      return a.estimate + a.uncertainty > b.estimate + b.uncertainty;
    });
    const double grid_step = time_step_ / static_cast<double>(refinement);
    double best = peak.largest;
    bool settled = true;
    for (const Candidate& candidate : candidates_) {
      if (candidate.estimate + kSafety * candidate.uncertainty <= best) continue;
      if (last_exact_peaks_ == kMaxExactPeaks) {
        settled = false;
        break;
      }
      best = std::max(best, exact_peak(candidate, grid_step, free));
      ++last_exact_peaks_;
    }
    if (settled || refinement >= kMaxRefinement) return omega_n * omega_n * best;
    refinement *= 2;
  }
}

double ResponseSpectrum::exact_peak(const Candidate& candidate, double grid_step,
                                    const FreeVibration& free) {
  const double sign = candidate.sign;
  const double centre = static_cast<double>(candidate.index) * grid_step;
  const double first = std::max(0.0, centre - grid_step);
  const double last = std::min(static_cast<double>(padded_) * time_step_, centre + grid_step);
  const double p = static_cast<double>(padded_);
  const std::size_t bins = response_.size();
  double best = sign * history_[candidate.index];
  double t = centre + candidate.offset * grid_step;
  for (int iteration = 0; iteration < 12; ++iteration) {
    // u, u' and u'' at t: each frequency's term, its phase exact at the start of every block
    // and turned from there.
    double u0 = 0, u1 = 0, u2 = 0;
    const double cycles = t / (p * time_step_);  // turns of the first bin
    for (std::size_t block = 0; block < bins; block += kPhaseBlock) {
      const double turns = static_cast<double>(block) * cycles;
      const Complex phase = std::polar(1.0, kTwoPi * (turns - std::floor(turns)));
      const Complex turn = std::polar(1.0, kTwoPi * cycles);
      double cr = phase.real(), ci = phase.imag();
      const double tr = turn.real(), ti = turn.imag();
      const std::size_t end = std::min(bins, block + kPhaseBlock);
      for (std::size_t j = block; j < end; ++j) {
        const double ur = response_[j].real(), ui = response_[j].imag();
        const double re = weight_[j] * (ur * cr - ui * ci);
        const double im = weight_[j] * (ur * ci + ui * cr);
        const double omega = omega_[j];
        u0 += re;
        u1 -= omega * im;
        u2 -= omega * omega * re;
        const double next = cr * tr - ci * ti;
        ci = cr * ti + ci * tr;
        cr = next;
      }
    }
    const Complex decaying = free.amplitude * std::exp(free.root * t);
    const double value = sign * (u0 / p + decaying.real());
    const double slope = sign * (u1 / p + (free.root * decaying).real());
    const double curvature = sign * (u2 / p + (free.root * free.root * decaying).real());
    best = std::max(best, value);
    double next =
        curvature < 0 ? t - slope / curvature : t + (slope > 0 ? 0.25 : -0.25) * grid_step;
    next = std::clamp(next, first, last);
    if (std::abs(next - t) <= 1e-7 * grid_step) break;
    t = next;
  }
  return best;
}

void ResponseSpectrum::response_on_grid(std::size_t refinement, const FreeVibration& vibration,
                                        double bound) {
  const std::size_t nyquist = padded_ / 2;
  const std::size_t points = padded_ * refinement;
  RealTransform& fine = (*transforms_)(points);
  const double gain = static_cast<double>(refinement);
  // Scaled here for the unscaled transform: by the refinement for the finer grid's length, by
  // 1/points for the inverse.
  const double scale = gain / static_cast<double>(points);
  const std::span<Complex> bins = fine.spectrum_buffer();
  for (std::size_t j = 0; j < nyquist; ++j) bins[j] = response_[j] * scale;
  // The cosine at the Nyquist frequency of the samples: a bin of its own on a finer grid.
  bins[nyquist] = response_[nyquist] * (refinement > 1 ? 0.5 * scale : scale);
  std::fill(bins.begin() + static_cast<std::ptrdiff_t>(nyquist) + 1, bins.end(), Complex(0.0, 0.0));
  fine.inverse_in_place();
  // The periodic part on [0, P·tint], its last point the first one again.
  const std::span<const double> periodic = fine.signal_buffer();
  history_.resize(points + 1);
  std::copy(periodic.begin(), periodic.end(), history_.begin());
  history_[points] = history_[0];

  const double step = time_step_ / gain;
  Complex free = vibration.amplitude;
  const Complex turn = std::exp(vibration.root * step);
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
