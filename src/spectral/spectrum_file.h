// The spectrum file: a header line and one row of seven fields per one-sided frequency.
#pragma once

#include <ostream>

#include "spectral/amplitude_phase.h"

namespace spectral {

/// The header line of the spectrum file, without its line end.
inline constexpr const char* kSpectrumHeader = "  No., Freq., Period., Amp., F.Amp., P.Amp., Phase";

/// Writes the header line. (MSG_NAME_COL)
void write_spectrum_header(std::ostream& out);

/// Writes one row per element k = 1..M of `spectra`: k, the frequency k / (N * tint), the
/// period 1 / frequency, amp, famp, pamp and phase, joined by ", " (I5 then six E15.7 fields).
/// (OPT_FFT_FRD)
void write_spectrum_rows(std::ostream& out, const OneSidedSpectra& spectra, int n_points,
                         double time_step);

}  // namespace spectral
