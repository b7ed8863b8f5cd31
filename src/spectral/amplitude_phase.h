// One-sided amplitude, power and phase spectra of a forward spectrum.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "common/constants.h"

namespace spectral {

/// 2 * pi as the phase folding uses it.
using common::kTwoPi;

/// The four one-sided spectra of a record, M = N/2 + 1 values each; index k (0-based) belongs to
/// element k + 1, labelled with the frequency (k + 1) / (N * tint).
struct OneSidedSpectra {
  std::vector<double> series_amplitude;   // amp: 2 |X|, unit of the record
  std::vector<double> fourier_amplitude;  // famp: N tint |X|, unit times s
  std::vector<double> power;              // pamp: one-sided power spectrum, unit^2 times s
  std::vector<double> phase;              // phs: radians in [-2 pi, 0), or 0 where X = 0
};

/// The one-sided spectra of `spectrum` (N values, the forward transform divided by N; only the
/// first M are read) for time step `time_step` (`tint`). The end elements 1 and M are not
/// doubled in the power spectrum. (AMPPHS)
OneSidedSpectra amplitude_phase(std::span<const std::complex<double>> spectrum, double time_step);
/// The same into `out`, whose vectors keep their storage when they already hold M values.
void amplitude_phase(std::span<const std::complex<double>> spectrum, double time_step,
                     OneSidedSpectra& out);

namespace detail {

/// The phase of one element: the argument of `value` moved into [-2 pi, 0) (exactly -2 pi for
/// a positive real value), or 0 for a zero value. The arctangent only ever sees a ratio of
/// magnitude at most 1.
double phase_of(std::complex<double> value);

}  // namespace detail

}  // namespace spectral
