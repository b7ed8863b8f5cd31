/*
 * Checks the transform against hand values, a direct sum and its own inverse. The forward pass
 * narrows samples to float and divides by N, and the inverse adds no factor, so one after the
 * other gives the float record back. Both rest on factors whose angles are rounded to single
 * precision, computed on demand or read from prepared tables; the later tests hold these two ways
 * to identical values, because results must not depend on which one is used.
 */
#include "spectral/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "common/constants.h"

namespace {

using spectral::detail::fft;
using spectral::detail::inverse_fft;
using Spectrum = std::vector<std::complex<double>>;

// The fixed seed makes a failure repeatable. The values are doubles that float generally cannot
// hold, so the narrowing in the transform has an effect.
std::vector<double> random_record(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  std::vector<double> record(n);
  for (auto& x : record) x = value(generator);
  return record;
}

// Needs at least one value: an empty vector would give 0/0, a NaN that fails every comparison.
double rms(const std::vector<double>& values) {
  double sum = 0;
  for (const double v : values) sum += v * v;
  return std::sqrt(sum / static_cast<double>(values.size()));
}

// Relative accuracy of the transform: every twiddle angle is rounded to single precision, an
// error of at most pi * 2^-24 (1.9E-7) per factor; through log2 N orthogonal stages the RMS error
// of the spectrum stays below log2 N times that, relative to the RMS of the record.
double transform_tolerance(std::size_t n) { return 1.9e-7 * std::log2(static_cast<double>(n)); }

TEST(Fft, TwoPointsAreSumAndDifferenceOfSinglePrecisionSamples) {
  Spectrum spectrum(2);
  fft(std::vector<double>{0.1, 0.1}, spectrum);
  EXPECT_EQ(spectrum[0], std::complex<double>(0.10000000149011612, 0));
  EXPECT_EQ(spectrum[1], std::complex<double>(0, 0));

  const double a = 0.3, b = -1.7;
  fft(std::vector<double>{a, b}, spectrum);
  // The expected values start from the narrowed samples; sums of the doubles 0.3 and -1.7 would
  // differ in the last digits and fail the exact comparison.
  const double a1 = static_cast<float>(a), b1 = static_cast<float>(b);
  EXPECT_EQ(spectrum[0], std::complex<double>((a1 + b1) / 2, 0));
  EXPECT_EQ(spectrum[1], std::complex<double>((a1 - b1) / 2, 0));
}

TEST(Fft, FourPointsShowTheSinglePrecisionQuarterTurn) {
  Spectrum spectrum(4);
  const std::vector<double> record{1, 2, 3, 4};
  fft(record, spectrum);
  EXPECT_EQ(spectrum[0], std::complex<double>(2.5, 0));
  EXPECT_EQ(spectrum[2], std::complex<double>(-0.5, 0));
  // The quarter turn has cosine -4.37e-8 in place of 0. Times the odd difference 2 - 4 and divided
  // by 4, that shifts the real part by 2.19e-8: up from -0.5 here, down in element 3.
  EXPECT_NEAR(spectrum[1].real(), -0.4999999781, 5e-11);
  EXPECT_NEAR(spectrum[1].imag(), 0.5, 1e-15);
  EXPECT_NEAR(spectrum[3].real(), -0.5000000219, 5e-11);
  EXPECT_NEAR(spectrum[3].imag(), -0.5, 1e-15);

  // The inverse uses the conjugate factors, and a factor times its conjugate is 1 whatever its
  // angle, so at this length the angle error cancels and the tolerance can be near double
  // precision.
  inverse_fft(spectrum);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(spectrum[i].real(), record[i], 1e-15) << i;
    EXPECT_NEAR(spectrum[i].imag(), 0, 1e-16) << i;
  }
}

// The float nearest pi/2 lies 4.37e-8 above it, which makes the cosine slightly negative.
TEST(Fft, QuarterTurnTwiddle) {
  EXPECT_EQ(spectral::to_single(spectral::kPi / 2), 1.5707963705062866);
  const std::complex<double> w = spectral::detail::twiddle(+1, 1, 2);
  EXPECT_NEAR(w.real(), -4.371139e-08, 5e-15);
  EXPECT_NEAR(w.imag(), 1, 1e-15);
}

// Equality can be exact because the rounded angles only ever multiply zeros: equal samples have
// zero differences, and an impulse has a single non-zero sample. The remaining sums double at each
// stage, and dividing by a power of two loses nothing.
TEST(Fft, ConstantRecordAndUnitImpulseAreExact) {
  for (const std::size_t n : {2u, 8u, 64u, 4096u}) {
    Spectrum spectrum(n);
    fft(std::vector<double>(n, 0.1), spectrum);
    EXPECT_EQ(spectrum[0], std::complex<double>(0.10000000149011612, 0)) << n;
    for (std::size_t k = 1; k < n; ++k) ASSERT_EQ(spectrum[k], std::complex<double>(0, 0)) << n;

    std::vector<double> impulse(n, 0.0);
    impulse[0] = 1;
    fft(impulse, spectrum);
    for (std::size_t k = 0; k < n; ++k)
      ASSERT_EQ(spectrum[k], std::complex<double>(1.0 / static_cast<double>(n), 0)) << n;
  }
}

TEST(Fft, MatchesDirectTransformOfSinglePrecisionSamples) {
  for (const std::size_t n : {2u, 4u, 8u, 32u, 128u, 1024u}) {
    const std::vector<double> record = random_record(n, static_cast<unsigned>(n));
    Spectrum spectrum(n);
    fft(record, spectrum);

    const long double two_pi = 2 * std::numbers::pi_v<long double>;
    std::vector<double> error(n);
    for (std::size_t k = 0; k < n; ++k) {
      std::complex<long double> sum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        // Taking i * k modulo n drops whole turns before the angle is formed, which keeps it
        // accurate: for n = 8, i = 3, k = 5 the product 15 becomes 7.
        const long double angle = -two_pi * static_cast<long double>(i * k % n) / n;
        // The sample is narrowed first, so the measured error is that of the factors and not of
        // the input rounding.
        sum += static_cast<long double>(static_cast<float>(record[i])) *
               std::complex<long double>(std::cos(angle), std::sin(angle));
      }
      sum /= static_cast<long double>(n);
      error[k] = static_cast<double>(
          std::abs(std::complex<long double>(spectrum[k].real(), spectrum[k].imag()) - sum));
    }
    EXPECT_LT(rms(error), transform_tolerance(n) * rms(record)) << n;
  }
}

TEST(Fft, RoundTripGivesSinglePrecisionRecordBack) {
  const std::size_t n = 1024;
  const std::vector<double> record = random_record(n, 7);
  Spectrum spectrum(n);
  fft(record, spectrum);
  inverse_fft(spectrum);
  std::vector<double> error(n);
  // The complex difference counts a leftover imaginary part as error too.
  for (std::size_t i = 0; i < n; ++i)
    error[i] = std::abs(spectrum[i] - std::complex<double>(static_cast<float>(record[i]), 0));
  // One forward and one inverse pass: twice the error of one transform.
  EXPECT_LT(rms(error), 2 * transform_tolerance(n) * rms(record));
}

// Every factor of every stage, up to the longest transform a run makes, is exp(i·theta) with
// theta = sign·m·pi/half rounded to single precision, written out here on its own: the
// spectra users compare were computed with these angles, and one changed bit shows in them.
TEST(Twiddles, EveryStageHasTheSinglePrecisionAngles) {
  // The order of operations matters for the last bit: the signed integer times pi in double, then
  // the division, and one rounding to float at the end.
  const auto expected = [](int sign, std::size_t m, std::size_t half) {
    const double angle =
        static_cast<double>(sign * static_cast<int>(m)) * common::kPi / static_cast<double>(half);
    const double theta = static_cast<double>(static_cast<float>(angle));
    return std::complex<double>(std::cos(theta), std::sin(theta));
  };
  for (const int sign : {-1, +1}) {
    const spectral::Twiddles table(8192, sign);
    // A table for length 8192 has stages of half 1, 2, 4 up to 4096, each with `half` factors.
    for (std::size_t half = 1; half < 8192; half *= 2) {
      const auto stage = table.stage(half);
      ASSERT_EQ(stage.size(), half);
      for (std::size_t m = 0; m < half; ++m) {
        const std::complex<double> value = expected(sign, m, half);
        ASSERT_EQ(spectral::detail::twiddle(sign, m, half), value)
            << sign << " " << half << " " << m;
        ASSERT_EQ(stage[m], value) << sign << " " << half << " " << m;
      }
    }
  }
}

TEST(Fft, PreparedTwiddlesGiveIdenticalValues) {
  for (const std::size_t n : {2u, 16u, 1024u, 8192u}) {
    for (const int sign : {-1, +1}) {
      const std::vector<double> record = random_record(n, 3);
      Spectrum direct(n), prepared;
      // The imaginary part is the next sample, wrapping at the end, so the comparison covers
      // complex input and not just real records.
      for (std::size_t i = 0; i < n; ++i) direct[i] = {record[i], record[(i + 1) % n]};
      prepared = direct;
      spectral::detail::fast(direct, sign);
      spectral::detail::fast(prepared, spectral::Twiddles(n, sign));
      ASSERT_EQ(direct, prepared) << n << " " << sign;
    }
  }
}

// The inverse of a plan shares the forward table, conjugated: every value as the inverse's own
// factors give it, for every length a run can have.
TEST(Fft, PlanInverseGivesIdenticalValues) {
  for (std::size_t n = 2; n <= 16384; n *= 2) {
    const spectral::TransformPlan plan(n);
    const spectral::Twiddles own(n, +1);
    const std::vector<double> record = random_record(n, 5);
    Spectrum shared(n), separate;
    // The imaginary part is the record reversed, which again gives general complex input.
    for (std::size_t i = 0; i < n; ++i) shared[i] = {record[i], record[(n - 1 - i)]};
    separate = shared;
    spectral::inverse_fft(shared, plan.inverse);
    spectral::inverse_fft(separate, own);
    ASSERT_EQ(shared, separate) << n;
    // Bit for bit, signs of zeros included.
    for (std::size_t half = 1; half < n; half *= 2) {
      for (std::size_t m = 0; m < half; ++m) {
        const std::complex<double> stored = plan.inverse.stage(half)[m];
        // The plan's table returns the forward factor, so it is conjugated here. Subtracting from
        // 0.0 matters at m = 0: 0.0 - 0.0 is +0.0, as in the inverse's own table, while a plain
        // minus would give -0.0 and fail the byte comparison.
        const double factor[2] = {stored.real(), 0.0 - stored.imag()};
        // std::complex<double> is laid out as the real part followed by the imaginary part, so it
        // can be compared with an array of two doubles.
        ASSERT_EQ(std::memcmp(factor, &own.stage(half)[m], sizeof factor), 0) << n << " " << m;
      }
    }
  }
}

TEST(Fft, RefusesLengthsThatAreNotPowersOfTwo) {
  Spectrum spectrum(6);
  EXPECT_THROW(spectral::detail::fast(spectrum, -1), std::invalid_argument);
  // Length 1 is refused as well, although it is 2^0: the shortest transform has two points.
  Spectrum one(1);
  EXPECT_THROW(spectral::detail::fast(one, -1), std::invalid_argument);
}

}  // namespace
