// Numbers as the plots and the report show them. The run files keep their own fixed layouts;
// these are for people and for gnuplot only.
#pragma once

#include <string>

namespace plot {

/// The shortest text that reads back as exactly `value`, for the data files; NaN for a value
/// that is not finite (gnuplot leaves such a point out).
std::string data_number(double value);

/// `value` with `significant` digits, in plain or exponent notation as fits ("2.13", "0.0122",
/// "1.5e-05"); "n/a" for a value that is not finite.
std::string readable_number(double value, int significant = 4);

}  // namespace plot
