// A counter-based random stream: every draw of realization k is a pure function of the seed,
// k, the generator's own substream and the draw's index, so that a realization is the same
// whatever was drawn before it, on any number of jobs and any machine.
#pragma once

#include <cstdint>

namespace randomize {

/// The generators' own streams within one realization: turning one generator on or off never
/// shifts the draws of another.
enum class Substream : std::uint64_t {
  kHalfspaceDepth = 1,
  kLayering = 2,
  kVelocity = 3,
  kCurves = 4,
};

/// SplitMix64's finalizer (Steele, Lea and Flood 2014): a bijection of 64-bit words whose
/// outputs pass the usual batteries for consecutive inputs.
std::uint64_t mix64(std::uint64_t z);

/// The natural logarithm and the exponential from IEEE-754 additions, multiplications and
/// divisions alone, each in a fixed order: the same bits on every machine and standard
/// library, where std::log and std::exp may differ in the last place. Within 2 ulp of the
/// correctly rounded value. portable_log(x) for x > 0 finite; portable_exp(x) overflows to
/// infinity above 709.78 and underflows to 0 below −745.
double portable_log(double x);
double portable_exp(double x);
/// x^y = exp(y·ln x) for x > 0; 0 for x = 0 and y > 0; 1 for y = 0.
double portable_pow(double x, double y);

/// The draws of one generator in one realization: draw i is mix64(key + (i + 1)·γ), key a hash
/// of (seed, realization, substream), γ the golden-ratio increment of SplitMix64.
class Stream {
 public:
  Stream(std::uint64_t seed, std::uint64_t realization, Substream substream);

  std::uint64_t next_word();
  /// Uniform on (0, 1): the 53 high bits of a word, centred in their cell, so never 0 or 1.
  double uniform();
  /// Standard normal by Marsaglia's polar method (two uniforms on the square, kept inside the
  /// unit circle), on portable_log and the exactly rounded square root; the second value of
  /// each pair is the next draw.
  double normal();

 private:
  std::uint64_t state_;
  bool has_spare_ = false;
  double spare_ = 0.0;
};

}  // namespace randomize
