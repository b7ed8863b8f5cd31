// Response spectra: the peak response of damped single-degree-of-freedom oscillators to a motion.
//
// The motion between its samples is their band-limited interpolation over the padded length P·tint
// (the samples, then zeros up to P points; the trigonometric interpolation of those P points):
//   a(t) = (1/P)·(X0 + 2·Re Σ_{0<j<P/2} Xj·exp(i·omega_j·t) + X_{P/2}·cos(omega_{P/2}·t)).
// The oscillator, at rest at t = 0, follows u'' + 2·zeta·omega_n·u' + omega_n²·u = −a(t); its
// response over [0, P·tint] is the periodic response of each frequency (exact, by the transform)
// plus the free vibration that brings it to rest at t = 0. |u| is taken on a grid tint/L, L = 2
// where the response holds content of note up to the samples' Nyquist frequency, else 1, and
// each local peak is estimated between grid points by the quartic through five points. Where the
// parabola through three disagrees by more than 1e-4, the peaks that could be the largest are
// found exactly instead: Newton's method on u' = 0, with u, u' and u'' summed term by term from
// the response's spectrum and the free vibration. A long transform on a finer grid would cost
// more than these few sums. Against a time-domain reference (Runge-Kutta on the interpolated
// motion) PSA = omega_n²·max|u| stays within 1.4e-5, a seventieth of the 1e-3 promised, at periods
// from 0.01 s to 10 s.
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
  /// and how many of its peaks were found exactly.
  std::size_t last_refinement() const { return last_refinement_; }
  std::size_t last_exact_peaks() const { return last_exact_peaks_; }

  /// A local peak of |u| on the grid: where, its sign, and its estimate between grid points.
  struct Candidate {
    std::size_t index;
    double sign, offset, estimate, uncertainty;
  };
  /// u(t) = free(t) + the periodic response, free(t) = Re(amplitude·exp(root·t)).
  struct FreeVibration {
    std::complex<double> amplitude, root;
  };

 private:
  /// Fills history_ with u on the grid time_step/refinement over [0, P·tint].
  void response_on_grid(std::size_t refinement, const FreeVibration& free, double bound);
  /// The peak of sign·u near the grid point of `candidate`, found exactly.
  double exact_peak(const Candidate& candidate, double grid_step, const FreeVibration& free);

  double time_step_;
  std::size_t padded_;
  std::vector<std::complex<double>> spectrum_;  // X, P/2 + 1 bins
  std::vector<std::complex<double>> response_;  // U, P/2 + 1 bins
  std::vector<double> spectrum_re_, spectrum_im_, omega_;
  std::vector<double> weight_;     // 1 for the mean and the Nyquist bin, 2 for the others
  std::vector<double> magnitude_;  // |Re U| + |Im U|, doubled for the bins of both signs
  std::vector<double> history_;
  std::vector<Candidate> candidates_;
  std::shared_ptr<TransformCache> transforms_;
  std::size_t last_refinement_ = 1, last_exact_peaks_ = 0;
};

/// PSA of `motion` at every period, for one damping ratio, over the padded length P.
std::vector<double> pseudo_accelerations(std::span<const double> motion, double time_step,
                                         std::size_t padded_length, std::span<const double> periods,
                                         double damping);

/// `count` periods from `first` to `last` [s], equally spaced in their logarithm.
std::vector<double> log_spaced_periods(double first, double last, int count);

}  // namespace motion
