// Spectral moments of a one-sided Fourier amplitude spectrum on a frequency grid, and the grid
// they are integrated on: logarithmically spaced, so that a resonance of relative width ζ gets
// the same number of points at every frequency.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace rvt {

/// m_k = 2·∫₀^∞ (2πf)^k |A(f)|² df for k = 0, 1, 2, 4 (Boore 2003, Pure Appl. Geophys. 160).
struct Moments {
  double m0 = 0.0, m1 = 0.0, m2 = 0.0, m4 = 0.0;
};

/// A frequency grid fine in proportion to frequency, made of uniform pieces, one an octave:
/// piece k runs from a_k = f_lo·2^k to 2·a_k in steps of a_k/m (m = ⌈1/d_ln⌉, even), so that
/// every point is a whole multiple j·df_k of its piece's step (what the ground's transfer
/// functions are computed at) and the relative step lies between d_ln/2 and d_ln. The last
/// piece ends at the first point at or beyond f_hi. The weights are Simpson's on each piece,
/// so that Σ w_i·g(f_i) ≈ ∫ g(f) df.
struct FrequencyGrid {
  struct Piece {
    double df = 0.0;            ///< Hz
    std::size_t first_bin = 0;  ///< the piece's first point is first_bin·df
    std::size_t first = 0;      ///< its index in `frequency`
    std::size_t count = 0;      ///< its points, both ends included
  };
  std::vector<double> frequency;  ///< Hz, increasing
  std::vector<double> weight;     ///< Hz
  std::vector<Piece> pieces;      ///< consecutive pieces share their end point

  std::size_t size() const { return frequency.size(); }
};

/// The grid from `f_lo` to `f_hi` (0 < f_lo < f_hi) with relative steps of at most `d_ln`
/// (> 0).
FrequencyGrid log_grid(double f_lo, double f_hi, double d_ln);

/// The moments of the power spectrum `power` (|A|² at the grid's frequencies).
Moments moments(const FrequencyGrid& grid, std::span<const double> power);

/// |H|² of a single-degree-of-freedom oscillator of natural frequency `fn` [Hz] and damping
/// ratio `damping` at `f` [Hz]: the pseudo-acceleration per unit ground acceleration,
/// fn⁴ / ((fn² − f²)² + (2ζ·f·fn)²).
inline double oscillator_power(double f, double fn, double damping) {
  const double a = fn * fn - f * f, b = 2.0 * damping * f * fn;
  return fn * fn * fn * fn / (a * a + b * b);
}

/// The moments of the oscillator's response to `power`.
Moments oscillator_moments(const FrequencyGrid& grid, std::span<const double> power, double fn,
                           double damping);

}  // namespace rvt
