#include "motion/response_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "common/constants.h"
#include "oscillator_reference.h"

namespace {

using common::kPi;

// White noise (the worst case: content up to the Nyquist frequency) and a smooth strong-motion
// shape, each 128 samples at 0.01 s.
std::vector<double> white_noise(std::size_t n) {
  std::vector<double> a(n);
  std::uint64_t state = 12345;
  for (double& v : a) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    v = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
  }
  return a;
}

std::vector<double> strong_motion(std::size_t n) {
  std::vector<double> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    a[i] = t * std::exp(-4.0 * t) *
           (100 * std::sin(2 * kPi * 3.1 * t) + 60 * std::sin(2 * kPi * 7.7 * t + 0.3) +
            25 * std::cos(2 * kPi * 17.0 * t));
  }
  return a;
}

// A smooth pulse of long period, whose response at long periods has next to no content far
// above the oscillator's frequency: taken on grids coarser than the samples.
std::vector<double> pulse(std::size_t n) {
  std::vector<double> a(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    a[i] = 50 * std::sin(2 * kPi * 1.3 * t) * std::exp(-std::pow((t - 0.6) / 0.25, 2));
  }
  return a;
}

TEST(ResponseSpectrum, AgreesWithTheTimeDomainReferenceAtEveryPeriod) {
  const std::vector<double> periods = motion::log_spaced_periods(0.01, 10.0, 100);
  const std::size_t n = 128, padded = 256;
  const int points_per_sample = 128;  // 64 Runge-Kutta steps per sample
  // Every way of taking the peak is met on the way: the grid of two points a sample, the finer
  // grid of the start, a grid coarser than the samples, the samples' grid where two points a
  // sample were asked for, and peaks found exactly.
  bool two_points = false, start_grid = false, coarse = false, samples_for_two = false,
       exact = false;
  for (const auto& motion : {white_noise(n), strong_motion(n), pulse(n)}) {
    const std::vector<double> fine =
        motion_test::interpolate_directly(motion, padded, points_per_sample);
    motion::ResponseSpectrum spectrum(motion, 0.01, padded);
    for (const double zeta : {0.05, 0.02}) {
      for (const double period : periods) {
        const double psa = spectrum.pseudo_acceleration(period, zeta);
        const double reference =
            motion_test::reference_psa(fine, 0.01 / points_per_sample, period, zeta);
        // The promise is 1e-3; the method stays within 5.8e-6 on these motions.
        EXPECT_NEAR(psa / reference, 1.0, 1e-4) << "T = " << period << " zeta = " << zeta;
        two_points = two_points || spectrum.last_refinement() == 2;
        start_grid = start_grid || spectrum.last_start_refinement() > 0;
        coarse = coarse || spectrum.last_grid_points() < padded;
        samples_for_two = samples_for_two || (spectrum.last_grid_points() == padded &&
                                              spectrum.last_wanted_points() == 2 * padded);
        exact = exact || spectrum.last_exact_peaks() > 0;
      }
    }
  }
  EXPECT_TRUE(two_points && start_grid && coarse && samples_for_two && exact)
      << two_points << start_grid << coarse << samples_for_two << exact;
}

/// max over t in [0, duration) of |u| for the oscillator at rest at t = 0 under
/// a(t) = cos(omega·t): the steady response Re(H·e^{i·omega·t}) plus the free vibration that
/// starts it from rest, sampled densely.
double harmonic_closed_form(double omega, double omega_n, double zeta, double duration) {
  const std::complex<double> h =
      -1.0 / std::complex<double>(omega_n * omega_n - omega * omega, 2 * zeta * omega_n * omega);
  const double omega_d = omega_n * std::sqrt(1 - zeta * zeta);
  const double c1 = -h.real(), c2 = (-(-omega * h.imag()) + zeta * omega_n * c1) / omega_d;
  double peak = 0;
  const int points = 2000000;
  for (int i = 0; i < points; ++i) {
    const double t = duration * i / points;
    const double steady = (h * std::polar(1.0, omega * t)).real();
    const double free =
        std::exp(-zeta * omega_n * t) * (c1 * std::cos(omega_d * t) + c2 * std::sin(omega_d * t));
    peak = std::max(peak, std::abs(steady + free));
  }
  return peak;
}

TEST(ResponseSpectrum, OscillatorClosedForms) {
  const double tint = 0.01;
  {  // harmonic input filling the whole length: steady and free response in closed form
    const std::size_t n = 1024;
    const double omega = 2 * kPi * 37.0 / (n * tint);  // a frequency of the transform
    std::vector<double> a(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = std::cos(omega * tint * static_cast<double>(i));
    motion::ResponseSpectrum spectrum(a, tint, n);
    for (const double period : {0.05, 0.2, 0.277, 1.0, 3.0}) {
      const double omega_n = 2 * kPi / period;
      const double expected =
          omega_n * omega_n * harmonic_closed_form(omega, omega_n, 0.05, n * tint);
      EXPECT_NEAR(spectrum.pseudo_acceleration(period, 0.05) / expected, 1.0, 2e-4) << period;
    }
  }
  {  // an impulse of area a0·tint: the free vibration's first peak, for periods far above tint.
    // The interpolated impulse rings on both sides; the ringing cut off at t = 0 weighs about
    // 1/(pi²·d) of the area, d samples before the impulse: 3e-4 here.
    std::vector<double> a(1024, 0.0);
    a[400] = 50.0;
    motion::ResponseSpectrum spectrum(a, tint, 2048);
    for (const double zeta : {0.02, 0.05, 0.2}) {
      const double period = 4.0, omega_n = 2 * kPi / period;
      const double omega_d = omega_n * std::sqrt(1 - zeta * zeta);
      const double t_peak = std::atan(std::sqrt(1 - zeta * zeta) / zeta) / omega_d;
      const double expected = omega_n * omega_n * (50.0 * tint / omega_d) *
                              std::exp(-zeta * omega_n * t_peak) * std::sin(omega_d * t_peak);
      EXPECT_NEAR(spectrum.pseudo_acceleration(period, zeta) / expected, 1.0, 1e-3) << zeta;
    }
  }
  {  // a constant acceleration from t = 0: PSA = a0·(1 + exp(−pi·zeta/sqrt(1 − zeta²)))
    const std::vector<double> a(512, 3.0);
    motion::ResponseSpectrum spectrum(a, tint, 1024);
    for (const double zeta : {0.02, 0.05, 0.1}) {
      const double expected = 3.0 * (1 + std::exp(-kPi * zeta / std::sqrt(1 - zeta * zeta)));
      EXPECT_NEAR(spectrum.pseudo_acceleration(0.5, zeta) / expected, 1.0, 1e-3) << zeta;
    }
  }
  {  // a very short period follows the ground: PSA tends to the peak of the interpolated motion
    const std::vector<double> a = strong_motion(128);
    const std::vector<double> fine = motion_test::interpolate_directly(a, 256, 64);
    double pga = 0;
    for (const double v : fine) pga = std::max(pga, std::abs(v));
    motion::ResponseSpectrum spectrum(a, tint, 256);
    EXPECT_NEAR(spectrum.pseudo_acceleration(0.0005, 0.05) / pga, 1.0, 1e-4);
  }
}

}  // namespace
