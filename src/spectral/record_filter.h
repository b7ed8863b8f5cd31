// The record pipelines: filtering a record in the frequency domain, and writing its spectra.
#pragma once

#include <ostream>
#include <span>
#include <vector>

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
/// phase kept, inverse transform, real part. A refused bandwidth stops the run. (FFT_FILTER)
void filter_record(std::span<double> record, const FilterSettings& settings);
/// The same with the twiddle factors of both directions prepared (length N), for a caller that
/// transforms records of this length again.
void filter_record(std::span<double> record, const FilterSettings& settings,
                   const TransformPlan& plan);
/// The same with the run's work buffers.
void filter_record(std::span<double> record, const FilterSettings& settings,
                   const TransformPlan& plan, SpectralBuffers& buffers);

/// Filters `work` in place (as filter_record), writes the header line and the M = N/2 + 1 rows of
/// the spectra of the filtered record to `spectrum_file` and returns the Fourier series
/// amplitude (`amp`, M values). A refused bandwidth stops the run before anything is
/// written. (OPT_FFT_DAT)
std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings);
/// The same with the twiddle factors prepared (length N).
std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings, const TransformPlan& plan);
/// The same with the run's work buffers; the returned amplitude is taken from them.
std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings, const TransformPlan& plan,
                                  SpectralBuffers& buffers);

}  // namespace spectral
