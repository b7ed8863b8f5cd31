// Equivalent-linear properties that depend on frequency: each layer's effective strain per
// frequency from the strain's Fourier spectrum at its middle, the curves' modulus and damping at
// it, iterated to agreement. Kernels free of I/O.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ground.h"
#include "eql/eql_mode.h"
#include "eql/equivalent_linear.h"
#include "eql/soil.h"
#include "motion/ground_transfer.h"
#include "motion/varying_ground.h"

namespace eql {

/// The frequencies on which the properties are computed and written: i·step_hz, i = 0 .. M,
/// M = min(N/2, kMostPropertyFrequencies) (at least 1), step_hz·M the Nyquist frequency of
/// tint. Every padded length's bins are at most half a step apart.
inline constexpr std::size_t kMostPropertyFrequencies = 512;
struct PropertyGrid {
  double step_hz = 0.0;
  std::size_t points = 0;
};
PropertyGrid property_grid(std::size_t n, double time_step);

/// The spectrum-weighted mean frequency f̄ = ∫f·A df / ∫A df of the amplitudes A at j·df, by
/// the trapezoidal rule over every bin (Kausel and Assimaki 2002); 0 when ∫A is 0.
double mean_frequency(std::span<const double> amplitude, double df);

/// The fit of the strain spectrum above f̄: A/Ā ≈ exp(−a·x)·x^(−b), x = f/f̄.
struct Ka02Fit {
  double mean_frequency = 0.0;  ///< f̄
  double mean_strain = 0.0;     ///< Ā = (1/f̄)∫₀^f̄ A df
  double a = 0.0, b = 0.0;
};

/// The strain at each grid frequency by Kausel and Assimaki's smoothed spectrum:
/// `effective`·shape(f), shape 1 up to f̄ and min(1, exp(−a·x)·x^(−b)) above it, a and b the
/// least-squares fit of ln(A/Ā) ≈ −a·x − b·ln x over the bins above f̄ (no fit: shape 1). The
/// zero frequency takes the first frequency's value.
std::vector<double> ka02_strains(std::span<const double> amplitude, double df, double effective,
                                 const PropertyGrid& grid, Ka02Fit* fit = nullptr);

/// The strain at each grid frequency by the strain spectrum over its peak: A_i, the mean of
/// the amplitudes of the bins nearest to grid frequency i; `effective` up to the peak's
/// frequency (over i ≥ 1), `effective`·A_i/A_peak above it. The zero frequency takes the first
/// frequency's value.
std::vector<double> fdel_strains(std::span<const double> amplitude, double df, double effective,
                                 const PropertyGrid& grid);

struct FrequencyDependentResult {
  /// Every analysis, its row per layer that at the strain spectrum's mean frequency; the
  /// properties those of the last analysis's strains at its mean frequency.
  IterationResult iteration;
  /// The strain-compatible properties of the computational soil layers on the grid.
  motion::FrequencyProperties properties;
  /// The strain [%] on the grid from which they came, per layer.
  std::vector<std::vector<double>> strain_pct;
};

/// The equivalent-linear iteration of `iterate` with properties that depend on frequency
/// (`mode` kKa02 or kFdel), by substitution: the first analysis takes the small-strain
/// properties at every frequency; each analysis's strains give, per layer and grid frequency,
/// the curve's modulus and damping, which the next analysis takes. Its residual and change
/// are taken on the properties at each layer's mean frequency, the stop as for `iterate`.
FrequencyDependentResult iterate_frequency_dependent(EqlMode mode, std::span<const double> input,
                                                     const IterationSettings& settings,
                                                     std::span<const common::Layer> layers,
                                                     std::span<const LayerCurve> curves,
                                                     const motion::GroundModel& model = {},
                                                     std::span<const std::string> names = {});

}  // namespace eql
