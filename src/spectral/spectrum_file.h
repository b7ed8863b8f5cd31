// The spectrum file: a header line and one row of seven fields per one-sided frequency.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <vector>

#include "spectral/amplitude_phase.h"
#include "spectral/record_filter.h"

namespace spectral {

/// The header line of the spectrum file, without its line end.
inline constexpr const char* kSpectrumHeader = "  No., Freq., Period., Amp., F.Amp., P.Amp., Phase";

/// The length of a row: I5 and six E15.7, each after ", ".
inline constexpr int kSpectrumRowLength = 107;

/// Writes the header line. (MSG_NAME_COL)
void write_spectrum_header(std::ostream& out);

/// Writes one row per element k = 1..M of `spectra`: k, the frequency k / (N * tint), the
/// period 1 / frequency, amp, famp, pamp and phase, joined by ", " (I5 then six E15.7 fields).
/// (OPT_FFT_FRD)
void write_spectrum_rows(std::ostream& out, const OneSidedSpectra& spectra, int n_points,
                         double time_step);

/// Filters `work` in place (as filter_record), writes the header line and the M = N/2 + 1 rows of
/// the spectra of the filtered record to `spectrum_file` and returns the Fourier series
/// amplitude (`amp`, M values), with the twiddle factors prepared in `plan` (length N). A
/// refused bandwidth stops the run before anything is written. (OPT_FFT_DAT)
std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings, const TransformPlan& plan);
/// The same with the run's work buffers; the returned amplitude is taken from them.
std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings, const TransformPlan& plan,
                                  SpectralBuffers& buffers);

/// One row of the spectrum file: element `number` of the one-sided spectra of the record.
struct SpectrumRow {
  int number = 0;
  double frequency = 0.0;          // Freq. [Hz]
  double period = 0.0;             // Period. [s]
  double series_amplitude = 0.0;   // Amp.
  double fourier_amplitude = 0.0;  // F.Amp.
  double power = 0.0;              // P.Amp.
  double phase = 0.0;              // Phase [rad]
};

/// Reads the spectrum file "Acci-yx.frd": its header line, then rows 1, 2, ... in order, to
/// the end of the file; at least one row.
std::vector<SpectrumRow> read_spectrum_file(std::istream& in);  // throws common::BadRunFile

namespace detail {

/// write_spectra building its own twiddles, for tests.
std::vector<double> write_spectra(std::ostream& spectrum_file, std::span<double> work,
                                  const FilterSettings& settings);

}  // namespace detail

}  // namespace spectral
