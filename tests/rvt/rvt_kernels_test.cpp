// The RVT kernels against closed forms, independent slow integrations and the published
// stochastic-method results of SMSIM (smsim_reference.h).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.h"
#include "rvt/fas_table.h"
#include "rvt/peak_calculators.h"
#include "rvt/point_source.h"
#include "rvt/spectral_moments.h"
#include "rvt/target_inversion.h"
#include "smsim_reference.h"

namespace {

using rvt::Moments;
using rvt::PeakCalculator;

// The trapezoidal rule on `n` equal steps: slow, plain and independent of the kernels' Simpson
// rule in ln f.
template <typename F>
double trapezoid(double a, double b, long n, F f) {
  const double h = (b - a) / static_cast<double>(n);
  double sum = 0.5 * (f(a) + f(b));
  for (long i = 1; i < n; ++i) sum += f(a + h * static_cast<double>(i));
  return sum * h;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

rvt::Bt15Table table(const char* region) {
  return rvt::Bt15Table::parse(
      read_file(std::string(VEMYX_SOURCE_DIR) + "/data/bt15/bt15_" + region + "_trms4osc.pars"));
}

template <std::size_t N>
rvt::FasTable fas_of(const smsim::FasPoint (&points)[N]) {
  rvt::FasTable fas;
  for (const auto& p : points) {
    fas.frequency.push_back(p.f);
    fas.amplitude.push_back(p.fas);
  }
  return fas;
}

TEST(RvtMoments, BandLimitedWhiteNoiseAndAnOscillatorMatchTheirIntegrals) {
  const double f1 = 0.3, f2 = 0.3 * 64, a = 1.7;  // whole octaves: the grid ends at f2
  const rvt::FrequencyGrid grid = rvt::log_grid(f1, f2, 0.01);
  const std::vector<double> power(grid.size(), a * a);
  const Moments m = rvt::moments(grid, power);
  const auto exact = [&](int k) {
    return 2 * a * a * std::pow(common::kTwoPi, k) * (std::pow(f2, k + 1) - std::pow(f1, k + 1)) /
           (k + 1);
  };
  EXPECT_NEAR(m.m0 / exact(0), 1.0, 1e-7);
  EXPECT_NEAR(m.m1 / exact(1), 1.0, 1e-7);
  EXPECT_NEAR(m.m2 / exact(2), 1.0, 1e-7);
  EXPECT_NEAR(m.m4 / exact(4), 1.0, 1e-7);
  // A lightly damped oscillator on the same band, on a grid of ζ/8 in ln f.
  for (const double damping : {0.02, 0.05}) {
    const double fn = 2.0;
    const rvt::FrequencyGrid fine = rvt::log_grid(f1, f2, damping / 8);
    const Moments o =
        rvt::oscillator_moments(fine, std::vector<double>(fine.size(), a * a), fn, damping);
    for (int k : {0, 1, 2, 4}) {
      const double reference = trapezoid(f1, f2, 2000000, [&](double f) {
        const double h2 =
            std::pow(fn, 4) / (std::pow(fn * fn - f * f, 2) + std::pow(2 * damping * f * fn, 2));
        return 2 * a * a * h2 * std::pow(common::kTwoPi * f, k);
      });
      const double got = k == 0 ? o.m0 : k == 1 ? o.m1 : k == 2 ? o.m2 : o.m4;
      EXPECT_NEAR(got / reference, 1.0, 1e-5) << "k " << k << " damping " << damping;
    }
  }
}

TEST(RvtPeakFactors, MatchSlowIntegrationsAndTheAsymptote) {
  // Moments of a narrow and a broad band, durations from a fraction of a cycle (the floors) to
  // many thousands of cycles.
  const std::vector<Moments> cases = {
      {1.0, 6.0, 40.0, 2500.0}, {1.0, 60.0, 4000.0, 4e7}, {2.0, 3.0, 5.0, 30.0}};
  for (const Moments& m : cases)
    for (const double duration : {0.05, 3.0, 40.0, 800.0}) {
      const double nz = std::max(1.33, duration / common::kPi * std::sqrt(m.m2 / m.m0));
      const double delta_e = std::pow(1 - m.m1 * m.m1 / (m.m0 * m.m2), 0.6);
      const double v75 = trapezoid(1e-9, 20.0, 400000, [&](double z) {
        const double e = std::exp(-z * z / 2);
        return 1 - (1 - e) * std::exp(-nz * e *
                                      (1 - std::exp(-std::sqrt(common::kPi / 2) * delta_e * z)) /
                                      (1 - e));
      });
      EXPECT_NEAR(rvt::v75_peak_factor(m, duration) / v75, 1.0, 1e-6);
      const double ne = std::max(2.0, duration / common::kPi * std::sqrt(m.m4 / m.m2));
      const double xi = m.m2 / std::sqrt(m.m0 * m.m4);
      const double clh = std::sqrt(2.0) * trapezoid(0.0, 20.0, 400000, [&](double z) {
                           return 1 - std::pow(1 - xi * std::exp(-z * z), ne);
                         });
      EXPECT_NEAR(rvt::clh56_peak_factor(m, duration) / clh, 1.0, 1e-6);
    }
  // Davenport's asymptote of CLH56 for a narrow band and many extrema:
  // √(2 ln N) + 0.5772/√(2 ln N).
  const Moments narrow{1.0, 1.0, 1.0, 1.0 + 1e-12};
  const double n = 1e6, root = std::sqrt(2 * std::log(n));
  EXPECT_NEAR(rvt::clh56_peak_factor(narrow, n * common::kPi), root + 0.5772 / root, 0.01);
}

TEST(RvtDurations, Bj84AndBt15GiveTheRmsDurationsSmsimReports) {
  for (const auto& p : smsim::kBj84Psa)
    EXPECT_NEAR(rvt::bj84_rms_duration(4.542, p.period, 0.05) / p.trms, 1.0, 1e-3) << p.period;
  const rvt::Bt15Table wna = table("wna");
  for (const auto& p : smsim::kBt15WnaPsa)
    EXPECT_NEAR(7.459 * wna.rms_duration_ratio(6.0, 21.25, p.period, 0.05, 7.459) / p.trms, 1.0,
                1e-3)
        << p.period;
  // LP99's α comes from the oscillator's moments: those of SMSIM's FAS.
  const rvt::FasTable bj84 = fas_of(smsim::kBj84Fas);
  const rvt::FrequencyGrid grid =
      rvt::log_grid(bj84.frequency.front(), bj84.frequency.back(), 0.005);
  std::vector<double> power;
  for (const double f : grid.frequency) power.push_back(std::pow(bj84.at(f), 2));
  for (const auto& p : smsim::kLp99Psa) {
    const Moments m = rvt::oscillator_moments(grid, power, 1.0 / p.period, 0.05);
    EXPECT_NEAR(rvt::lp99_rms_duration(4.542, p.period, 0.05, m) / p.trms, 1.0, 2e-3) << p.period;
  }
  const rvt::Bt15Table cena = table("cena");
  for (const auto& p : smsim::kBt15EnaPsa)
    EXPECT_NEAR(9.065 * cena.rms_duration_ratio(6.0, 20.77, p.period, 0.05, 9.065) / p.trms, 1.0,
                1e-3)
        << p.period;
  // The table's range: magnitudes 2–8, distances 2–1262 km, in both regions.
  for (const char* region : {"wna", "cena"}) {
    const rvt::Bt15Table t = table(region);
    EXPECT_EQ(t.least_magnitude(), 2.0);
    EXPECT_EQ(t.largest_magnitude(), 8.0);
    EXPECT_EQ(t.least_distance(), 2.0);
    EXPECT_EQ(t.largest_distance(), 1262.0);
    EXPECT_TRUE(t.covers(8.0, 1262.0));
    EXPECT_FALSE(t.covers(8.01, 20.0));
    EXPECT_FALSE(t.covers(6.0, 1.9));
    EXPECT_THROW(t.rms_duration_ratio(6.0, 1300.0, 1.0, 0.05, 5.0), std::out_of_range);
  }
  EXPECT_THROW(rvt::Bt15Table::parse("title\nnm, nr:\n 2 2\nheader\n 2.0 2.0 1 2 3\n"),
               std::invalid_argument);
}

TEST(RvtSpectra, PsaOfSmsimSpectraWithin1PercentOfSmsim) {
  struct Case {
    rvt::FasTable fas;
    std::span<const smsim::PsaPoint> psa;
    PeakCalculator calculator;
    double duration;
    double distance;
    const rvt::Bt15Table* table;
  };
  const rvt::Bt15Table wna = table("wna"), cena = table("cena");
  const std::vector<Case> cases = {
      {fas_of(smsim::kBj84Fas), smsim::kBj84Psa, PeakCalculator::kBJ84, 4.542, 20.0, nullptr},
      {fas_of(smsim::kBj84Fas), smsim::kLp99Psa, PeakCalculator::kLP99, 4.542, 20.0, nullptr},
      {fas_of(smsim::kBt15WnaFas), smsim::kBt15WnaPsa, PeakCalculator::kBT15, 7.459, 21.25, &wna},
      {fas_of(smsim::kBt15EnaFas), smsim::kBt15EnaPsa, PeakCalculator::kBT15, 9.065, 20.77, &cena},
  };
  for (const Case& c : cases) {
    const rvt::PeakModel model{c.calculator, c.duration, 6.0, c.distance, c.table};
    std::vector<double> periods;
    for (const auto& p : c.psa) periods.push_back(p.period);
    const std::vector<double> psa = rvt::rvt_psa(c.fas, periods, 0.05, model, 0.005);
    for (std::size_t i = 0; i < c.psa.size(); ++i)
      EXPECT_NEAR(psa[i] / c.psa[i].psa, 1.0, 0.01)
          << rvt::peak_calculator_name(c.calculator) << " at " << periods[i] << " s";
  }
}

TEST(RvtPointSource, CornerMomentAndSpectrumAsSmsimGivesThem) {
  // SMSIM's BT15 WNA case (fas_drvr.test-bt15_wna.sum): M0 1.122e25 dyne·cm, fa 0.356 Hz, and
  // its FAS.
  rvt::PointSourceModel model;
  model.magnitude = 6.0;
  model.distance = 21.25;
  model.stress_drop = 100.0;
  model.kappa = 0.035;
  model.density = 2.72;
  model.velocity = 3.5;
  model.q0 = 180.0;
  model.q_power = 0.45;
  model.spreading = {{1.0, 1.0}, {40.0, 0.5}};
  model.amp_frequency = {0.010, 0.015,  0.021,  0.031,  0.045,  0.065,  0.095, 0.138, 0.200,
                         0.291, 0.423,  0.615,  0.894,  1.301,  1.892,  2.751, 4.000, 5.817,
                         8.459, 12.301, 17.889, 26.014, 37.830, 55.012, 80.000};
  model.amplification = {1.000, 1.010, 1.020, 1.020, 1.040, 1.060, 1.090, 1.130, 1.180,
                         1.250, 1.320, 1.410, 1.510, 1.640, 1.800, 1.990, 2.180, 2.380,
                         2.560, 2.750, 2.950, 3.170, 3.420, 3.680, 3.960};
  EXPECT_NEAR(model.seismic_moment() / 1.122e25, 1.0, 5e-4);
  EXPECT_NEAR(model.corner_frequency() / 0.356, 1.0, 2e-3);
  for (const auto& p : smsim::kBt15WnaFas)
    EXPECT_NEAR(model.fas(p.f) / p.fas, 1.0, 0.01) << p.f << " Hz";

  // Campbell's sets: the corner frequency, the durations and the reach to 200 Hz.
  const rvt::PointSourceModel wna = rvt::campbell_2003(rvt::Region::kWna, 6.5, 20.0, 100.0, 0.04);
  const rvt::PointSourceModel cena =
      rvt::campbell_2003(rvt::Region::kCena, 6.5, 100.0, 150.0, 0.006);
  EXPECT_NEAR(wna.duration(), 1.0 / wna.corner_frequency() + 0.05 * 20.0, 1e-12);
  EXPECT_NEAR(cena.duration(), 1.0 / cena.corner_frequency() + 9.6 - 0.03 * 30.0, 1e-12);
  EXPECT_GT(wna.fas(200.0), 0.0);
  EXPECT_GT(cena.fas(200.0), 0.0);
}

TEST(RvtInversion, FindsTheSpectrumOfATargetAndNamesTheWorstPeriodOfOneItCannotMatch) {
  const rvt::PointSourceModel source =
      rvt::campbell_2003(rvt::Region::kWna, 6.5, 20.0, 100.0, 0.04);
  rvt::FasTable fas;
  for (double f = 0.05; f < 100.0; f *= 1.05) {
    fas.frequency.push_back(f);
    fas.amplitude.push_back(source.fas(f));
  }
  const rvt::PeakModel model{PeakCalculator::kV75, source.duration()};
  std::vector<double> periods;
  for (int i = 0; i < 40; ++i) periods.push_back(0.02 * std::pow(250.0, i / 39.0));
  const std::vector<double> target = rvt::rvt_psa(fas, periods, 0.05, model, 0.002);
  const rvt::Inversion found = rvt::invert_target(periods, target, 0.05, model);
  ASSERT_TRUE(found.matched) << found.worst << " at " << found.worst_period;
  // Checked again on a finer grid than the inversion's.
  const std::vector<double> again = rvt::rvt_psa(found.fas, periods, 0.05, model, 0.001);
  for (std::size_t i = 0; i < periods.size(); ++i)
    EXPECT_NEAR(again[i] / target[i], 1.0, rvt::kTargetTolerance) << periods[i];

  // A notch no spectrum can make: PSA at 0.1 s a hundredth of its neighbours'.
  std::vector<double> notched = target;
  notched[10] /= 100.0;
  const rvt::Inversion refused = rvt::invert_target(periods, notched, 0.05, model);
  EXPECT_FALSE(refused.matched);
  EXPECT_NEAR(refused.worst_period, periods[10], 1e-12);
}

}  // namespace
