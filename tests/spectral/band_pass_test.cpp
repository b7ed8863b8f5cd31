/*
 * Checks the two filters that work in place on a full spectrum of N elements. `band_pass` clears
 * elements of the first half outside a band and leaves the upper half alone; `impose_amplitude`
 * also replaces the magnitudes of what stays, upper half included, and keeps the phases.
 */
#include "spectral/band_pass.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace {

using spectral::band_pass;
using spectral::impose_amplitude;
using Spectrum = std::vector<std::complex<double>>;

// N = 8, tint = 0.125 s: N tint = 1 s, elements 1..5 labelled 1, 2, 3, 4 and 5 Hz.
constexpr double kTimeStep = 0.125;

// No element is zero, so a cleared one cannot be mistaken for one that was zero before. Elements 6
// to 8 are the conjugates of 4, 3 and 2.
Spectrum all_non_zero() {
  return {{1, 2}, {-3, 1}, {0.5, -0.25}, {2, 2}, {-1, 0}, {2, -2}, {0.5, 0.25}, {-3, -1}};
}

bool is_zero(std::complex<double> value) { return value == std::complex<double>(0, 0); }

TEST(BandPass, ClearsFirstHalfOutsideClosedBand) {
  struct Case {
    double low_cut, high_cut;
    std::vector<bool> kept;  // elements 1..5
  };
  // The labels and cuts are exact in binary, so the closed edges at 2 and 3 Hz are tested without
  // rounding. A low cut above the high cut keeps nothing.
  const Case cases[] = {
      {1.5, 3.0, {false, true, true, false, false}},
      {2.0, 3.0, {false, true, true, false, false}},  // the band edges pass
      {0.0, 5.0, {true, true, true, true, true}},     // nothing to clear
      {3.5, 2.0, {false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    const Spectrum before = all_non_zero();
    Spectrum spectrum = before;
    band_pass(spectrum, kTimeStep, c.low_cut, c.high_cut);
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_EQ(spectrum[k], c.kept[k] ? before[k] : 0.0) << c.low_cut << " " << k + 1;
    for (std::size_t k = 5; k < 8; ++k) EXPECT_EQ(spectrum[k], before[k]) << k + 1;
  }
}

TEST(ImposeAmplitude, TakesPartnerAmplitudeAndKeepsPhase) {
  const std::vector<double> famp{10, 20, 30, 40, 50};
  const Spectrum before = all_non_zero();
  Spectrum spectrum = before;
  impose_amplitude(famp, spectrum, kTimeStep, 1.5, 3.0);
  // Upper elements take the amplitude of their mirror partner whatever the band: element 6 gets 40
  // from element 4, though 4 Hz is itself cleared.
  const double magnitude[] = {0, 20, 30, 0, 0, 40, 30, 20};  // elements 1..8
  for (std::size_t k = 0; k < 8; ++k) {
    if (magnitude[k] == 0) {
      EXPECT_TRUE(is_zero(spectrum[k])) << k + 1;
      continue;
    }
    EXPECT_NEAR(std::abs(spectrum[k]), magnitude[k], 1e-13) << k + 1;
    EXPECT_NEAR(std::arg(spectrum[k]), std::arg(before[k]), 1e-15) << k + 1;
  }
}

TEST(ImposeAmplitude, ZeroElementStaysZeroAndEmptyBandLeavesOnlyPartners) {
  const std::vector<double> famp{10, 20, 30, 40, 50};
  Spectrum spectrum = all_non_zero();
  // A zero has no phase to keep, so this element must not become 30, its partner's amplitude.
  spectrum[6] = 0.0;  // element 7
  impose_amplitude(famp, spectrum, kTimeStep, 3.5, 2.0);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_TRUE(is_zero(spectrum[k])) << k + 1;
  EXPECT_NEAR(std::abs(spectrum[5]), 40, 1e-13);
  EXPECT_TRUE(is_zero(spectrum[6]));
  EXPECT_NEAR(std::abs(spectrum[7]), 20, 1e-13);
}

}  // namespace
