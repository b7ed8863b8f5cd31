#include "randomize/random_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace randomize {
namespace {

// The distance in units in the last place between two doubles of one sign.
std::int64_t ulps(double a, double b) {
  std::int64_t ia = 0;
  std::int64_t ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return ia > ib ? ia - ib : ib - ia;
}

TEST(PortableMath, LogAndExpWithinTwoUlpOfTheLibrary) {
  // Every decade of the doubles, subnormals included, and the arguments near 1 and 0 where
  // cancellation would show.
  std::int64_t worst_log = 0;
  std::int64_t worst_exp = 0;
  for (double x = 1e-315; x < 1e308; x *= 1.0137) {
    worst_log = std::max(worst_log, ulps(portable_log(x), std::log(x)));
  }
  for (const double x :
       {4.9e-324, 1.0 + 0x1p-52, 1.0 - 0x1p-53, 0.7071067811865476, 1.4142135623730951})
    worst_log = std::max(worst_log, ulps(portable_log(x), std::log(x)));
  for (double x = -745.0; x < 709.7; x += 0.0731) {
    worst_exp = std::max(worst_exp, ulps(portable_exp(x), std::exp(x)));
  }
  for (const double x : {1e-300, -1e-300, 1e-17, 0.34657359027997264, -0.34657359027997264})
    worst_exp = std::max(worst_exp, ulps(portable_exp(x), std::exp(x)));
  EXPECT_LE(worst_log, 2);
  EXPECT_LE(worst_exp, 2);
  EXPECT_EQ(portable_log(1.0), 0.0);
  EXPECT_EQ(portable_exp(0.0), 1.0);
  EXPECT_EQ(portable_exp(710.0), INFINITY);
  EXPECT_EQ(portable_exp(-746.0), 0.0);
  EXPECT_EQ(portable_pow(0.0, 0.3), 0.0);
  EXPECT_NEAR(portable_pow(210.86, 0.11), std::pow(210.86, 0.11), 1e-14);
}

TEST(Stream, SplitMix64ReferenceOutputs) {
  // SplitMix64 seeded with 1234567 (Vigna's reference generator): state += γ, then the
  // finalizer. These are its first outputs.
  std::uint64_t state = 1234567;
  const std::uint64_t expected[] = {6457827717110365317ULL, 3203168211198807973ULL,
                                    9817491932198370423ULL, 4593380528125082431ULL,
                                    16408922859458223821ULL};
  for (const std::uint64_t word : expected) {
    state += 0x9e3779b97f4a7c15ULL;
    EXPECT_EQ(mix64(state), word);
  }
}

TEST(Stream, AStreamIsAFunctionOfSeedRealizationAndSubstreamAlone) {
  Stream a(42, 7, Substream::kVelocity);
  Stream other(42, 6, Substream::kVelocity);
  for (int i = 0; i < 1000; ++i) other.normal();  // nothing shared between streams
  Stream b(42, 7, Substream::kVelocity);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.normal(), b.normal());
  // Another seed, realization or substream is another sequence.
  const std::uint64_t first = Stream(42, 7, Substream::kVelocity).next_word();
  EXPECT_NE(Stream(43, 7, Substream::kVelocity).next_word(), first);
  EXPECT_NE(Stream(42, 8, Substream::kVelocity).next_word(), first);
  EXPECT_NE(Stream(42, 7, Substream::kLayering).next_word(), first);
}

TEST(Stream, UniformAndNormalHaveTheirMoments) {
  // n = 1e6 draws; each tolerance is 5 standard errors of the statistic.
  constexpr int n = 1000000;
  Stream stream(2027, 1, Substream::kCurves);
  double u_sum = 0.0;
  double u_min = 1.0;
  double u_max = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = stream.uniform();
    u_sum += u;
    u_min = std::min(u_min, u);
    u_max = std::max(u_max, u);
  }
  EXPECT_NEAR(u_sum / n, 0.5, 5 * std::sqrt(1.0 / 12 / n));
  EXPECT_GT(u_min, 0.0);
  EXPECT_LT(u_max, 1.0);

  double sum = 0.0;
  double squares = 0.0;
  double fourths = 0.0;
  int beyond_two = 0;
  for (int i = 0; i < n; ++i) {
    const double z = stream.normal();
    sum += z;
    squares += z * z;
    fourths += z * z * z * z;
    beyond_two += std::abs(z) > 2.0;
  }
  EXPECT_NEAR(sum / n, 0.0, 5 / std::sqrt(n));
  EXPECT_NEAR(squares / n, 1.0, 5 * std::sqrt(2.0 / n));   // Var(z²) = 2
  EXPECT_NEAR(fourths / n, 3.0, 5 * std::sqrt(96.0 / n));  // Var(z⁴) = 105 − 9
  const double p = std::erfc(2.0 / std::sqrt(2.0));        // P(|z| > 2)
  EXPECT_NEAR(static_cast<double>(beyond_two) / n, p, 5 * std::sqrt(p * (1 - p) / n));
}

}  // namespace
}  // namespace randomize
