#include "motion/response_spectrum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "common/constants.h"
#include "motion/largest_magnitude.h"

namespace motion {

namespace {

using Complex = std::complex<double>;
using common::kTwoPi;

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
constexpr double kBetweenDoubt = 3;
// How far a peak between grid points may stand from its quartic estimate, in units of the
// quartic's disagreement with the parabola: the candidates beyond are not looked at again.
constexpr double kSafety = 2;
// The free vibration at the start is followed on a grid of its own until it falls below this
// share of Σ|U|; beyond, what it adds between the coarse points counts as doubt.
constexpr double kStartShare = 1e-7;
// Coarse points looked at on both grids where they meet.
constexpr std::size_t kStartOverlap = 4;
// The interpolation onto the start's grid: half-width in coarse points, window shape, and the
// error it leaves, in units of Σ|U| (twice what was measured).
constexpr int kKernelHalfWidth = 12;
constexpr double kKaiserShape = 18;
constexpr double kInterpolationDoubt = 1e-8;
// The largest Newton step, in grid steps, after which the parabola's peak is taken.
constexpr double kModelStep = 3e-3;
// The fewest points of a grid coarser than the samples.
constexpr std::size_t kLeastGridPoints = 32;

// The phases exp(2πi·j·cycles) of the bins j, block by block: exact at each block's start and
// one product of a table of turns within it, so that no bin waits on the one before and no
// rounding builds up along the bins.
class Phases {
 public:
  explicit Phases(double cycles) : cycles_(cycles) {
    for (std::size_t k = 0; k < kPhaseBlock; ++k) {
      const double turns = static_cast<double>(k) * cycles;
      turn_re_[k] = std::cos(kTwoPi * (turns - std::floor(turns)));
      turn_im_[k] = std::sin(kTwoPi * (turns - std::floor(turns)));
    }
  }
  /// scale·exp(2πi·block·cycles), `block` a multiple of kPhaseBlock.
  Complex start(std::size_t block, double scale) const {
    const double turns = static_cast<double>(block) * cycles_;
    return std::polar(scale, kTwoPi * (turns - std::floor(turns)));
  }
  /// The phase of bin block + k from its block's start.
  Complex turned(Complex start, std::size_t k) const {
    return {start.real() * turn_re_[k] - start.imag() * turn_im_[k],
            start.real() * turn_im_[k] + start.imag() * turn_re_[k]};
  }

 private:
  double cycles_;
  double turn_re_[kPhaseBlock], turn_im_[kPhaseBlock];
};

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

using Candidate = ResponseSpectrum::Candidate;

// Points of a grid scanned together: a block whose largest |u| is below half the largest of
// all holds no peak worth looking at, and is passed over whole.
constexpr std::size_t kScanBlock = 64;

// The largest |u| of every kScanBlock points, and of all.
double block_maxima(std::span<const double> u, std::vector<double>& maxima) {
  maxima.clear();
  double largest = 0;
  for (std::size_t block = 0; block < u.size(); block += kScanBlock) {
    maxima.push_back(largest_magnitude(u.subspan(block, std::min(kScanBlock, u.size() - block))));
    largest = std::max(largest, maxima.back());
  }
  return largest;
}

// Appends the local peaks of |u| on the grid t = first_time + k·step (u[k], k ≥ first) that
// could hide a higher one between their neighbours (within half of `largest`): each estimated
// by the quartic through five points, the parabola through three telling how far it can be
// trusted, `doubt` added for what the grid values themselves may be off. `maxima` are u's
// block_maxima().
void grid_peaks(std::span<const double> u, std::span<const double> maxima, std::size_t first,
                double first_time, double step, double largest, double doubt,
                std::vector<Candidate>& candidates) {
  const std::size_t last = u.size() - 1;
  const double floor = 0.5 * largest;
  for (std::size_t block = 0; block < maxima.size(); ++block) {
    if (maxima[block] < floor) continue;
    const std::size_t end = std::min(last, (block + 1) * kScanBlock);
    for (std::size_t k = std::max({first, std::size_t{1}, block * kScanBlock}); k < end; ++k) {
      const double v = std::abs(u[k]);
      if (v < floor || v < std::abs(u[k - 1]) || v < std::abs(u[k + 1])) continue;
      const double sign = u[k] < 0 ? -1.0 : 1.0;
      const double parabola = parabola_peak(sign * u[k - 1], v, sign * u[k + 1]);
      double estimate = parabola, uncertainty = parabola - v, offset = 0;
      if (k >= 2 && k + 2 <= last) {
        const double y[5] = {sign * u[k - 2], sign * u[k - 1], v, sign * u[k + 1], sign * u[k + 2]};
        estimate = quartic_peak(y, offset);
        uncertainty = std::abs(estimate - parabola);
      }
      candidates.push_back({first_time + static_cast<double>(k) * step, step, v, sign, offset,
                            estimate, uncertainty + doubt});
    }
  }
}

// Adds the free vibration Re(amplitude·exp(root·t)) at t = k·step to u[k] while it is above
// `negligible`: in blocks, each point one product away from its block's start, so the points
// do not wait on one another.
void add_free_vibration(std::span<double> u, double step, Complex amplitude, Complex root,
                        double negligible) {
  const double size = std::abs(amplitude), decay = -root.real();
  if (!(size > negligible)) return;
  const double duration = decay > 0 ? std::log(size / negligible) / decay : HUGE_VAL;
  const std::size_t count = duration / step >= static_cast<double>(u.size())
                                ? u.size()
                                : static_cast<std::size_t>(duration / step) + 1;
  constexpr std::size_t kBlock = 64;
  double power_re[kBlock], power_im[kBlock];
  const Complex turn = std::exp(root * step);
  Complex power(1.0, 0.0);
  for (std::size_t k = 0; k < kBlock; ++k) {
    power_re[k] = power.real();
    power_im[k] = power.imag();
    power *= turn;
  }
  // From block to block by one exact turn: a drift of about 1e-16 a block.
  const Complex block_turn = std::exp(root * (static_cast<double>(kBlock) * step));
  Complex at = amplitude;
  for (std::size_t block = 0; block < count; block += kBlock) {
    const double ar = at.real(), ai = at.imag();
    const std::size_t end = std::min(count - block, kBlock);
    double* values = u.data() + block;
    for (std::size_t k = 0; k < end; ++k) values[k] += ar * power_re[k] - ai * power_im[k];
    at *= block_turn;
  }
}

// U = −X/(stiffness − omega² + i·viscosity·omega) at `count` bins, weighted (the bins' weights
// are 1 or 2, so U itself is a power of two away), |Re U| + |Im U| weighted, and each lane's
// sums of weight·Re U, −omega·weight·Im U and that magnitude: u(0), u'(0) and Σ|U|, times P.
// Arrays of their own and a count known to the compiler let it take the bins in pairs, the
// division included: the time is in the divisions.
template <typename Count>
void respond(const double* __restrict omega, const double* __restrict xr,
             const double* __restrict xi, const double* __restrict weight,
             double* __restrict weighted_re, double* __restrict weighted_im,
             double* __restrict magnitude, double* __restrict start, double* __restrict slope,
             double* __restrict bound, double stiffness, double viscosity, Count count) {
  for (std::size_t k = 0; k < count; ++k) {
    const double re = stiffness - omega[k] * omega[k], im = viscosity * omega[k];
    const double scale = -1.0 / (re * re + im * im);
    const double ur = (xr[k] * re + xi[k] * im) * scale, ui = (xi[k] * re - xr[k] * im) * scale;
    const double wr = weight[k] * ur, wi = weight[k] * ui;
    weighted_re[k] = wr;
    weighted_im[k] = wi;
    magnitude[k] = std::abs(wr) + std::abs(wi);
    start[k] += wr;
    slope[k] -= omega[k] * wi;
    bound[k] += magnitude[k];
  }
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
  magnitude_.resize(base.bins());
  weighted_re_.resize(base.bins());
  weighted_im_.resize(base.bins());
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
  const double stiffness = omega_n * omega_n, viscosity = 2.0 * zeta * omega_n;
  double start_lanes[kPhaseBlock] = {}, slope_lanes[kPhaseBlock] = {},
         bound_lanes[kPhaseBlock] = {};
  for (std::size_t block = 0; block < bins; block += kPhaseBlock) {
    const auto respond_from = [&](auto count) {
      const auto in = [&](const std::vector<double>& v) { return v.data() + block; };
      const auto at = [&](std::vector<double>& v) { return v.data() + block; };
      respond(in(omega_), in(spectrum_re_), in(spectrum_im_), in(weight_), at(weighted_re_),
              at(weighted_im_), at(magnitude_), start_lanes, slope_lanes, bound_lanes, stiffness,
              viscosity, count);
    };
    if (block + kPhaseBlock <= bins)
      respond_from(std::integral_constant<std::size_t, kPhaseBlock>());
    else
      respond_from(bins - block);
  }
  double start = 0, slope = 0, bound = 0;
  for (std::size_t k = 0; k < kPhaseBlock; ++k) {
    start += start_lanes[k];
    slope += slope_lanes[k];
    bound += bound_lanes[k];
  }
  start /= p;
  slope /= p;
  bound /= p;
  // Free vibration h with h(0) = −u(0) and h'(0) = −u'(0): the oscillator starts at rest.
  const double c1 = -start;
  const double c2 = (-slope + zeta * omega_n * c1) / omega_d;
  const FreeVibration free{Complex(c1, -c2), Complex(-zeta * omega_n, omega_d)};

  // The grid has kMinPointsPerPeriod points to the shortest period of note (the spectrum's tail
  // beyond it holds less than kTailShare of Σ|U|), but for the periodic part no more than
  // kCoarseRefinement points a sample: there the peaks that could be the largest are found
  // exactly instead, and a finer grid is only the last resort when there are many. Where that
  // is fewer points than the samples (long periods), the grid is coarser than the samples and
  // comes from the bins below its own Nyquist frequency alone: a short transform, far cheaper
  // than one of P points (a few times over, as it stays in the cache). The bins left out move u
  // by at most their Σ|U| anywhere, which widens every candidate's doubt; the peaks that could
  // be the largest are then found exactly, from all bins.
  // The tail's sums by blocks of kPhaseBlock bins, from the top, first: the walk down the bins
  // then passes over whole blocks, and a grid's share left out is one look-up.
  const std::size_t blocks = (bins - 1) / kPhaseBlock + 1;
  tail_from_block_.assign(blocks + 1, 0.0);
  for (std::size_t block = blocks; block-- > 0;) {
    const std::size_t end = std::min(bins, (block + 1) * kPhaseBlock);
    double lanes[4] = {};
    std::size_t j = block * kPhaseBlock;
    for (; j + 4 <= end; j += 4)
      for (std::size_t lane = 0; lane < 4; ++lane) lanes[lane] += magnitude_[j + lane];
    for (; j < end; ++j) lanes[0] += magnitude_[j];
    tail_from_block_[block] =
        tail_from_block_[block + 1] + ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
  }
  const double noted = kTailShare * bound * p;
  std::size_t block = blocks;  // the tail from there on is below `noted`
  while (block > 1 && tail_from_block_[block - 1] <= noted) --block;
  double tail = tail_from_block_[block];
  std::size_t highest = std::min(bins, block * kPhaseBlock) - 1;
  while (highest > 0 && tail + magnitude_[highest] <= noted) tail += magnitude_[highest--];
  // The points over the padded length, P times or over a power of two, that put
  // kMinPointsPerPeriod points to the period 2π/omega.
  const auto points_for = [&](double omega) {
    const auto enough = [&](std::size_t points) {
      return p * time_step_ / static_cast<double>(points) * omega * kMinPointsPerPeriod <= kTwoPi;
    };
    std::size_t points = padded_;
    if (enough(points)) {
      // Only lengths whose plans the build recorded (powers of two): planning another length
      // afresh would cost more than the transforms it saves.
      const bool recorded = std::has_single_bit(padded_);
      while (recorded && points / 2 >= kLeastGridPoints && enough(points / 2)) points /= 2;
    } else {
      while (points < padded_ * kMaxRefinement && !enough(points)) points *= 2;
    }
    return points;
  };
  const std::size_t wanted_periodic = points_for(static_cast<double>(highest) * d_omega);
  // The free vibration is not band-limited: the grid must follow it where it is of note, which
  // is only at the start when it dies out fast. There a finer grid of its own follows it, until
  // it has fallen below kStartShare of Σ|U|; the periodic part is interpolated onto that grid
  // from a grid of at least kCoarseRefinement points a sample.
  const double free_size = std::abs(free.amplitude);
  const double decay = zeta * omega_n;
  const double negligible = kStartShare * bound;
  const std::size_t wanted_free = free_size > negligible ? points_for(omega_d) : 0;
  const std::size_t coarse_points = padded_ * kCoarseRefinement;
  std::size_t points = std::min(wanted_periodic, coarse_points);
  if (wanted_free > points)
    points = wanted_free <= padded_ ? wanted_free : std::max(points, coarse_points);
  points = std::min(points, padded_ * kMaxRefinement);
  // Where only the spectrum's tail asks for the finer grid, the samples' grid is tried first:
  // its values are u's, and between them the bins too fast for it (fewer than
  // kMinPointsPerPeriod points to their period) move the quartic's estimate by at most
  // kBetweenDoubt times their Σ|U|, which every candidate's doubt takes in; the peaks that
  // could be the largest are then found exactly. One transform of P points instead of two.
  double between = 0;
  if (points == coarse_points && wanted_periodic == coarse_points && wanted_free <= padded_) {
    points = padded_;
    const std::size_t resolved =
        static_cast<std::size_t>(kTwoPi / (kMinPointsPerPeriod * time_step_ * d_omega)) + 1;
    between = tail_from_block_[(resolved + kPhaseBlock - 1) / kPhaseBlock];
    for (std::size_t j = resolved; j < bins && j % kPhaseBlock != 0; ++j) between += magnitude_[j];
    between *= kBetweenDoubt / p;
  }
  const double length = p * time_step_;
  for (;;) {
    const std::size_t refinement = points / padded_;  // 0 on a grid coarser than the samples
    const double step = length / static_cast<double>(points);
    const double left_out = periodic_on_grid(points) / p;
    // The start: coarse points [0, start_points) are looked at on the finer grid, the rest on
    // the coarse one, which there holds the free vibration below `negligible`.
    std::size_t start_points = 0, start_refinement = 0;
    if (wanted_free > points) {
      start_refinement = wanted_free / padded_;
      const double duration =
          decay > 0 ? std::log(free_size / negligible) / decay : length;  // free_size > negligible
      start_points = std::min(
          points, static_cast<std::size_t>(std::min(duration, length) / step) + kStartOverlap);
      periodic_at_start(refinement, start_refinement, start_points);
    }
    add_free_vibration(history_, step, free.amplitude, free.root, 1e-17 * bound);
    candidates_.clear();
    double largest = block_maxima(history_, maxima_);
    if (start_points > 0) {
      const double fine_step = time_step_ / static_cast<double>(start_refinement);
      add_free_vibration(start_, fine_step, free.amplitude, free.root, 1e-17 * bound);
      largest = std::max(largest, block_maxima(start_, start_maxima_));
      grid_peaks(start_, start_maxima_, 0, 0.0, fine_step, largest, kInterpolationDoubt * bound,
                 candidates_);
      // Beyond the start the free vibration is not followed between the coarse points: what it
      // can add there is doubt.
      const std::size_t first = start_points - kStartOverlap;
      const double beyond =
          free_size * std::exp(-decay * std::max(0.0, static_cast<double>(first) - 2.0) * step);
      grid_peaks(history_, maxima_, first, 0.0, step, largest, 4.0 * beyond, candidates_);
    } else {
      grid_peaks(history_, maxima_, 0, 0.0, step, largest, left_out + between, candidates_);
    }
    double value = largest;
    for (const Candidate& c : candidates_) value = std::max(value, c.estimate);
    double uncertainty = 0;
    for (const Candidate& c : candidates_)
      uncertainty = std::max(uncertainty, c.estimate + c.uncertainty - value);
    last_grid_points_ = points;
    last_wanted_points_ = wanted_periodic;
    last_start_refinement_ = start_refinement;
    last_exact_peaks_ = 0;
    // On a grid coarser than wanted the two estimates can agree and both be off. On one
    // coarser than the samples they can too (its points are far apart: between them the
    // quartic was seen 1e-5 off where it agreed with the parabola to 1e-4), and without the
    // spectrum's tail every estimate is off by as much as the tail: there the peaks are found
    // exactly, from all bins, which costs less than the transform saved.
    const bool fine_enough = points >= padded_ && points >= wanted_periodic &&
                             std::max(points, start_refinement * padded_) >= wanted_free;
    if (fine_enough && uncertainty <= kTolerance * value) return omega_n * omega_n * value;
    // The candidates that could hold the largest peak, the likeliest first; each one found
    // exactly raises the floor that the others must reach. The grid's values are those of u
    // only to within what the grid leaves out.
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
      return a.estimate + a.uncertainty > b.estimate + b.uncertainty;
    });
    double best = largest - left_out;
    bool settled = true;
    for (const Candidate& candidate : candidates_) {
      if (candidate.estimate + kSafety * candidate.uncertainty <= best) continue;
      if (last_exact_peaks_ == kMaxExactPeaks) {
        settled = false;
        break;
      }
      best = std::max(best, exact_peak(candidate, free));
      ++last_exact_peaks_;
    }
    // The grid's largest value may stand where no peak was looked at: at an end of the
    // length, the peak within the grid step before it (a wide step on a coarse grid). The
    // peak is looked for there too, exactly.
    if (settled && best < largest + left_out) {
      const auto at = std::find_if(history_.begin(), history_.end(),
                                   [&](double v) { return std::abs(v) == largest; });
      if (at != history_.end()) {
        const double time = static_cast<double>(at - history_.begin()) * step;
        const double sign = *at < 0 ? -1.0 : 1.0;
        best = std::max(best, exact_peak({time, step, largest, sign, 0.0, largest, 0.0}, free));
      }
    }
    if (settled || points >= padded_ * kMaxRefinement) return omega_n * omega_n * best;
    points *= 2;
    between = 0;
  }
}

double ResponseSpectrum::exact_peak(const Candidate& candidate, const FreeVibration& free) {
  const double sign = candidate.sign;
  const double grid_step = candidate.step;
  const double centre = candidate.time;
  const double first = std::max(0.0, centre - grid_step);
  const double last = std::min(static_cast<double>(padded_) * time_step_, centre + grid_step);
  const double p = static_cast<double>(padded_);
  // The grid's value is u's only to within what the grid left out: only values found here count.
  double best = -HUGE_VAL;
  double t = centre + candidate.offset * grid_step;
  for (int iteration = 0; iteration < 12; ++iteration) {
    double sums[3];
    series_at(t / (p * time_step_), sums);
    const Complex decaying = free.amplitude * std::exp(free.root * t);
    const double value = sign * (sums[0] / p + decaying.real());
    const double slope = sign * (sums[1] / p + (free.root * decaying).real());
    const double curvature = sign * (sums[2] / p + (free.root * free.root * decaying).real());
    best = std::max(best, value);
    if (curvature < 0) {
      const double newton = -slope / curvature;
      // So close to the peak the parabola through u, u' and u'' gives its value to about the
      // cube of the step over the period's: below 1e-8.
      if (std::abs(newton) <= kModelStep * grid_step && t + newton >= first && t + newton <= last)
        return std::max(best, value + 0.5 * slope * newton);
    }
    double next =
        curvature < 0 ? t - slope / curvature : t + (slope > 0 ? 0.25 : -0.25) * grid_step;
    next = std::clamp(next, first, last);
    if (std::abs(next - t) <= 1e-4 * grid_step) break;
    t = next;
  }
  return best;
}

void ResponseSpectrum::series_at(double cycles, double sums[3]) const {
  // exp(2πi·j·cycles) for j = 8a + b (a, b < 8) from two tables of exact phases, and block
  // starts 64·(16c + d) the same way: a few roundings each, nothing carried along the bins.
  const auto phase = [cycles](double index) {
    const double turns = index * cycles;
    return std::polar(1.0, kTwoPi * (turns - std::floor(turns)));
  };
  Complex low[8], high[8];
  for (int k = 0; k < 8; ++k) {
    low[k] = phase(k);
    high[k] = phase(8 * k);
  }
  double turn_re[kPhaseBlock], turn_im[kPhaseBlock];
  for (std::size_t k = 0; k < kPhaseBlock; ++k) {
    const Complex turn = high[k / 8] * low[k % 8];
    turn_re[k] = turn.real();
    turn_im[k] = turn.imag();
  }
  Complex block_low[16];
  for (int k = 0; k < 16; ++k) block_low[k] = phase(static_cast<double>(kPhaseBlock) * k);
  const std::size_t bins = weighted_re_.size();
  // One sum a lane of the block, so that the lanes go side by side.
  double s0[kPhaseBlock] = {}, s1[kPhaseBlock] = {}, s2[kPhaseBlock] = {};
  Complex block_high(1.0, 0.0);
  for (std::size_t block = 0, index = 0; block < bins; block += kPhaseBlock, ++index) {
    if (index % 16 == 0) block_high = phase(static_cast<double>(block));
    const Complex start = block_high * block_low[index % 16];
    const double sr = start.real(), si = start.imag();
    const double* ur = weighted_re_.data() + block;
    const double* ui = weighted_im_.data() + block;
    const double* omega = omega_.data() + block;
    const auto lanes = [&](auto count) {
      for (std::size_t k = 0; k < count; ++k) {
        const double pr = sr * turn_re[k] - si * turn_im[k];
        const double pi = sr * turn_im[k] + si * turn_re[k];
        const double re = ur[k] * pr - ui[k] * pi;
        const double im = ur[k] * pi + ui[k] * pr;
        s0[k] += re;
        s1[k] -= omega[k] * im;
        s2[k] -= omega[k] * omega[k] * re;
      }
    };
    if (block + kPhaseBlock <= bins)
      lanes(std::integral_constant<std::size_t, kPhaseBlock>());
    else
      lanes(bins - block);
  }
  sums[0] = sums[1] = sums[2] = 0;
  for (std::size_t k = 0; k < kPhaseBlock; ++k) {
    sums[0] += s0[k];
    sums[1] += s1[k];
    sums[2] += s2[k];
  }
}

double ResponseSpectrum::periodic_on_grid(std::size_t points) {
  const std::size_t nyquist = padded_ / 2;
  history_.resize(points + 1);
  const double scale = 1.0 / static_cast<double>(padded_);  // the inverse is unscaled
  if (points < padded_) {
    // The bins below the grid's own Nyquist frequency, in a transform of the grid's length;
    // the rest is left out, and its share of Σ|U| returned.
    RealTransform& transform = (*transforms_)(points);
    const std::span<Complex> bins = transform.spectrum_buffer();
    const std::size_t kept = points / 2;
    const double half = 0.5 * scale;  // the weight of these bins is 2
    for (std::size_t j = 1; j < kept; ++j)
      bins[j] = Complex(weighted_re_[j] * half, weighted_im_[j] * half);
    bins[0] = Complex(weighted_re_[0] * scale, 0.0);
    bins[kept] = Complex(0.0, 0.0);
    transform.inverse_in_place();
    const std::span<const double> values = transform.signal_buffer();
    std::copy(values.begin(), values.end(), history_.begin());
    history_[points] = history_[0];
    double left_out = tail_from_block_[(kept + kPhaseBlock - 1) / kPhaseBlock];
    for (std::size_t j = kept; j < nyquist + 1 && j % kPhaseBlock != 0; ++j)
      left_out += magnitude_[j];
    return left_out;
  }
  const std::size_t refinement = points / padded_;
  // The grid's points k·refinement + r for each offset r from one transform of the samples'
  // length, the spectrum turned by r/refinement of a sample: cheaper than one long transform.
  RealTransform& transform = (*transforms_)(padded_);
  for (std::size_t r = 0; r < refinement; ++r) {
    const std::span<Complex> bins = transform.spectrum_buffer();
    const double half = 0.5 * scale;  // the weight of the bins but the first and the last is 2
    if (r == 0) {
      for (std::size_t j = 1; j < nyquist; ++j)
        bins[j] = Complex(weighted_re_[j] * half, weighted_im_[j] * half);
      bins[0] = Complex(weighted_re_[0] * scale, 0.0);
      bins[nyquist] = Complex(weighted_re_[nyquist] * scale, 0.0);
    } else {
      const Phases phases(static_cast<double>(r) /
                          (static_cast<double>(refinement) * static_cast<double>(padded_)));
      for (std::size_t block = 0; block <= nyquist; block += kPhaseBlock) {
        const Complex start = phases.start(block, half);
        const std::size_t count = std::min(nyquist + 1 - block, kPhaseBlock);
        for (std::size_t k = 0; k < count; ++k) {
          const Complex phase = phases.turned(start, k);
          const double ur = weighted_re_[block + k], ui = weighted_im_[block + k];
          bins[block + k] =
              Complex(ur * phase.real() - ui * phase.imag(), ur * phase.imag() + ui * phase.real());
        }
      }
      // The mean and the cosine at the samples' Nyquist frequency are real terms of the
      // transform, of weight 1; the latter, turned, is Re(U·exp(i·pi·(n + r/refinement))).
      bins[0] = Complex(weighted_re_[0] * scale, 0.0);
      bins[nyquist] = Complex(2.0 * bins[nyquist].real(), 0.0);
    }
    transform.inverse_in_place();
    const std::span<const double> values = transform.signal_buffer();
    if (refinement == 1) {
      std::copy(values.begin(), values.end(), history_.begin());
    } else if (refinement == 2) {
      // The first offset waits in the upper half, read before it is written over; both go in
      // in one pass in order, as strided writes over the whole grid cost more.
      if (r == 0) {
        std::copy(values.begin(), values.end(), history_.begin() + static_cast<long>(padded_));
      } else {
        for (std::size_t n = 0; n < padded_; ++n) {
          const double first = history_[padded_ + n];
          history_[2 * n] = first;
          history_[2 * n + 1] = values[n];
        }
      }
    } else {
      for (std::size_t n = 0; n < padded_; ++n) history_[n * refinement + r] = values[n];
    }
  }
  history_[points] = history_[0];
  return 0.0;
}

const std::vector<double>& ResponseSpectrum::kernel(std::size_t ratio) {
  if (kernels_.size() <= ratio) kernels_.resize(ratio + 1);
  std::vector<double>& weights = kernels_[ratio];
  if (!weights.empty()) return weights;
  // A Kaiser-windowed sinc: the periodic part lies within a quarter of the grid's rate, its
  // images from three quarters on, and this window passes the one and stops the other within
  // about 5e-9.
  const double width = static_cast<double>(kKernelHalfWidth);
  const double norm = std::cyl_bessel_i(0.0, kKaiserShape);
  for (std::size_t r = 0; r < ratio; ++r) {
    const double fraction = static_cast<double>(r) / static_cast<double>(ratio);
    for (int k = 1 - kKernelHalfWidth; k <= kKernelHalfWidth; ++k) {
      const double x = fraction - static_cast<double>(k);
      const double shape = 1.0 - (x / width) * (x / width);
      const double sinc = x == 0 ? 1.0 : std::sin(kTwoPi / 2.0 * x) / (kTwoPi / 2.0 * x);
      weights.push_back(
          shape <= 0 ? 0.0 : sinc * std::cyl_bessel_i(0.0, kKaiserShape * std::sqrt(shape)) / norm);
    }
  }
  return weights;
}

void ResponseSpectrum::periodic_at_start(std::size_t coarse_refinement, std::size_t refinement,
                                         std::size_t coarse_points) {
  const std::size_t ratio = refinement / coarse_refinement;
  const std::vector<double>& weights = kernel(ratio);
  const std::size_t taps = 2 * kKernelHalfWidth;
  const std::size_t period = history_.size() - 1;  // the periodic part repeats after P·tint
  start_.resize(coarse_points * ratio + 1);
  for (std::size_t m = 0; m < coarse_points; ++m) {
    start_[m * ratio] = history_[m];
    for (std::size_t r = 1; r < ratio; ++r) {
      const double* w = weights.data() + r * taps;
      double value = 0;
      for (std::size_t k = 0; k < taps; ++k)
        value += w[k] * history_[(m + period + k + 1 - kKernelHalfWidth) % period];
      start_[m * ratio + r] = value;
    }
  }
  start_[coarse_points * ratio] = history_[coarse_points % period];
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
