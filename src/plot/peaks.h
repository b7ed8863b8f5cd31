// Peaks of a curve sampled at increasing frequencies.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace plot {

struct Peak {
  std::size_t index = 0;  ///< 0-based sample
  double frequency = 0.0;
  double value = 0.0;
};

/// The largest finite value, the first of equal ones; none when no value is finite.
std::optional<Peak> highest_point(std::span<const double> frequency, std::span<const double> value);

/// The local maximum of lowest frequency: the curve rises to it and falls after it. A flat top
/// counts once, at its middle sample. A curve that only rises or only falls at the ends of
/// the range has no peak there, since the maximum may lie outside the samples.
std::optional<Peak> first_peak(std::span<const double> frequency, std::span<const double> value);

}  // namespace plot
