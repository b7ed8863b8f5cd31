/*
 * Checks how a complex spectrum becomes one-sided amplitude, power and phase columns. Real records
 * go through the forward transform, which scales by 1/N, and then with the time step to
 * `amplitude_phase`; the phase rule is also tested alone on single values.
 */
#include "spectral/amplitude_phase.h"

#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "spectral/fft.h"

namespace {

using spectral::amplitude_phase;

// The phase is the usual angle from 0 up to 2 pi, less 2 pi: (1, 1) gives pi/4 - 2 pi = -5.498. A
// positive real value therefore gives -2 pi, and 0 is left for the zero value.
TEST(PhaseOf, SpecialValues) {
  struct Case {
    double x, y, phase;
  };
  const Case exact[] = {
      {0, 0, 0.0},
      {2, 0, -6.283185307179586},
      {-2, 0, -3.141592653589793},
      {0, 3, -4.71238898038469},
      {0, -3, -1.5707963267948966},
      {1, 1, -5.497787143782138},
      {1, -1, -0.7853981633974483},
  };
  for (const auto& c : exact)
    EXPECT_EQ(spectral::detail::phase_of({c.x, c.y}), c.phase) << c.x << " " << c.y;
  // Continuous where |x| and |y| change places.
  EXPECT_NEAR(spectral::detail::phase_of({1, 0.999}), -5.498287, 5e-7);
  EXPECT_NEAR(spectral::detail::phase_of({0.999, 1}), -5.497287, 5e-7);
}

TEST(AmplitudePhase, ConstantRecord) {
  const std::size_t n = 4096;
  std::vector<std::complex<double>> spectrum(n);
  spectral::detail::fft(std::vector<double>(n, 0.5), spectrum);
  const spectral::OneSidedSpectra s = amplitude_phase(spectrum, 0.01);
  ASSERT_EQ(s.series_amplitude.size(), 2049u);
  // N tint = 4096 * 0.01 = 40.96 and the mean element is 0.5, so the columns hold 2 * 0.5 = 1,
  // 40.96 * 0.5 = 20.48 and 20.48^2 / 40.96 = 10.24.
  EXPECT_EQ(s.series_amplitude[0], 1.0);
  EXPECT_NEAR(s.fourier_amplitude[0], 20.48, 1e-14);
  EXPECT_NEAR(s.power[0], 10.24, 1e-14);  // not doubled at the end elements
  EXPECT_EQ(s.phase[0], -spectral::kTwoPi);
  for (std::size_t k = 1; k < 2049; ++k) {
    ASSERT_EQ(s.series_amplitude[k], 0.0) << k;
    ASSERT_EQ(s.fourier_amplitude[k], 0.0) << k;
    ASSERT_EQ(s.power[k], 0.0) << k;
    ASSERT_EQ(s.phase[k], 0.0) << k;
  }
}

TEST(AmplitudePhase, PowerSpectrumHoldsTheMeanSquare) {
  const std::size_t n = 1024;
  const double time_step = 0.02;
  std::mt19937 generator(11);
  std::normal_distribution<double> value(0.3, 1.0);
  std::vector<double> record(n);
  double mean_square = 0;
  for (auto& x : record) {
    x = value(generator);
    // The transform narrows its samples to float, so the reference must use the same values.
    const double single = static_cast<float>(x);
    mean_square += single * single;
  }
  mean_square /= static_cast<double>(n);

  std::vector<std::complex<double>> spectrum(n);
  spectral::detail::fft(record, spectrum);
  const spectral::OneSidedSpectra s = amplitude_phase(spectrum, time_step);
  const double df = 1 / (static_cast<double>(n) * time_step);
  double total = 0;
  for (const double p : s.power) total += p * df;
  // The spectrum carries the single-precision twiddle error (about 2E-7 per stage, see the
  // transform's tests); the energy doubles it.
  EXPECT_NEAR(total, mean_square, 4e-6 * mean_square);
}

// The element at N/2 is the alternating sum over N, here 13/8, with no imaginary part. Even a tiny
// one would move the phase off these three values.
TEST(AmplitudePhase, HighestElementOfRealRecordHasARealPhase) {
  std::vector<std::complex<double>> spectrum(8);
  spectral::detail::fft(std::vector<double>{1, -2, 3, -1, 0.5, -0.5, 2, -3}, spectrum);
  const double phase = amplitude_phase(spectrum, 0.1).phase[4];
  EXPECT_TRUE(phase == -spectral::kTwoPi || phase == -spectral::kPi || phase == 0) << phase;
}

}  // namespace
