// Response spectra: the peak response of damped single-degree-of-freedom oscillators to a motion.
//
// The motion between its samples is their band-limited interpolation over the padded length P·tint
// (the samples, then zeros up to P points; the trigonometric interpolation of those P points):
//   a(t) = (1/P)·(X0 + 2·Re Σ_{0<j<P/2} Xj·exp(i·omega_j·t) + X_{P/2}·cos(omega_{P/2}·t)).
// The oscillator, at rest at t = 0, follows u'' + 2·zeta·omega_n·u' + omega_n²·u = −a(t); its
// response over [0, P·tint] is the periodic response of each frequency (exact, by the transform)
// plus the free vibration that brings it to rest at t = 0. |u| is taken on a grid with six
// points to the shortest period of note (the spectrum's tail beyond holds less than 1e-3 of Σ|U|):
// - at long periods a grid coarser than the samples, P/2^k points from one short transform of the
//   bins below its own Nyquist frequency (a short transform stays in the cache and costs a few
//   times less than its length says); the bins left out move u by at most their Σ|U|, which
//   every candidate's doubt takes in, and the peaks that could be the largest are found exactly;
// - else the samples' grid (one transform of P points), also where only content up to twice its
//   six-point frequency asks for more: the doubt of its estimates between points then takes in
//   three times the Σ|U| of that content, and the likely peaks are found exactly;
// - else two points a sample, the second offset from the spectrum turned by half a sample (one
//   length of transform for both).
// Each local peak is estimated between grid points by the quartic through five points. Where the
// parabola through three disagrees by more than 1e-4, or the grid asked for more than it gives,
// the peaks that could be the largest are found exactly instead: Newton's method on u' = 0, with
// u, u' and u'' summed term by term over all bins from the response's spectrum and the free
// vibration, the sums side by side in lanes. A long transform on a finer grid would cost more
// than these few sums (a finer grid is the last resort, beyond 16 such peaks). The free vibration
// is not band-limited: at short periods, where it is faster than the grid, it is followed on a
// finer grid over the start alone, until it has died down to 1e-7 of Σ|U|; the periodic part is
// interpolated onto that grid by a windowed sinc from the grid of two points a sample, on which
// it is twice oversampled. Against a time-domain reference (Runge-Kutta on the interpolated
// motion) PSA = omega_n²·max|u| stays within 5.8e-6, a hundred-and-seventieth of the 1e-3
// promised, at periods from 0.01 s to 10 s.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "motion/real_transform.h"

namespace motion {

/// The pseudo-spectral accelerations of one motion, at any period and damping ratio.
class ResponseSpectrum {
 public:
  /// `motion`: its samples at `time_step`; `padded_length` P (even, ≥ motion.size()) the length
  /// over which it is interpolated and the response followed. `transforms` may be shared with
  /// the other motions of a run (used by one thread at a time); by default it is its own.
  ResponseSpectrum(std::span<const double> motion, double time_step, std::size_t padded_length,
                   std::shared_ptr<TransformCache> transforms = nullptr);

  /// PSA = (2π/period)²·max|u| for damping ratio 0 < `damping` < 1, in the motion's units.
  double pseudo_acceleration(double period, double damping);

  /// The grid refinement the last pseudo_acceleration() call used (grid step tint/refinement),
  /// the finer one of its start (0 when there was none), and how many of its peaks were found
  /// exactly.
  std::size_t last_refinement() const { return last_grid_points_ / padded_; }
  /// The points of that grid over the padded length (fewer than P at long periods), and the
  /// points the response's content asked for (six to its shortest period of note).
  std::size_t last_grid_points() const { return last_grid_points_; }
  std::size_t last_wanted_points() const { return last_wanted_points_; }
  std::size_t last_start_refinement() const { return last_start_refinement_; }
  std::size_t last_exact_peaks() const { return last_exact_peaks_; }

  /// A local peak of |u| on a grid: where, its sign, its value there, and its estimate between
  /// the grid points.
  struct Candidate {
    double time, step, value, sign, offset, estimate, uncertainty;
  };
  /// u(t) = free(t) + the periodic response, free(t) = Re(amplitude·exp(root·t)).
  struct FreeVibration {
    std::complex<double> amplitude, root;
  };

 private:
  /// Fills history_ with the periodic response on the grid of `points` points over
  /// [0, P·tint] (a power of two), its last point the first one again. A grid coarser than the
  /// samples holds the bins below its Nyquist frequency alone: returns P·Σ|U| of those left out
  /// (0 on the others), a bound on how far its values are from u's.
  double periodic_on_grid(std::size_t points);
  /// Fills start_ with the periodic response on the grid time_step/refinement over the first
  /// `coarse_points` steps of history_'s grid (time_step/coarse_refinement), interpolated.
  void periodic_at_start(std::size_t coarse_refinement, std::size_t refinement,
                         std::size_t coarse_points);
  /// The interpolation weights for the offsets k/ratio between the points of a grid.
  const std::vector<double>& kernel(std::size_t ratio);
  /// The peak of sign·u near the grid point of `candidate`, found exactly.
  double exact_peak(const Candidate& candidate, const FreeVibration& free);
  /// P times u, u' and u'' of the periodic response at t = cycles·P·tint, term by term.
  void series_at(double cycles, double sums[3]) const;

  double time_step_;
  std::size_t padded_;
  std::vector<std::complex<double>> spectrum_;  // X, P/2 + 1 bins
  std::vector<double> spectrum_re_, spectrum_im_, omega_;
  std::vector<double> weight_;  // 1 for the mean and the Nyquist bin, 2 for the others
  std::vector<double> weighted_re_, weighted_im_;  // weight·U, P/2 + 1 bins
  std::vector<double> magnitude_;        // |Re U| + |Im U|, doubled for the bins of both signs
  std::vector<double> tail_from_block_;  // Σ magnitude_ from each block of bins on
  std::vector<double> history_;          // u on the grid of the whole length
  std::vector<double> start_;            // u on the finer grid of the start
  std::vector<double> maxima_, start_maxima_;  // the largest |u| of each block of a grid
  std::vector<std::vector<double>> kernels_;   // by the ratio of the grids
  std::vector<Candidate> candidates_;
  std::shared_ptr<TransformCache> transforms_;
  std::size_t last_grid_points_ = 0, last_wanted_points_ = 0, last_start_refinement_ = 0,
              last_exact_peaks_ = 0;
};

/// PSA of `motion` at every period, for one damping ratio, over the padded length P.
std::vector<double> pseudo_accelerations(std::span<const double> motion, double time_step,
                                         std::size_t padded_length, std::span<const double> periods,
                                         double damping);

/// `count` periods from `first` to `last` [s], equally spaced in their logarithm.
std::vector<double> log_spaced_periods(double first, double last, int count);

}  // namespace motion
