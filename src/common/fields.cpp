#include "common/fields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace common {

namespace {

void append_right_aligned(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  out.append(text);
}

}  // namespace

void append_e_field(std::string& out, double value, int width, int digits) {
  if (std::isnan(value)) return append_right_aligned(out, "NaN", width);
  if (std::isinf(value))
    return append_right_aligned(out, value > 0 ? "Infinity" : "-Infinity", width);
  if (digits < 1) digits = 1;
  if (digits > 40) digits = 40;

  // Room for a sign, "0.", the digits and an exponent of up to three digits.
  char text[64];
  int length = 0;
  int exponent = 0;
  const bool negative = value < 0;  // a negative zero is written as zero
  char mantissa[48];
  if (value == 0.0) {
    for (int i = 0; i < digits; ++i) mantissa[i] = '0';
  } else {
    // to_chars rounds the exact binary value to `digits` significant digits, ties to even.
    char sci[64];
    const auto result = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                      std::chars_format::scientific, digits - 1);
    // sci holds d[.ddd]e±xx
    const char* p = sci;
    int n = 0;
    for (; p < result.ptr && *p != 'e'; ++p)
      if (*p != '.') mantissa[n++] = *p;
    int decimal_exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), result.ptr, decimal_exponent);
    exponent = decimal_exponent + 1;
  }
  if (negative) text[length++] = '-';
  text[length++] = '0';
  text[length++] = '.';
  for (int i = 0; i < digits; ++i) text[length++] = mantissa[i];
  const int magnitude = std::abs(exponent);
  if (magnitude < 100) text[length++] = 'E';
  text[length++] = exponent < 0 ? '-' : '+';
  if (magnitude >= 100) text[length++] = static_cast<char>('0' + magnitude / 100);
  text[length++] = static_cast<char>('0' + magnitude / 10 % 10);
  text[length++] = static_cast<char>('0' + magnitude % 10);
  append_right_aligned(out, std::string_view(text, static_cast<std::size_t>(length)), width);
}

std::string e_field(double value, int width, int digits) {
  std::string out;
  append_e_field(out, value, width, digits);
  return out;
}

void append_i_field(std::string& out, long long value, int width) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, value);
  append_right_aligned(out, std::string_view(text, static_cast<std::size_t>(result.ptr - text)),
                       width);
}

std::string i_field(long long value, int width) {
  std::string out;
  append_i_field(out, value, width);
  return out;
}

void append_a_field(std::string& out, std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    out.append(text.substr(0, w));
  } else {
    out.append(text);
    out.append(w - text.size(), ' ');
  }
}

std::string a_field(std::string_view text, int width) {
  std::string out;
  append_a_field(out, text, width);
  return out;
}

bool parse_e_field(std::string_view field, double& value) {
  // Right-aligned in its field: blanks only on the left.
  if (field.empty() || field.back() == ' ') return false;
  const std::string_view text = field.substr(field.find_first_not_of(' '));
  if (text == "NaN") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (text == "Infinity" || text == "-Infinity") {
    value = (text[0] == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
    return true;
  }
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const auto is_digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  if (text.substr(i, 2) != "0.") return false;
  std::string number(text.substr(0, i + 9));
  for (std::size_t d = i + 2; d < i + 9; ++d)
    if (!is_digit(d)) return false;
  i += 9;
  std::size_t exponent_digits = 3;
  if (i < text.size() && text[i] == 'E') {
    ++i;
    exponent_digits = 2;
  }
  if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
  if (text.size() != i + 1 + exponent_digits) return false;
  for (std::size_t d = i + 1; d < text.size(); ++d)
    if (!is_digit(d)) return false;
  number += 'e';
  number += text.substr(i);
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  return result.ec == std::errc() && result.ptr == number.data() + number.size();
}

}  // namespace common
