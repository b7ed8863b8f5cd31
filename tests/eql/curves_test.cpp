#include "eql/curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/constants.h"

namespace {

using eql::DarendeliCurve;
using eql::DarendeliSoil;

TEST(DarendeliCurve, HalfModulusAtTheReferenceStrainForAnySoil) {
  struct Case {
    double pi, ocr, stress_atm;
  };
  const Case cases[] = {{0, 1, 1}, {15, 1, 0.3}, {30, 4, 2.5}, {100, 8, 0.05}};
  for (const Case& c : cases) {
    const DarendeliCurve curve = eql::darendeli_curve({c.pi, c.ocr, 0.5, 1.0, 10.0}, c.stress_atm);
    EXPECT_DOUBLE_EQ(eql::darendeli_g_ratio(curve, curve.reference_strain), 0.5) << c.pi;
    EXPECT_DOUBLE_EQ(eql::darendeli_g_ratio(curve, 0.0), 1.0);
  }
}

TEST(DarendeliCurve, PublishedValuesOfAnUnplasticNormallyConsolidatedSoilAtOneAtmosphere) {
  // PI 0, OCR 1, 1 atm: γr = φ1 = 0.0352 %, Dmin = φ6 = 0.8005 % at 1 Hz, a = φ5 = 0.919,
  // b = φ11 + φ12·ln N with φ12 = −0.0057.
  const DarendeliCurve curve = eql::darendeli_curve({0.0, 1.0, 0.5, 1.0, 10.0}, 1.0);
  EXPECT_DOUBLE_EQ(curve.reference_strain, 0.0352);
  EXPECT_DOUBLE_EQ(curve.min_damping, 0.8005);
  EXPECT_DOUBLE_EQ(curve.curvature, 0.919);
  EXPECT_NEAR(curve.scaling, 0.6329 - 0.0057 * std::log(10.0), 1e-15);
  // At 10 Hz the minimum damping grows by 1 + φ10·ln 10, φ10 = 0.2919.
  const DarendeliCurve fast = eql::darendeli_curve({0.0, 1.0, 0.5, 10.0, 10.0}, 1.0);
  EXPECT_NEAR(fast.min_damping, 0.8005 * (1.0 + 0.2919 * std::log(10.0)), 1e-14);
  // Stress stiffens: γr ∝ σ'm^0.3483, Dmin ∝ σ'm^−0.2889.
  const DarendeliCurve deep = eql::darendeli_curve({0.0, 1.0, 0.5, 1.0, 10.0}, 4.0);
  EXPECT_NEAR(deep.reference_strain, 0.0352 * std::pow(4.0, 0.3483), 1e-15);
  EXPECT_NEAR(deep.min_damping, 0.8005 * std::pow(4.0, -0.2889), 1e-15);
  // Plasticity: γr = (φ1 + φ2·PI·OCR^φ3)·σ'm^φ4 at PI 20, OCR 2.
  const DarendeliCurve clay = eql::darendeli_curve({20.0, 2.0, 0.5, 1.0, 10.0}, 1.0);
  EXPECT_NEAR(clay.reference_strain, 0.0352 + 0.0010 * 20.0 * std::pow(2.0, 0.3246), 1e-15);
  EXPECT_NEAR(clay.min_damping, 0.8005 + 0.0129 * 20.0 * std::pow(2.0, -0.1069), 1e-15);
}

TEST(DarendeliCurve, ReproducesTheCurvesTabulatedInTheDissertation) {
  // Darendeli (2001), Tables 10.13 and 10.14: the mean curves of PI 30, OCR 1 at σ'm 0.25 atm,
  // 1 Hz, 10 cycles, at 1e-5 %, 2.2e-3 % and 1 %, as the tables give them (three digits of
  // G/Gmax, damping as a fraction of critical; quoted so in the tests of pystrata, Kottke's
  // Python counterpart of Strata). They exercise γr, a, Dmin, b, the Masing
  // loop's c1..c3 and the scaling (G/Gmax)^0.1 together, up to the tables' largest strain.
  struct Case {
    double strain_pct, g_ratio, damping;
  };
  const DarendeliCurve curve = eql::darendeli_curve({30.0, 1.0, 0.5, 1.0, 10.0}, 0.25);
  for (const Case& c :
       {Case{1e-5, 1.0, 0.01778}, Case{2.2e-3, 0.936, 0.02476}, Case{1.0, 0.050, 0.21542}}) {
    const eql::CurveValue value = eql::darendeli_value(curve, c.strain_pct);
    // Within the tables' last digit, and 0.2 % of the damping (1.7758 % against 1.778 %).
    EXPECT_NEAR(value.g_ratio, c.g_ratio, 0.001) << c.strain_pct;
    EXPECT_NEAR(value.damping_pct, 100.0 * c.damping, 0.002 * 100.0 * c.damping) << c.strain_pct;
  }
}

/// Damping [%] of the Masing loop of the hyperbolic backbone τ = γ/(1 + γ/γr), from its energy:
/// loop area 8·∫τ dγ − 4·γa·τa over 4π times the strain energy γa·τa/2 (Simpson's rule).
double masing_damping_by_energy(double strain, double reference) {
  const auto tau = [&](double g) { return g / (1.0 + g / reference); };
  const int n = 20000;
  const double h = strain / n;
  double integral = tau(0.0) + tau(strain);
  for (int i = 1; i < n; ++i) integral += (i % 2 ? 4.0 : 2.0) * tau(i * h);
  integral *= h / 3.0;
  const double loop = 8.0 * integral - 4.0 * strain * tau(strain);
  return 100.0 * loop / (4.0 * common::kPi * strain * tau(strain) / 2.0);
}

TEST(MasingDamping, CurvatureOneIsTheHyperbolicLoopScaledByC1) {
  // At a = 1 Darendeli's c1 = 0.9998 and c2 = c3 = 0.
  for (const double x : {1e-4, 1e-2, 0.04999, 0.05, 0.3, 1.0, 10.0, 300.0}) {
    const double reference = 0.05;
    const double expected = 0.9998 * masing_damping_by_energy(x * reference, reference);
    EXPECT_NEAR(eql::masing_damping(x * reference, reference, 1.0), expected, 1e-7 * expected) << x;
  }
  EXPECT_EQ(eql::masing_damping(0.0, 0.05, 0.919), 0.0);
}

TEST(DarendeliDamping, StartsAtTheMinimumAndNeverFalls) {
  // A sand near the surface: small γr, so the formula turns down within the 5 % range.
  const DarendeliCurve curve = eql::darendeli_curve({0.0, 1.0, 0.5, 1.0, 10.0}, 0.05);
  EXPECT_DOUBLE_EQ(eql::darendeli_damping(curve, 0.0), curve.min_damping);
  double previous = 0.0;
  double formula_peak = 0.0;
  bool formula_falls = false;
  for (int i = 0; i <= 3000; ++i) {
    const double strain = std::pow(10.0, -5.0 + i * (6.0 / 3000));  // 1e-5 % .. 10 %
    const double formula = eql::darendeli_damping_formula(curve, strain);
    const double held = eql::darendeli_damping(curve, strain);
    formula_falls = formula_falls || formula < formula_peak;
    formula_peak = std::max(formula_peak, formula);
    EXPECT_GE(held, previous) << strain;
    // The held value is the largest of the formula so far (the dense scan finds it within
    // its own spacing).
    EXPECT_NEAR(held, formula_peak, 1e-6 * formula_peak) << strain;
    EXPECT_GE(held, formula);
    previous = held;
  }
  EXPECT_TRUE(formula_falls);
}

TEST(DarendeliValue, StrainHeldAtFivePercent) {
  const DarendeliCurve curve = eql::darendeli_curve({10.0, 1.0, 0.5, 1.0, 10.0}, 1.0);
  const eql::CurveValue at_limit = eql::darendeli_value(curve, 5.0);
  const eql::CurveValue beyond = eql::darendeli_value(curve, 12.0);
  EXPECT_FALSE(at_limit.limited);
  EXPECT_TRUE(beyond.limited);
  EXPECT_EQ(beyond.g_ratio, at_limit.g_ratio);
  EXPECT_EQ(beyond.damping_pct, at_limit.damping_pct);
}

TEST(TableCurve, LinearInLogStrainAndEndValuesBeyondTheEnds) {
  const eql::TableCurve table{{1e-4, 1e-2, 1.0}, {1.0, 0.6, 0.1}, {1.0, 5.0, 20.0}};
  struct Case {
    double strain, g_ratio, damping;
    bool limited;
  };
  const Case cases[] = {
      {1e-6, 1.0, 1.0, false},
      {1e-4, 1.0, 1.0, false},
      {1e-3, 0.8, 3.0, false},
      {1e-2, 0.6, 5.0, false},
      {0.1, 0.35, 12.5, false},
      {1.0, 0.1, 20.0, false},
      {std::pow(10.0, -1.5), 0.475, 8.75, false},
      {3.0, 0.1, 20.0, true},
      {0.0, 1.0, 1.0, false},
  };
  for (const Case& c : cases) {
    const eql::CurveValue value = eql::table_value(table, c.strain);
    EXPECT_NEAR(value.g_ratio, c.g_ratio, 1e-14) << c.strain;
    EXPECT_NEAR(value.damping_pct, c.damping, 1e-13) << c.strain;
    EXPECT_EQ(value.limited, c.limited) << c.strain;
  }
}

}  // namespace
