// The peak of a stationary random motion from its spectral moments: peak factors and the rms
// durations of the oscillator corrections.
//
// peak = peak factor × sqrt(m0 / D_rms). The peak factor counts zero crossings or extrema over
// the ground-motion duration D_gm; D_rms is D_gm for the motion itself and, with an oscillator
// correction, longer for a lightly damped oscillator driven by a short motion.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rvt/spectral_moments.h"

namespace rvt {

enum class PeakCalculator {
  kV75,    ///< Vanmarcke (1975), D_gm for rms and zero crossings
  kCLH56,  ///< Cartwright & Longuet-Higgins (1956), D_gm for rms and extrema
  kBJ84,   ///< CLH56's peak factor, the rms duration of Boore & Joyner (1984)
  kLP99,   ///< CLH56's peak factor, the rms duration of Liu & Pezeshk (1999)
  kBT15,   ///< V75's peak factor, the rms duration of Boore & Thompson (2015)
};

std::string_view peak_calculator_name(PeakCalculator calculator);
std::optional<PeakCalculator> peak_calculator_named(std::string_view name);

/// The floors of the counts, as the literature takes them (Boore 2003): at least 1.33 zero
/// crossings (V75) and 2 extrema (CLH56) whatever the duration.
inline constexpr double kLeastZeroCrossings = 1.33;
inline constexpr double kLeastExtrema = 2.0;

/// Vanmarcke (1975): ∫₀^∞ [1 − F(z)] dz with F(z) = (1 − e^{−z²/2})·exp(−N_z·e^{−z²/2}·
/// (1 − e^{−√(π/2)·δ_e·z}) / (1 − e^{−z²/2})), N_z = max(1.33, D/π·√(m2/m0)), δ_e = δ^1.2,
/// δ = √(1 − m1²/(m0·m2)).
double v75_peak_factor(const Moments& m, double duration);
/// Cartwright & Longuet-Higgins (1956): √2·∫₀^∞ [1 − (1 − ξ·e^{−z²})^N_e] dz with
/// ξ = m2/√(m0·m4), N_e = max(2, D/π·√(m4/m2)).
double clh56_peak_factor(const Moments& m, double duration);

/// Boore & Joyner (1984): D_rms = D_gm + D_0·γ³/(γ³ + 1/3), γ = D_gm/T_0, D_0 = T_0/(2πζ).
double bj84_rms_duration(double duration, double period, double damping);
/// Liu & Pezeshk (1999): D_rms = D_gm + D_0·γ²/(γ² + α), α = √(2π·(1 − m1²/(m0·m2))), with the
/// oscillator response's moments.
double lp99_rms_duration(double duration, double period, double damping, const Moments& m);

/// One region's table of Boore & Thompson (2015): the coefficients c1..c7 at a grid of
/// magnitudes and point-source distances.
class Bt15Table {
 public:
  /// Parses the text of a coefficient file (a title line, "nm, nr:", the counts, a header
  /// line, then M, R, c1..c7 and two more numbers a row). Throws std::invalid_argument with
  /// the line named when it is not such a table.
  static Bt15Table parse(std::string_view text);

  double least_magnitude() const { return magnitudes_.front(); }
  double largest_magnitude() const { return magnitudes_.back(); }
  double least_distance() const { return distances_.front(); }
  double largest_distance() const { return distances_.back(); }
  bool covers(double magnitude, double distance) const;

  /// D_rms/D_gm for an oscillator of `period` and `damping` after a motion of duration
  /// `duration`: ln of the ratio of each of the four table points around (magnitude, ln
  /// distance), interpolated bilinearly. Throws std::out_of_range outside the table.
  double rms_duration_ratio(double magnitude, double distance, double period, double damping,
                            double duration) const;

 private:
  std::vector<double> magnitudes_, distances_;     // increasing
  std::vector<std::vector<double>> coefficients_;  // [i_m · nr + i_r] → c1..c7
};

/// What the peak of one motion needs beyond its moments.
struct PeakModel {
  PeakCalculator calculator = PeakCalculator::kV75;
  double duration = 0.0;            ///< D_gm [s]
  double magnitude = 0.0;           ///< for BT15
  double distance = 0.0;            ///< km, for BT15
  const Bt15Table* bt15 = nullptr;  ///< for BT15
};

/// The peak of a motion of moments `m` (no oscillator: D_rms = D_gm).
double peak(const Moments& m, const PeakModel& model);
/// The peak response of an oscillator of `period` and `damping`, `m` the moments of its
/// response, with the calculator's rms duration.
double oscillator_peak(const Moments& m, const PeakModel& model, double period, double damping);

}  // namespace rvt
