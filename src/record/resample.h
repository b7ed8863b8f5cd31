// Band-limited change of the time step of a record.
#pragma once

#include <span>
#include <vector>

namespace record {

/// A resampled record and the low-pass that kept it free of aliases.
struct Resampled {
  std::vector<double> values;
  double time_step = 0.0;     ///< the new time step (s)
  bool low_pass = false;      ///< false when the step got shorter: nothing needed removing
  double pass_edge_hz = 0.0;  ///< full amplitude up to here (0.8 of the new Nyquist frequency)
  double stop_edge_hz = 0.0;  ///< nothing from here up (the new Nyquist frequency)
};

/// Resamples `values` (time step `dt`) at `new_dt` by Fourier interpolation: the record,
/// padded with zeros, is one period T = N dt = M new_dt of a trigonometric series that is
/// evaluated at the new times. Going to a longer step, the series is first multiplied by a
/// cosine low-pass, 1 up to 0.8 of the new Nyquist frequency 1/(2 new_dt) and 0 from it on,
/// so nothing above the new Nyquist frequency folds back. The result covers the record's
/// duration: floor((n - 1) dt / new_dt) + 1 values.
Resampled resample(std::span<const double> values, double dt, double new_dt);

}  // namespace record
