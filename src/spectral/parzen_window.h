// Smoothing of a one-sided power spectrum with the Parzen spectral window.
#pragma once

#include <array>
#include <span>

namespace spectral {

/// The console lines of the bandwidths the window cannot realise on a record's frequency grid.
inline constexpr const char* kBandTooNarrowLine = " /BANDWIDTH OF SPECTRUM WINDOW IS TOO NARROW";
inline constexpr const char* kBandTooWideLine = " /BANDWIDTH OF SPECTRUM WINDOW IS TOO WIDE";
inline constexpr const char* kBandNegativeLine = " /BANDWIDTH OF SPECTRUM WINDOW IS NEGATIVE";

/// Most weights a window may have: the centre and 100 steps to each side.
inline constexpr int kMaxWindowHalfWidth = 101;

namespace detail {

/// The Parzen window of one bandwidth sampled on one frequency grid.
struct ParzenWindow {
  double u = 0;        ///< lag-window length 1.854305 / band over the record duration
  int half_width = 0;  ///< L: weights of the centre and of L - 1 steps to each side
  std::array<double, kMaxWindowHalfWidth> weights{};  ///< weights[d]: d steps from the centre
};

/// The window of bandwidth `bandwidth` Hz (`band`, > 0) for a record of `n_points` points at
/// time step `time_step`, cut at its first zero on each side. Stops the run (plain stop) with
/// the console line of a bandwidth that is negative, too narrow (the lag window would exceed
/// half the record) or too wide (more than kMaxWindowHalfWidth weights).
ParzenWindow parzen_window(int n_points, double time_step, double bandwidth);

}  // namespace detail

/// Smooths the one-sided power spectrum `power` (`pamp`, M = N/2 + 1 values) in place with the
/// Parzen window of `bandwidth` Hz (none for 0), folding what falls beyond either end back onto
/// the spectrum, and sets `fourier_amplitude` (`famp`, M values) from the smoothed power. A
/// refused bandwidth stops the run before either array is touched. (SWIN)
void parzen_smooth(std::span<double> fourier_amplitude, std::span<double> power, int n_points,
                   double time_step, double bandwidth);

}  // namespace spectral
