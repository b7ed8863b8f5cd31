// Facts of the run files that every program reading or writing them shares.
#pragma once

namespace common {

/// The frequency [Hz] of row (element) k of a one-sided spectrum of N = `n_points` values
/// sampled every `time_step` seconds: k / (N·tint), in this order of operations.
inline double row_frequency(int k, int n_points, double time_step) {
  return static_cast<double>(k) / (static_cast<double>(n_points) * time_step);
}

/// The lines the record reader writes to the spectrum file "Acci-yx.frd" when it stops the
/// run: no such frag or no values, and a value line that cannot be read.
inline constexpr const char* kNoDataLine = "** Frag do not exit or Data do not exit **";
inline constexpr const char* kReadErrorLine = "** Read error occurs **";

}  // namespace common
