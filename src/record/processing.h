// The record's numerical steps, free of input and output: units, mean and trend, taper, peak
// and the Arias-intensity window.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace record {

/// Units of acceleration the converter knows. gal is cm/s².
enum class Unit { kGal, kG, kMetrePerSecond2 };

/// Standard gravity, 980.665 cm/s² (the value the databases use to state records in g).
inline constexpr double kGalPerG = 980.665;

/// How many gal one `unit` is: 1, 980.665 or 100.
double gal_per_unit(Unit unit);
/// "gal", "g" or "m/s2".
std::string_view unit_name(Unit unit);
/// The unit named "gal", "g" or "m/s2" (also "cm/s2"); nothing for any other text.
std::optional<Unit> unit_from_name(std::string_view name);

/// Multiplies every value by the factor from `from` to `to` (nothing when they are equal).
void convert_units(std::span<double> values, Unit from, Unit to);

/// Subtracts the mean of the values.
void remove_mean(std::span<double> values);

/// Subtracts the least-squares straight line through the values against their index (the
/// time step does not change the line's values at the samples).
void remove_linear_trend(std::span<double> values);

/// Multiplies the first and the last `count` values by a half cosine bell rising from 0:
/// w(i) = (1 - cos(pi i / count)) / 2 for i = 0 .. count - 1, mirrored at the end.
/// `count` may be at most half the values.
void cosine_taper(std::span<double> values, std::size_t count);

/// The value of largest magnitude (the first of equals) and its index; index 0 and value 0
/// for an empty record.
struct Peak {
  std::size_t index = 0;
  double value = 0.0;
};
Peak find_peak(std::span<const double> values);

/// Arias intensity pi/(2 g) * sum(a²) * dt in m/s, for values in `unit` at step `dt` s.
double arias_intensity(std::span<const double> values, double dt, Unit unit);

/// The block of consecutive values kept when a record must be cut to `max_count` values.
struct AriasWindow {
  std::size_t first = 0;       ///< index of the first value kept
  std::size_t count = 0;       ///< values kept
  std::size_t index_5 = 0;     ///< first index where the running sum of a² reaches 5 %
  std::size_t index_95 = 0;    ///< first index where it reaches 95 %
  double kept_fraction = 1.0;  ///< share of the whole sum of a² inside the block
};

/// Chooses `min(max_count, size)` consecutive values around the 5–95 % Arias-intensity
/// window (Husid's running sum of a²): centred on that window when it fits, otherwise the
/// block that holds the largest share of the sum. A record of zeros keeps its first values.
AriasWindow choose_arias_window(std::span<const double> values, std::size_t max_count);

}  // namespace record
