#include "eql/curve_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/constants.h"
#include "eql/curves.h"

namespace {

using eql::HyperbolicCurve;

/// Masing damping [%] of the hyperbolic backbone τ = γ/(1 + γ/γr) in closed form, in long
/// double: (2/π)·(2·(x − ln(1 + x))·(1 + x)/x² − 1) at x = γ/γr, by its series below 0.05.
long double hyperbolic_masing_closed_form(long double x) {
  long double bracket = 0.0L;
  if (x < 0.05L) {
    // 2·(x − ln(1 + x))/x² = Σ 2·(−x)^n/(n + 2), n ≥ 0; times (1 + x), less 1.
    long double sum = 0.0L;
    long double power = 1.0L;
    for (int n = 0; n < 30; ++n) {
      sum += 2.0L * power / (n + 2);
      power *= -x;
    }
    bracket = sum * (1.0L + x) - 1.0L;
  } else {
    bracket = 2.0L * (x - std::log1p(x)) * (1.0L + x) / (x * x) - 1.0L;
  }
  return 100.0L * 2.0L / static_cast<long double>(common::kPi) * bracket;
}

TEST(HyperbolicMasingDamping, TheQuadratureIsTheClosedFormOfTheHyperbola) {
  const HyperbolicCurve hyperbola{0.05, 1.0, 1.0, 0.0};
  for (const double x : {1e-7, 1e-4, 0.01, 0.049, 0.051, 0.3, 1.0, 10.0, 1e3, 1e6}) {
    const double expected = static_cast<double>(hyperbolic_masing_closed_form(x));
    EXPECT_NEAR(eql::hyperbolic_masing_damping(hyperbola, x * 0.05), expected, 1e-11 * expected)
        << x;
  }
  // β scales the strain: β·(γ/γr)^s = (γ/γr')^s with γr' = γr·β^(−1/s).
  const HyperbolicCurve scaled{0.05, 3.0, 0.8, 0.0};
  const HyperbolicCurve equivalent{0.05 * std::pow(3.0, -1.0 / 0.8), 1.0, 0.8, 0.0};
  for (const double strain : {1e-4, 0.02, 0.4, 3.0})
    EXPECT_NEAR(eql::hyperbolic_masing_damping(scaled, strain),
                eql::hyperbolic_masing_damping(equivalent, strain), 1e-12 * 60.0);
  EXPECT_EQ(eql::hyperbolic_masing_damping(hyperbola, 0.0), 0.0);
}

TEST(HyperbolicMasingDamping, DarendelisPolynomialsFitTheLoopOfHisCurvature) {
  // Darendeli (2001) corrected the closed form of a = 1 by c1..c3 to fit the Masing damping of
  // the backbone of curvature a: at his a = 0.919 the fit holds within 2 % from γ/γr = 1 to
  // 100 (an independent check of the quadrature at s ≠ 1). Far below γr the exact loop goes as
  // (γ/γr)^a, (4/π)·s/(2·(s + 2))·x^s, which the fit (linear in γ there) does not follow.
  const double a = 0.919;
  const HyperbolicCurve curve{0.1, 1.0, a, 0.0};
  for (const double x : {1.0, 10.0, 100.0}) {
    const double fit = eql::masing_damping(x * 0.1, 0.1, a);
    EXPECT_NEAR(eql::hyperbolic_masing_damping(curve, x * 0.1), fit, 0.02 * fit) << x;
  }
  const double x = 1e-6;
  const double leading = 100.0 * 4.0 / common::kPi * a / (2.0 * (a + 2.0)) * std::pow(x, a);
  EXPECT_NEAR(eql::hyperbolic_masing_damping(curve, x * 0.1), leading, 1e-4 * leading);
}

TEST(VardanegaBolton, ReferenceStrainFromPlasticityAndTheirCurvature) {
  // Vardanega and Bolton (2013): γr = J·(IP/1000) with J = 2.2 [%], α = 0.736.
  struct Case {
    double pi, reference;
  };
  for (const Case& c : {Case{10.0, 0.022}, Case{30.0, 0.066}, Case{100.0, 0.22}}) {
    const HyperbolicCurve curve = eql::vardanega_bolton_curve(c.pi, 1.5);
    EXPECT_NEAR(curve.reference_strain, c.reference, 1e-15) << c.pi;
    EXPECT_DOUBLE_EQ(eql::hyperbolic_g_ratio(curve, c.reference), 0.5);
    // At ten times γr: 1/(1 + 10^0.736).
    EXPECT_NEAR(eql::hyperbolic_g_ratio(curve, 10.0 * c.reference), 0.15515839936263176, 1e-15);
    EXPECT_EQ(eql::hyperbolic_value(curve, 0.0).damping_pct, 1.5);
  }
}

TEST(HyperbolicValue, DampingRisesFromTheMinimumBelowTheMasingBoundAndIsHeldAtFivePercent) {
  const HyperbolicCurve curve{0.04, 1.3, 0.9, 2.0};
  double previous = 0.0;
  for (int i = 0; i <= 60; ++i) {
    const double strain = std::pow(10.0, -5.0 + i * 0.1);  // 1e-5 % .. 10 %
    const eql::CurveValue value = eql::hyperbolic_value(curve, strain);
    EXPECT_GE(value.damping_pct, previous) << strain;
    EXPECT_GT(value.damping_pct, 2.0);
    EXPECT_LT(value.damping_pct, 2.0 + 200.0 / common::kPi);
    EXPECT_EQ(value.limited, strain > 5.0) << strain;
    previous = value.damping_pct;
  }
  const eql::CurveValue at_limit = eql::hyperbolic_value(curve, 5.0);
  const eql::CurveValue beyond = eql::hyperbolic_value(curve, 8.0);
  EXPECT_EQ(beyond.g_ratio, at_limit.g_ratio);
  EXPECT_EQ(beyond.damping_pct, at_limit.damping_pct);
}

TEST(MenqCurve, PublishedCoefficients) {
  // Menq (2003): at 1 atm and Cu = 1, γr = 0.12 %, a = 0.86, Dmin = 0.55·D50^−0.3.
  const eql::DarendeliCurve unit = eql::menq_curve({1.0, 1.0, 0.5, 10.0}, 1.0);
  EXPECT_DOUBLE_EQ(unit.reference_strain, 0.12);
  EXPECT_DOUBLE_EQ(unit.curvature, 0.86);
  EXPECT_DOUBLE_EQ(unit.min_damping, 0.55);
  // A well-graded gravel, Cu = 10, D50 = 5 mm, at 4 atm, 10 cycles (values of the equations
  // worked by hand): γr = 0.12·10^−0.6·4^(0.5·10^−0.15), a = 0.86 + 0.1·log10 4,
  // Dmin = 0.55·10^0.1·5^−0.3·4^−0.08, b = 0.6329 − 0.0057·ln 10.
  const eql::DarendeliCurve gravel = eql::menq_curve({10.0, 5.0, 0.5, 10.0}, 4.0);
  EXPECT_NEAR(gravel.reference_strain, 0.049237292372, 1e-12);
  EXPECT_NEAR(gravel.curvature, 0.920205999133, 1e-12);
  EXPECT_NEAR(gravel.min_damping, 0.382390319180, 1e-12);
  EXPECT_NEAR(gravel.scaling, 0.619775264970, 1e-12);
  // Evaluated as Darendeli's form: half the modulus at γr, the minimum damping at no strain.
  EXPECT_DOUBLE_EQ(eql::darendeli_value(gravel, gravel.reference_strain).g_ratio, 0.5);
  EXPECT_DOUBLE_EQ(eql::darendeli_value(gravel, 0.0).damping_pct, gravel.min_damping);
  EXPECT_TRUE(eql::darendeli_value(gravel, 6.0).limited);
}

TEST(PublishedTables, SourcePointsAndTheirOrder) {
  // Spot points of the tabulation (Strata's library: Seed and Idriss 1970 sand, Vucetic and
  // Dobry 1991), at its strains.
  struct Case {
    const char* name;
    double strain, g_ratio, damping;
  };
  const Case cases[] = {
      {"seed-idriss-sand-upper", 0.1, 0.36, 10.0}, {"seed-idriss-sand-mean", 0.01, 0.74, 5.5},
      {"seed-idriss-sand-mean", 1.0, 0.06, 24.6},  {"vucetic-dobry-pi0", 0.0316, 0.47, 9.8},
      {"vucetic-dobry-pi15", 0.1, 0.41, 11.6},     {"vucetic-dobry-pi30", 0.316, 0.35, 12.5},
      {"vucetic-dobry-pi50", 0.01, 0.95, 2.9},     {"vucetic-dobry-pi100", 1.0, 0.37, 9.8},
      {"vucetic-dobry-pi200", 0.00316, 1.0, 1.3},
  };
  for (const Case& c : cases) {
    const std::optional<eql::TableCurve> table = eql::published_table(c.name);
    ASSERT_TRUE(table) << c.name;
    const eql::CurveValue value = eql::table_value(*table, c.strain);
    EXPECT_DOUBLE_EQ(value.g_ratio, c.g_ratio) << c.name << " " << c.strain;
    EXPECT_DOUBLE_EQ(value.damping_pct, c.damping) << c.name << " " << c.strain;
  }
  // Every table: modulus falling and damping rising with strain, G/Gmax 1 at its start; held
  // beyond 1 % and flagged, as a table of /eqtab/.
  for (const std::string_view name : eql::published_table_names()) {
    const eql::TableCurve table = *eql::published_table(name);
    ASSERT_EQ(table.strain_pct.size(), 9u);
    EXPECT_EQ(table.g_ratio.front(), 1.0) << name;
    for (std::size_t i = 1; i < 9; ++i) {
      EXPECT_GT(table.strain_pct[i], table.strain_pct[i - 1]);
      EXPECT_LE(table.g_ratio[i], table.g_ratio[i - 1]) << name << " " << i;
      EXPECT_GE(table.damping_pct[i], table.damping_pct[i - 1]) << name << " " << i;
    }
    EXPECT_TRUE(eql::table_value(table, 2.0).limited);
  }
  // Vucetic and Dobry's chart: the more plastic the soil, the stiffer and the less damped at
  // every strain.
  const char* by_pi[] = {"vucetic-dobry-pi0",  "vucetic-dobry-pi15",  "vucetic-dobry-pi30",
                         "vucetic-dobry-pi50", "vucetic-dobry-pi100", "vucetic-dobry-pi200"};
  for (std::size_t k = 1; k < 6; ++k) {
    const eql::TableCurve low = *eql::published_table(by_pi[k - 1]);
    const eql::TableCurve high = *eql::published_table(by_pi[k]);
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_GE(high.g_ratio[i], low.g_ratio[i]) << by_pi[k] << " " << i;
      EXPECT_LE(high.damping_pct[i], low.damping_pct[i] + 0.1) << by_pi[k] << " " << i;
    }
  }
  // Between two points, linear in log strain like /eqtab/: halfway in log between 0.01 and
  // 0.0316 of PI 15.
  const eql::CurveValue half =
      eql::table_value(*eql::published_table("vucetic-dobry-pi15"), std::sqrt(0.01 * 0.0316));
  EXPECT_NEAR(half.g_ratio, (0.81 + 0.64) / 2.0, 1e-12);
  EXPECT_FALSE(eql::published_table("vucetic-dobry-pi20"));
  EXPECT_FALSE(eql::published_table("Vucetic-Dobry-PI15"));
}

TEST(DarendeliStandardDeviation, PublishedScatterAtThreeStrains) {
  // Darendeli (2001), φ13..φ16 = −4.23, 3.62, −5.0, −0.25, on his curve of PI 0, OCR 1, 1 atm
  // (γr = 0.0352 %, a = 0.919): at 1e-4 %, at γr (the largest, 0.0964) and at 1 %.
  const eql::DarendeliCurve curve = eql::darendeli_curve({0.0, 1.0, 0.5, 1.0, 10.0}, 1.0);
  struct Case {
    double strain, g_ratio_sd;
  };
  for (const Case& c :
       {Case{1e-4, 0.025562998231}, Case{0.0352, 0.096379458950}, Case{1.0, 0.048162113001}})
    EXPECT_NEAR(eql::darendeli_g_ratio_sd(eql::darendeli_g_ratio(curve, c.strain)), c.g_ratio_sd,
                1e-11)
        << c.strain;
  // Bounded at both ends by exp(φ13) alone.
  EXPECT_NEAR(eql::darendeli_g_ratio_sd(1.0), std::exp(-4.23), 1e-15);
  EXPECT_NEAR(eql::darendeli_g_ratio_sd(0.0), std::exp(-4.23), 1e-15);
  // Damping: at Dmin = 0.8005 %, at 1 % and at 10 %.
  struct Damping {
    double damping, sd;
  };
  for (const Damping& d : {Damping{0.8005, 0.703536191185}, Damping{1.0, 0.785538730070},
                           Damping{10.0, 2.469522265027}})
    EXPECT_NEAR(eql::darendeli_damping_sd(d.damping), d.sd, 1e-11) << d.damping;
}

}  // namespace
