#include "layered/complex_division.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>

namespace {

using Complex = std::complex<double>;

// The runtime's division, out of the compiler's sight so that it cannot be folded.
Complex runtime_quotient(Complex n, Complex d) {
  volatile double real_part = n.real();
  return Complex(real_part, n.imag()) / d;
}

::testing::AssertionResult same_bits(Complex expected, Complex actual) {
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  if (bits(expected.real()) == bits(actual.real()) &&
      bits(expected.imag()) == bits(actual.imag())) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << std::hexfloat << "expected " << expected << ", got " << actual;
}

// Parts of every size around the inline range, signed zeros and some equal magnitudes.
class Operands {
 public:
  double part() {
    switch (kind_(engine_)) {
      case 0:
        return sign() * 0.0;
      case 1:
        return sign() * std::ldexp(1.0, exponent_(engine_));  // powers of two: range ends
      default:
        return sign() * std::ldexp(mantissa_(engine_), exponent_(engine_));
    }
  }
  Complex complex() {
    const double re = part();
    return choice_(engine_) == 0 ? Complex(re, sign() * std::fabs(re)) : Complex(re, part());
  }

 private:
  double sign() { return choice_(engine_) % 2 == 0 ? 1.0 : -1.0; }
  std::mt19937_64 engine_{20261215};
  std::uniform_int_distribution<int> kind_{0, 9};
  std::uniform_int_distribution<int> choice_{0, 7};
  std::uniform_int_distribution<int> exponent_{-215, 215};
  std::uniform_real_distribution<double> mantissa_{1.0, 2.0};
};

TEST(ComplexDivision, EqualsTheRuntimeDivisionBitForBit) {
  Operands operands;
  for (int i = 0; i < 400000; ++i) {
    const Complex n = operands.complex(), d = operands.complex();
    ASSERT_TRUE(same_bits(runtime_quotient(n, d), layered::divide(n, d))) << n << " / " << d;
    const double a = operands.part();
    ASSERT_TRUE(same_bits(runtime_quotient(Complex(a, 0.0), d),
                          layered::ComplexDivisor(d).over(Complex(a, 0.0))))
        << a << " / " << d;
  }
}

TEST(ComplexDivision, OperandsOutsideTheInlineRangeGoToTheRuntime) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Complex cases[][2] = {
      {{1.0, 2.0}, {0.0, 0.0}},        {{0.0, 0.0}, {0.0, 0.0}},       {{1.0, 0.0}, {inf, 1.0}},
      {{inf, 0.0}, {1.0, 0.0}},        {{nan, 1.0}, {2.0, 3.0}},       {{1.0, 1.0}, {tiny, tiny}},
      {{1e300, 1e300}, {1e-300, 1.0}}, {{3.0, 0x1p-201}, {1.0, 2.0}},  {{0x1p201, 1.0}, {3.0, 1.0}},
      {{1.0, 0.0}, {0x1p-201, 0.0}},   {{1.0, 0.0}, {150.0, 0x1p201}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same_bits(runtime_quotient(c[0], c[1]), layered::divide(c[0], c[1])))
        << c[0] << " / " << c[1];
    EXPECT_TRUE(same_bits(runtime_quotient(Complex(c[0].real(), 0.0), c[1]),
                          layered::ComplexDivisor(c[1]).over(Complex(c[0].real(), 0.0))))
        << c[0].real() << " / " << c[1];
  }
}

}  // namespace
