// The record spectral pipeline: filtering a record in the frequency domain.
#pragma once

#include <span>

#include "spectral/amplitude_phase.h"
#include "spectral/fft.h"

namespace spectral {

/// The settings the pipelines read.
struct FilterSettings {
  double time_step = 0;  // tint
  double bandwidth = 0;  // band
  double low_cut = 0;    // lowcut
  double high_cut = 0;   // highcut
};

/// The work buffers of the record pipelines, sized by the first transform of a run and reused by
/// every later one of the same length: the spectrum (N values) and its one-sided spectra.
struct SpectralBuffers {
  std::vector<std::complex<double>> spectrum;
  OneSidedSpectra spectra;
};

/// Replaces `record` (N values, a power of two >= 2) by its filtered self: forward transform,
/// ideal band-pass, Parzen smoothing of the power spectrum, smoothed amplitude imposed with the
/// phase kept, inverse transform, real part, with the twiddle factors of both directions
/// prepared in `plan` (length N). A refused bandwidth stops the run. (FFT_FILTER)
void filter_record(std::span<double> record, const FilterSettings& settings,
                   const TransformPlan& plan);
/// The same with the run's work buffers.
void filter_record(std::span<double> record, const FilterSettings& settings,
                   const TransformPlan& plan, SpectralBuffers& buffers);

namespace detail {

/// filter_record building its own twiddles, for tests and benchmarks.
void filter_record(std::span<double> record, const FilterSettings& settings);

}  // namespace detail

}  // namespace spectral
