#include "common/fields.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The powers of ten that doubles hold exactly, and the nearest doubles to their reciprocals.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kReciprocalPowersOfTen[] = {1e-0,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                             1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                             1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// magnitude·10^p, each step moving towards the result so that none overflows or underflows:
// at most 14 roundings by exact powers, then a last product that rounds at most twice. For the
// magnitudes of normal doubles the relative error stays below 16·2^-53.
double scaled_by_power_of_ten(double magnitude, int p) {
  if (p >= 0) {
    for (; p > 22; p -= 22) magnitude *= 1e22;
    return magnitude * kPowersOfTen[p];
  }
  for (p = -p; p > 22; p -= 22) magnitude /= 1e22;
  return magnitude * kReciprocalPowersOfTen[p];
}

// The seven significant digits of a positive finite `magnitude`, as an integer 1000000..9999999,
// and its exponent: magnitude rounds to 0.ddddddd·10^exponent. The magnitude is scaled into
// [10^6, 10^7) in doubles, off the exact product by less than 2e-8; only a scaled value within
// 1e-7 of a half, where that error could decide the rounding (exact ties among them), is left to
// the general conversion (false), and so are subnormals.
bool seven_digits(double magnitude, std::uint32_t& digits, int& exponent) {
  const int biased = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52);
  if (biased == 0) return false;
  // magnitude lies in [2^b, 2^(b+1)), b = biased − 1023: its decimal exponent is
  // floor(b·log10 2) + 1 or one more (78913/2^18 stands for log10 2; a wrong guess is caught).
  int decimal = (((biased - 1023) * 78913) >> 18) + 1;
  double x = scaled_by_power_of_ten(magnitude, 7 - decimal);
  if (x >= 1e7) {
    ++decimal;
    x = scaled_by_power_of_ten(magnitude, 7 - decimal);
  }
  // Near 10^6 or 10^7 either decade gives the same digits; further out something is amiss.
  if (!(x > 999999.5 && x < 10000000.25)) return false;
  std::uint32_t n = static_cast<std::uint32_t>(x);
  const double fraction = x - n;  // exact
  if (std::fabs(fraction - 0.5) <= 1e-7) return false;
  if (fraction > 0.5) ++n;
  if (n >= 10000000) {  // rounded up into the next decade
    n /= 10;
    ++decimal;
  }
  digits = n;
  exponent = decimal;
  return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* put_pair(char* p, unsigned pair) {
  p[0] = kDigitPairs[2 * pair];
  p[1] = kDigitPairs[2 * pair + 1];
  return p + 2;
}

// The field of a finite nonzero value in seven digits, or false for the general conversion.
bool append_e7_field(std::string& out, double value, int width) {
  std::uint32_t digits = 0;
  int exponent = 0;
  if (!seven_digits(std::fabs(value), digits, exponent)) return false;
  char text[16];
  char* p = text;
  if (value < 0) *p++ = '-';
  *p++ = '0';
  *p++ = '.';
  *p++ = static_cast<char>('0' + digits / 1000000);
  const std::uint32_t rest = digits % 1000000;
  p = put_pair(p, rest / 10000);
  p = put_pair(p, rest / 100 % 100);
  p = put_pair(p, rest % 100);
  const unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  if (magnitude < 100) *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
  p = put_pair(p, magnitude % 100);
  const std::size_t length = static_cast<std::size_t>(p - text);
  if (static_cast<int>(length) > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return true;
  }
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(width));
  char* field = out.data() + start;
  const std::size_t blanks = static_cast<std::size_t>(width) - length;
  std::memset(field, ' ', blanks);
  std::memcpy(field + blanks, text, length);
  return true;
}

}  // namespace

void append_e_field(std::string& out, double value, int width, int digits) {
  if (digits == 7 && value != 0 && std::isfinite(value) && append_e7_field(out, value, width))
    return;
  detail::append_e_field_general(out, value, width, digits);
}

void detail::append_e_field_general(std::string& out, double value, int width, int digits) {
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
