/*
 * Turns doubles into text: std::to_chars gives the shortest exact form, snprintf a rounded one in
 * which the caller sets the number of digits.
 */
#include "plot/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace plot {

std::string data_number(double value) {
  if (!std::isfinite(value)) return "NaN";
  char text[32];
  // The shortest form of a double takes at most 24 characters, so the buffer suffices and
  // result.ec needs no check.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string readable_number(double value, int significant) {
  if (!std::isfinite(value)) return "n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", significant, value);
  return text;
}

}  // namespace plot
