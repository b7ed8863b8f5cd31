// The seven-digit route of the E-field against the general conversion, on the values of the
// expected run files and on tens of millions of random and adversarial doubles: both must give
// the same text for every one.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/fields.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Tens of millions of values run in a few seconds in an optimised build; the instrumented
// builds check a tenth of each random set, every structured case still included.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
constexpr std::size_t kScale = 10;
#else
constexpr std::size_t kScale = 1;
#endif

class Comparison {
 public:
  void check(double value) {
    fast_.clear();
    general_.clear();
    common::append_e_field(fast_, value, 15, 7);
    common::detail::append_e_field_general(general_, value, 15, 7);
    ++count_;
    if (fast_ != general_ && ++mismatches_ <= 10)
      ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << " (" << value
                    << "): " << fast_ << " against " << general_;
  }
  // The value and its neighbours up to `ulps` steps either way.
  void check_around(double value, int ulps) {
    double up = value, down = value;
    check(value);
    for (int i = 0; i < ulps; ++i) {
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, 0.0);
      check(up);
      check(down);
    }
  }
  std::size_t count() const { return count_; }
  std::size_t mismatches() const { return mismatches_; }

 private:
  std::string fast_, general_;
  std::size_t count_ = 0;
  std::size_t mismatches_ = 0;
};

double parse(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The midpoint between two neighbouring seven-digit decimals, n.5·10^q with n of seven digits,
// as the nearest double.
double decimal_midpoint(std::uint32_t n, int q) {
  return parse(std::to_string(n) + "5e" + std::to_string(q - 1));
}

TEST(EFieldExactness, ValuesOfTheExpectedRunFiles) {
  Comparison comparison;
  for (const auto& entry : fs::recursive_directory_iterator(testing_util::data_dir())) {
    if (!entry.is_regular_file()) continue;
    const std::string text = testing_util::read_file(entry.path());
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    // Every field of the E layout: "0.ddddddd" and "E±dd" or "±ddd".
    for (std::size_t at = text.find("0."); at != std::string::npos; at = text.find("0.", at + 1)) {
      std::size_t end = at + 9;
      if (end + 4 > text.size()) break;
      bool layout = true;
      for (std::size_t i = at + 2; i < end; ++i) layout = layout && digit(i);
      if (text[end] == 'E') ++end;
      const bool three = !(text[end - 1] == 'E') && digit(end + 3);
      if (!layout || (text[end] != '+' && text[end] != '-') || !digit(end + 1) || !digit(end + 2))
        continue;
      std::string field = text.substr(at, 9) + 'e' + text.substr(end, three ? 4 : 3);
      const double value = parse(field);
      if (value == 0) continue;
      comparison.check_around(value, 8);
      // The half units of the seventh digit on both sides, where rounding turns.
      const std::uint32_t digits = static_cast<std::uint32_t>(std::stoul(field.substr(2, 7)));
      const int exponent = std::stoi(field.substr(10));
      if (digits >= 1000000) {
        comparison.check_around(decimal_midpoint(digits, exponent), 4);
        comparison.check_around(decimal_midpoint(digits - 1, exponent), 4);
      }
    }
  }
  EXPECT_GT(comparison.count(), 10000u);
  EXPECT_EQ(comparison.mismatches(), 0u);
}

TEST(EFieldExactness, RandomDoubles) {
  Comparison comparison;
  std::mt19937_64 random(20261215);
  // Any bit pattern: every exponent, subnormals, NaN and infinities.
  for (std::size_t i = 0; i < 6'000'000 / kScale; ++i)
    comparison.check(std::bit_cast<double>(random()));
  // The magnitudes of run files, decade by decade.
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-40, 40);
  for (std::size_t i = 0; i < 6'000'000 / kScale; ++i) {
    const double value = mantissa(random) * std::pow(10.0, decade(random));
    comparison.check(i % 2 ? value : -value);
  }
  // Subnormals.
  for (std::size_t i = 0; i < 500'000 / kScale; ++i)
    comparison.check(std::bit_cast<double>(random() & ((std::uint64_t{1} << 52) - 1)));
  EXPECT_EQ(comparison.mismatches(), 0u);
}

// Decimal midpoints n.5·10^q in every decade, as the nearest double and its neighbours: where
// the scaled value lies closest to a turn of the rounding.
TEST(EFieldExactness, NearTies) {
  Comparison comparison;
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint32_t> seven(1000000, 9999999);
  for (int q = -322; q <= 309; ++q)
    for (std::size_t i = 0; i < 2'000 / kScale; ++i) {
      const double midpoint = decimal_midpoint(seven(random), q);
      comparison.check_around(i % 2 ? midpoint : -midpoint, 2);
    }
  EXPECT_EQ(comparison.mismatches(), 0u);
}

// Exact ties: n.5·10^q held exactly by a double, which must round to the even digit. For q ≥ 0
// it is (2n + 1)·5^q·2^(q−1); for q < 0 it exists only where 5^−q divides 2n + 1.
TEST(EFieldExactness, ExactTies) {
  Comparison comparison;
  std::mt19937_64 random(11);
  for (int q = 0; q <= 12; ++q) {
    const double five_q = std::pow(5.0, q);
    for (std::size_t i = 0; i < 100'000 / kScale; ++i) {
      const std::uint64_t odd = 2 * (1000000 + random() % 9000000) + 1;
      const double product = static_cast<double>(odd) * five_q;
      if (product >= 0x1p53) break;
      comparison.check_around(std::ldexp(product, q - 1), 1);
    }
  }
  for (int q = 1; q <= 10; ++q) {
    const std::uint64_t five_q = static_cast<std::uint64_t>(std::pow(5.0, q));
    // 2n + 1 = 5^q·m with m odd and n of seven digits; at most about 200000 of them.
    const std::uint64_t first = (2000001 + five_q - 1) / five_q | 1;
    const std::uint64_t step = 2 * (1 + 18000000 / five_q / 400000);
    for (std::uint64_t m = first; m * five_q < 20000000; m += step)
      comparison.check_around(std::ldexp(static_cast<double>(m), -(q + 1)), 1);
  }
  EXPECT_GT(comparison.count(), 1'000'000u / kScale);
  EXPECT_EQ(comparison.mismatches(), 0u);
}

// Powers of ten and the ends of each decade, where the exponent of the field changes, with
// their neighbours; the extremes of the doubles.
TEST(EFieldExactness, DecadeBoundariesAndExtremes) {
  Comparison comparison;
  for (int q = -324; q <= 308; ++q) {
    const std::string e = "e" + std::to_string(q);
    for (const char* mantissa :
         {"1", "9.9999995", "9.999999", "9.99999949999999", "1.0000005", "1.0000015", "5", "2.5"})
      comparison.check_around(parse(mantissa + e), 16);
  }
  for (const double value : {DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0x1p-1022 - 0x1p-1074})
    comparison.check_around(value, 1000);
  for (int p = -1074; p <= 1023; ++p) comparison.check_around(std::ldexp(1.0, p), 4);
  EXPECT_EQ(comparison.mismatches(), 0u);
}

}  // namespace
