#include "randomize/random_stream.h"

#include <cmath>
#include <limits>

namespace randomize {

namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

// ln 2 split so that n·kLn2High is exact for every binary exponent n of a double (its low 21
// bits are zero), as in Cody and Waite's argument reduction.
constexpr double kLn2High = 0x1.62e42feep-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kInverseLn2 = 0x1.71547652b82fep0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;

}  // namespace

std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double portable_log(double x) {
  if (!(x > 0.0))
    return x == 0.0 ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::quiet_NaN();
  if (x == std::numeric_limits<double>::infinity()) return x;
  int exponent = 0;
  double m = std::frexp(x, &exponent);  // exact: m in [0.5, 1)
  if (m < kSqrtHalf) {
    m *= 2.0;
    --exponent;
  }
  // ln m = 2·atanh(s), s = (m − 1)/(m + 1), |s| <= 0.1716: the series to s^23 leaves less
  // than 1e-18 of it.
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double p = 1.0 / 23.0;
  for (int k = 21; k >= 1; k -= 2) p = p * s2 + 1.0 / k;
  const double ln_m = 2.0 * s * p;
  const double n = exponent;
  return n * kLn2High + (n * kLn2Low + ln_m);
}

double portable_exp(double x) {
  if (x != x) return x;
  if (x > 709.782712893384) return std::numeric_limits<double>::infinity();
  if (x < -745.1332191019412) return 0.0;
  const double n = std::floor(x * kInverseLn2 + 0.5);
  // |r| <= 0.347: the Taylor series to r^13/13! leaves less than 1e-17 of exp(r).
  const double r = (x - n * kLn2High) - n * kLn2Low;
  double p = 1.0;
  for (int k = 13; k >= 1; --k) p = 1.0 + p * r / k;
  return std::ldexp(p, static_cast<int>(n));
}

double portable_pow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (x == 0.0 && y > 0.0) return 0.0;
  return portable_exp(y * portable_log(x));
}

Stream::Stream(std::uint64_t seed, std::uint64_t realization, Substream substream)
    : state_(mix64(mix64(mix64(seed) ^ realization) ^ static_cast<std::uint64_t>(substream))) {}

std::uint64_t Stream::next_word() {
  state_ += kGolden;
  return mix64(state_);
}

double Stream::uniform() { return (static_cast<double>(next_word() >> 11) + 0.5) * 0x1p-53; }

double Stream::normal() {
  if (has_spare_) {
    has_spare_ = false;
    return spare_;
  }
  double u = 0.0;
  double v = 0.0;
  double s = 0.0;
  do {
    u = 2.0 * uniform() - 1.0;
    v = 2.0 * uniform() - 1.0;
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  const double factor = std::sqrt(-2.0 * portable_log(s) / s);
  spare_ = v * factor;
  has_spare_ = true;
  return u * factor;
}

}  // namespace randomize
