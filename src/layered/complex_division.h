// Complex division as the compiler's runtime performs it for std::complex<double> (Smith's method,
// with its operands scaled by powers of two near the ends of the range), inline.
//
// The runtime routine is an out-of-line call with range tests that cost the response about a
// tenth of its time. Where every part of both operands is zero or between 2^-200 and 2^200, the
// runtime's scalings are exact and cannot change a rounding, and its ratio is either zero or a
// normal number, so the operations below are the ones it rounds, in its order: the quotient is
// identical, bit for bit. Elsewhere the runtime routine itself is called.
//
// The response divides a real (the circular frequency) by each layer's complex velocity at every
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

/// n / d, identical to std::complex<double> division.
[[gnu::always_inline]] inline std::complex<double> divide(std::complex<double> n, std::complex<double> d) {
  using division_detail::moderate;
  const double a = n.real(), b = n.imag(), c = d.real(), e = d.imag();
  if (!(moderate(a) && moderate(b) && moderate(c) && moderate(e)) || (c == 0 && e == 0)) {
    return n / d;
  }
  double x, y;
  if (std::fabs(c) < std::fabs(e)) {
    const double ratio = c / e;
    const double denom = (c * ratio) + e;
    if (ratio != 0) {
      x = ((a * ratio) + b) / denom;
      y = ((b * ratio) - a) / denom;
    } else {
      x = ((c * (a / e)) + b) / denom;
      y = ((c * (b / e)) - a) / denom;
    }
  } else {
    const double ratio = e / c;
    const double denom = (e * ratio) + c;
    if (ratio != 0) {
      x = ((b * ratio) + a) / denom;
      y = (b - (a * ratio)) / denom;
    } else {
      x = (a + (e * (b / c))) / denom;
      y = (b - (e * (a / c))) / denom;
    }
  }
  return {x, y};
}

/// A divisor d prepared for real numerators: over(a) is std::complex<double>(a, 0) / d.
class ComplexDivisor {
 public:
  explicit ComplexDivisor(std::complex<double> d) : d_(d) {
    using division_detail::moderate;
    c_ = d.real();
    e_ = d.imag();
    inline_ = moderate(c_) && moderate(e_) && !(c_ == 0 && e_ == 0);
    imaginary_larger_ = std::fabs(c_) < std::fabs(e_);
    ratio_ = imaginary_larger_ ? c_ / e_ : e_ / c_;
    denom_ = imaginary_larger_ ? (c_ * ratio_) + e_ : (e_ * ratio_) + c_;
  }

  /// The numerators of the two parts of (a + 0i)/d, both still to be divided by denom().
  /// Valid where usable(a).
  [[gnu::always_inline]] void numerators(double a, double& x, double& y) const {
    const double b = 0.0;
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
  }
  double denom() const { return denom_; }
  bool usable(double a) const { return inline_ && division_detail::moderate(a); }

  std::complex<double> over(double a) const {
    if (!usable(a)) return std::complex<double>(a, 0.0) / d_;
    double x, y;
    numerators(a, x, y);
    return {x / denom_, y / denom_};
  }

 private:
  std::complex<double> d_;
  double c_, e_, ratio_ = 0, denom_ = 1;
  bool inline_, imaginary_larger_;
};

}  // namespace layered
