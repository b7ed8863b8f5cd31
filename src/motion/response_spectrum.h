// Response spectra: the peak response of damped single-degree-of-freedom oscillators to a motion.
//
// The motion between its samples is their band-limited interpolation over the padded length P·tint
// (the samples, then zeros up to P points; the trigonometric interpolation of those P points):
//   a(t) = (1/P)·(X0 + 2·Re Σ_{0<j<P/2} Xj·exp(i·omega_j·t) + X_{P/2}·cos(omega_{P/2}·t)).
// The oscillator, at rest at t = 0, follows u'' + 2·zeta·omega_n·u' + omega_n²·u = −a(t); its
// response over [0, P·tint] is the periodic response of each frequency (exact, by the transform)
// plus the free vibration that brings it to rest at t = 0. The peak of |u| is searched on a grid
// fine enough for the response's own frequency content (about 24 points to its shortest period
// of note), and refined between grid points by a parabola through the three points around each
// candidate, so PSA = omega_n²·max|u| stays within 1e-3 of the exact value at every period.
#pragma once

#include <complex>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "motion/real_transform.h"

namespace motion {

/// The pseudo-spectral accelerations of one motion, at any period and damping ratio.
class ResponseSpectrum {
 public:
  /// `motion`: its samples at `time_step`; `padded_length` P (even, ≥ motion.size()) the length
  /// over which it is interpolated and the response followed.
  ResponseSpectrum(std::span<const double> motion, double time_step, std::size_t padded_length);

  /// PSA = (2π/period)²·max|u| for damping ratio 0 < `damping` < 1, in the motion's units.
  double pseudo_acceleration(double period, double damping);

  /// The grid refinement the last pseudo_acceleration() call used (grid step tint/refinement).
  std::size_t last_refinement() const { return last_refinement_; }

 private:
  RealTransform& transform(std::size_t n);

  double time_step_;
  std::size_t padded_;
  std::vector<std::complex<double>> spectrum_;  // X, P/2 + 1 bins
  std::vector<std::complex<double>> response_;  // U, P/2 + 1 bins
  std::vector<double> magnitude_tail_;
  std::vector<double> history_;
  std::map<std::size_t, std::unique_ptr<RealTransform>> transforms_;
  std::size_t last_refinement_ = 1;
};

/// PSA of `motion` at every period, for one damping ratio, over the padded length P.
std::vector<double> pseudo_accelerations(std::span<const double> motion, double time_step,
                                         std::size_t padded_length,
                                         std::span<const double> periods, double damping);

/// `count` periods from `first` to `last` [s], equally spaced in their logarithm.
std::vector<double> log_spaced_periods(double first, double last, int count);

}  // namespace motion
