// The only code that knows the text layouts of numbers in the run files.
#pragma once

#include <string>
#include <string_view>

namespace common {

/// Appends `value` in exponent form "0.dddddddE+xx", right-aligned in `width` characters with
/// `digits` significant digits, rounded to nearest (exact ties to even). Zero and negative zero
/// give 0.0000000E+00; a three-digit exponent drops the E; NaN and infinities are written as
/// NaN, Infinity, -Infinity. A value that does not fit fills the field with '*'.
void append_e_field(std::string& out, double value, int width, int digits);
std::string e_field(double value, int width, int digits);

/// Parses a number in the E-field layout append_e_field() writes at 7 digits: blanks, an
/// optional minus sign, "0." and seven digits, then E with a sign and two digits or a sign and
/// three digits; or NaN, Infinity, -Infinity. False for anything else.
bool parse_e_field(std::string_view field, double& value);

/// Appends `value` right-aligned in `width` characters ('*' when it does not fit).
void append_i_field(std::string& out, long long value, int width);
std::string i_field(long long value, int width);

/// `text` cut or blank-filled to exactly `width` characters.
void append_a_field(std::string& out, std::string_view text, int width);
std::string a_field(std::string_view text, int width);

}  // namespace common
