// Complex division as the compiler's runtime performs it for std::complex<double> (Smith's method,
// with its operands scaled by powers of two near the ends of the range), inline.
//
// The runtime routine is an out-of-line call with range tests, and the response divides once per
// layer and frequency. Where every part of both operands is zero or between 2^-200 and 2^200, the
// runtime's scalings are exact and cannot change a rounding, and its ratio is either zero or a
// normal number, so the operations below are the ones it rounds, in its order: the quotient is
// identical, bit for bit. Elsewhere the runtime routine itself is called.
//
// That is the division of the GNU runtime (libgcc's __divdc3), which this build uses. With
// another compiler runtime, whose division may round otherwise, the bit-for-bit test of this
// file fails: that is the guard doing its job, not a fault of the test.
//
// The response divides the circular frequency by each layer's complex velocity at every
// frequency; the divisor's share of that work, its ratio and its denominator, is formed once.
#pragma once

#include <cmath>
#include <complex>

namespace layered {

namespace division_detail {

inline bool moderate(double v) {
  const double magnitude = std::fabs(v);
  return v == 0 || (magnitude >= 0x1p-200 && magnitude <= 0x1p200);
}

}  // namespace division_detail

/// A divisor d whose ratio and denominator are formed once: over(n) is n / d, identical to
/// std::complex<double> division.
class ComplexDivisor {
 public:
  explicit ComplexDivisor(std::complex<double> d) : d_(d), c_(d.real()), e_(d.imag()) {
    using division_detail::moderate;
    inline_ = moderate(c_) && moderate(e_) && !(c_ == 0 && e_ == 0);
    imaginary_larger_ = std::fabs(c_) < std::fabs(e_);
    ratio_ = imaginary_larger_ ? c_ / e_ : e_ / c_;
    denom_ = imaginary_larger_ ? (c_ * ratio_) + e_ : (e_ * ratio_) + c_;
  }

  [[gnu::always_inline]] std::complex<double> over(std::complex<double> n) const {
    using division_detail::moderate;
    const double a = n.real(), b = n.imag();
    if (!(inline_ && moderate(a) && moderate(b))) return n / d_;
    double x, y;
    if (imaginary_larger_) {
      if (ratio_ != 0) {
        x = (a * ratio_) + b;
        y = (b * ratio_) - a;
      } else {
        x = (c_ * (a / e_)) + b;
        y = (c_ * (b / e_)) - a;
      }
    } else {
      if (ratio_ != 0) {
        x = (b * ratio_) + a;
        y = b - (a * ratio_);
      } else {
        x = a + (e_ * (b / c_));
        y = b - (e_ * (a / c_));
      }
    }
    return {x / denom_, y / denom_};
  }

 private:
  std::complex<double> d_;
  double c_, e_, ratio_, denom_;
  bool inline_, imaginary_larger_;
};

/// n / d, identical to std::complex<double> division.
[[gnu::always_inline]] inline std::complex<double> divide(std::complex<double> n,
                                                          std::complex<double> d) {
  return ComplexDivisor(d).over(n);
}

}  // namespace layered
