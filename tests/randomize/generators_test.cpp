#include "randomize/generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/exit_status.h"

namespace randomize {
namespace {

common::Layer soil(double thickness, double vs, double density = 1.8, double damping = 0.02) {
  return {thickness, density, density * vs * vs, vs, damping};
}

// `count` layers of `thickness`, Vs rising with depth, on a half-space of 800 m/s.
std::vector<common::Layer> column(int count, double thickness) {
  std::vector<common::Layer> ground;
  for (int i = 0; i < count; ++i) ground.push_back(soil(thickness, 150.0 + 10.0 * i));
  ground.push_back(soil(0.0, 800.0, 2.2, 0.01));
  return ground;
}

double soil_depth(const Realization& r) {
  double depth = 0.0;
  for (std::size_t i = 0; i + 1 < r.layers.size(); ++i) depth += r.layers[i].thickness;
  return depth;
}

// Toro's cumulative rate in closed form, written out here on its own.
double cumulative_rate(double d) {
  return 1.98 / (1 - 0.89) * (std::pow(d + 10.86, 1 - 0.89) - std::pow(10.86, 1 - 0.89));
}

TEST(ToroLayering, InterfacesFollowToroRate) {
  // Interfaces of 20000 realizations of a 200 m column, counted in depth bins: each count is
  // Poisson with mean N·(Λ(b) − Λ(a)), so the tolerance is 4 of its standard deviations.
  Randomization plan;
  plan.layering = ToroLayering{};
  const std::vector<common::Layer> ground = column(4, 50.0);
  const std::vector<double> edges = {0.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0};
  std::vector<double> counts(edges.size() - 1, 0.0);
  constexpr int n = 20000;
  for (int k = 1; k <= n; ++k) {
    const Realization r = draw_realization(ground, plan, k);
    EXPECT_NEAR(soil_depth(r), 200.0, 1e-9);
    double top = 0.0;
    for (std::size_t i = 0; i + 2 < r.layers.size(); ++i) {
      top += r.layers[i].thickness;
      for (std::size_t b = 0; b + 1 < edges.size(); ++b)
        if (top >= edges[b] && top < edges[b + 1]) counts[b] += 1;
    }
  }
  for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
    const double expected = n * (cumulative_rate(edges[b + 1]) - cumulative_rate(edges[b]));
    EXPECT_NEAR(counts[b], expected, 4 * std::sqrt(expected)) << "bin from " << edges[b];
  }
  EXPECT_NEAR(toro_expected_interfaces(ToroLayering{}, 200.0), cumulative_rate(200.0), 1e-12);
}

TEST(ToroLayering, NewLayersTakeTheInputLayerAtTheirMidDepth) {
  Randomization plan;
  plan.layering = ToroLayering{};
  const std::vector<common::Layer> ground = {soil(3.0, 120.0), soil(12.0, 200.0, 1.9, 0.03),
                                             soil(25.0, 350.0, 2.0, 0.04),
                                             soil(0.0, 900.0, 2.3, 0.01)};
  for (int k = 1; k <= 50; ++k) {
    const Realization r = draw_realization(ground, plan, k);
    double top = 0.0;
    for (std::size_t i = 0; i + 1 < r.layers.size(); ++i) {
      const double mid = top + 0.5 * r.layers[i].thickness;
      const common::Layer& input = mid < 3.0 ? ground[0] : mid < 15.0 ? ground[1] : ground[2];
      EXPECT_EQ(r.layers[i].velocity, input.velocity);
      EXPECT_EQ(r.layers[i].density, input.density);
      EXPECT_EQ(r.layers[i].damping_ratio, input.damping_ratio);
      EXPECT_EQ(r.layers[i].modulus, input.modulus);
      top += r.layers[i].thickness;
    }
    EXPECT_EQ(r.layers.back(), ground.back());
  }
}

TEST(ToroLayering, TooManyLayersAreRefused) {
  Randomization plan;
  plan.layering = ToroLayering{100.0, 10.86, 0.0};  // 100 interfaces a metre
  try {
    draw_realization(column(2, 50.0), plan, 1);
    FAIL() << "not refused";
  } catch (const common::Refusal& refusal) {
    EXPECT_EQ(refusal.status, common::kExitBadInput);
    EXPECT_NE(std::string(refusal.what()).find("more than 1999 soil layers"), std::string::npos);
  }
}

// Toro's correlation written out on its own.
double toro_rho(const ToroVelocity& m, double previous_mid, double mid) {
  const double rho_d =
      mid <= 200 ? m.rho200 * std::pow((mid + m.d0) / (200 + m.d0), m.b) : m.rho200;
  return (1 - rho_d) * m.rho0 * std::exp(-(mid - previous_mid) / m.delta) + rho_d;
}

TEST(ToroVelocity, MedianSigmaAndAdjacentCorrelationAreTheModels) {
  // 20000 realizations of 20 layers of 5 m under USGS C; in each of three layers the sample
  // median of ln(Vs/Vs_in) (standard error 1.2533·σ/√N), its standard deviation (σ/√(2N))
  // and the correlation with the layer above ((1 − ρ²)/√N) within 4 standard errors.
  Randomization plan;
  plan.velocity = toro_velocity_model("usgs-c");
  const ToroVelocity model = *plan.velocity;
  const std::vector<common::Layer> ground = column(20, 5.0);
  constexpr int n = 20000;
  std::vector<std::vector<double>> ln_ratio(20, std::vector<double>(n));
  for (int k = 1; k <= n; ++k) {
    const Realization r = draw_realization(ground, plan, k);
    ASSERT_EQ(r.layers.size(), ground.size());
    for (std::size_t i = 0; i < 20; ++i) {
      ln_ratio[i][k - 1] = std::log(r.layers[i].velocity / ground[i].velocity);
      EXPECT_NEAR(r.layers[i].modulus,
                  r.layers[i].density * r.layers[i].velocity * r.layers[i].velocity,
                  1e-12 * r.layers[i].modulus);
    }
    EXPECT_EQ(r.layers.back(), ground.back());
  }
  const double sigma = model.sigma_ln;
  for (const std::size_t i : {1u, 6u, 19u}) {
    std::vector<double> sorted = ln_ratio[i];
    std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.end());
    EXPECT_NEAR(sorted[n / 2], 0.0, 4 * 1.2533 * sigma / std::sqrt(n)) << "layer " << i + 1;
    double sum = 0, sum_above = 0, squares = 0, squares_above = 0, products = 0;
    for (int k = 0; k < n; ++k) {
      const double x = ln_ratio[i][k];
      const double y = ln_ratio[i - 1][k];
      sum += x, sum_above += y, squares += x * x, squares_above += y * y, products += x * y;
    }
    const double var = squares / n - (sum / n) * (sum / n);
    const double var_above = squares_above / n - (sum_above / n) * (sum_above / n);
    const double cov = products / n - (sum / n) * (sum_above / n);
    EXPECT_NEAR(std::sqrt(var), sigma, 4 * sigma / std::sqrt(2.0 * n)) << "layer " << i + 1;
    const double rho = toro_rho(model, 5.0 * i - 2.5, 5.0 * i + 2.5);
    EXPECT_NEAR(cov / std::sqrt(var * var_above), rho, 4 * (1 - rho * rho) / std::sqrt(n))
        << "layer " << i + 1;
    EXPECT_NEAR(toro_correlation(model, 5.0 * i - 2.5, 5.0 * i + 2.5), rho, 1e-14);
  }
}

TEST(ToroVelocity, PublishedParameterSets) {
  const struct {
    const char* name;
    ToroVelocity model;
  } cases[] = {
      {"geomatrix-ab", {0.46, 0.96, 13.1, 0.96, 0.0, 0.095}},
      {"geomatrix-cd", {0.38, 0.99, 8.0, 1.00, 0.0, 0.160}},
      {"usgs-a", {0.36, 0.95, 3.4, 0.42, 0.0, 0.063}},
      {"usgs-b", {0.27, 0.97, 3.8, 1.00, 0.0, 0.293}},
      {"usgs-c", {0.31, 0.99, 3.9, 0.98, 0.0, 0.344}},
      {"usgs-d", {0.37, 0.00, 5.0, 0.50, 0.0, 0.744}},
  };
  for (const auto& c : cases) EXPECT_EQ(toro_velocity_model(c.name), c.model) << c.name;
  EXPECT_FALSE(toro_velocity_model("usgs-e"));
}

TEST(ToroVelocity, TruncationIsHonoured) {
  // K = 1 keeps every layer's standardized deviate within ±1, and the deviates still reach
  // near it (a layer's deviate beyond 0.95 has a chance of some 5 % a draw).
  Randomization plan;
  plan.velocity = toro_velocity_model("usgs-d");
  plan.truncation = 1.0;
  const std::vector<common::Layer> ground = column(20, 3.0);
  double largest = 0.0;
  for (int k = 1; k <= 2000; ++k) {
    const Realization r = draw_realization(ground, plan, k);
    for (std::size_t i = 0; i < 20; ++i) {
      const double z = std::log(r.layers[i].velocity / ground[i].velocity) / 0.37;
      largest = std::max(largest, std::abs(z));
    }
  }
  EXPECT_LE(largest, 1.0 + 1e-12);
  EXPECT_GT(largest, 0.95);
}

TEST(HalfspaceDepth, EachLawKeepsItsBoundsAndItsCentre) {
  // 20000 realizations of a 30 m column; the centre within 4 standard errors: the mean for
  // the uniform law (SE (HI − LO)/√(12N)), the median for the others (SE 1.2533·SD/√N, for the
  // lognormal in ln; the normal's bounds symmetric about M keep its median, and narrow its
  // spread, so the bound on the error holds).
  constexpr int n = 20000;
  const std::vector<common::Layer> ground = column(3, 10.0);
  const struct {
    HalfspaceDepth law;
    double centre;
    double tolerance;
  } cases[] = {
      {{DepthLaw::kUniform, 20.0, 40.0, 0.0, 0.0, false}, 30.0, 4 * 20.0 / std::sqrt(12.0 * n)},
      {{DepthLaw::kNormal, 30.0, 5.0, 21.0, 39.0, true}, 30.0, 4 * 1.2533 * 5.0 / std::sqrt(n)},
      {{DepthLaw::kLognormal, 25.0, 0.3, 0.0, 0.0, false},
       25.0,
       25.0 * 4 * 1.2533 * 0.3 / std::sqrt(n)},
  };
  for (const auto& c : cases) {
    Randomization plan;
    plan.halfspace_depth = c.law;
    std::vector<double> depths;
    double sum = 0.0;
    for (int k = 1; k <= n; ++k) {
      const Realization r = draw_realization(ground, plan, k);
      EXPECT_NEAR(soil_depth(r), r.halfspace_depth, 1e-9);
      depths.push_back(r.halfspace_depth);
      sum += r.halfspace_depth;
    }
    const auto [low, high] = std::minmax_element(depths.begin(), depths.end());
    if (c.law.law == DepthLaw::kUniform) {
      EXPECT_GE(*low, 20.0);
      EXPECT_LE(*high, 40.0);
      EXPECT_NEAR(sum / n, c.centre, c.tolerance);
    } else {
      if (c.law.bounded) {
        EXPECT_GE(*low, c.law.low);
        EXPECT_LE(*high, c.law.high);
      }
      std::nth_element(depths.begin(), depths.begin() + n / 2, depths.end());
      EXPECT_NEAR(depths[n / 2], c.centre, c.tolerance);
    }
  }
}

TEST(HalfspaceDepth, InputLayersAreCutOrTheDeepestThickened) {
  const std::vector<common::Layer> ground = {soil(4.0, 100.0), soil(6.0, 200.0), soil(0.0, 700.0)};
  const struct {
    double depth;
    std::vector<double> thicknesses;
  } cases[] = {{3.0, {3.0}}, {7.0, {4.0, 3.0}}, {10.0, {4.0, 6.0}}, {16.0, {4.0, 12.0}}};
  for (const auto& c : cases) {
    Randomization plan;
    plan.halfspace_depth = {DepthLaw::kUniform, c.depth, c.depth, 0.0, 0.0, false};
    const Realization r = draw_realization(ground, plan, 1);
    ASSERT_EQ(r.layers.size(), c.thicknesses.size() + 1) << c.depth;
    for (std::size_t i = 0; i < c.thicknesses.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.layers[i].thickness, c.thicknesses[i]) << c.depth;
      EXPECT_EQ(r.layers[i].velocity, ground[i].velocity) << c.depth;
    }
  }
  // A ground of a half-space alone: nothing to vary but nothing refused while fixed.
  const std::vector<common::Layer> rock = {soil(0.0, 700.0)};
  EXPECT_EQ(draw_realization(rock, Randomization{}, 1).layers, rock);
  Randomization uniform;
  uniform.halfspace_depth = {DepthLaw::kUniform, 5.0, 10.0, 0.0, 0.0, false};
  EXPECT_THROW(draw_realization(rock, uniform, 1), common::Refusal);
}

// The moments of a standard bivariate normal of correlation ρ kept within [−2, 2]², by the
// midpoint rule on a fine grid: the slow reference of the truncated deviates.
struct PairMoments {
  double gg = 0, dd = 0, gd = 0, gggg = 0, dddd = 0, gdgd = 0;
};
PairMoments truncated_pair_moments(double rho) {
  constexpr int cells = 800;
  const double h = 4.0 / cells;
  PairMoments m;
  double mass = 0.0;
  for (int i = 0; i < cells; ++i) {
    const double x = -2.0 + (i + 0.5) * h;
    for (int j = 0; j < cells; ++j) {
      const double y = -2.0 + (j + 0.5) * h;
      const double w = std::exp(-(x * x - 2 * rho * x * y + y * y) / (2 * (1 - rho * rho)));
      mass += w;
      m.gg += w * x * x, m.dd += w * y * y, m.gd += w * x * y;
      m.gggg += w * x * x * x * x, m.dddd += w * y * y * y * y, m.gdgd += w * x * x * y * y;
    }
  }
  for (double* v : {&m.gg, &m.dd, &m.gd, &m.gggg, &m.dddd, &m.gdgd}) *v /= mass;
  return m;
}

TEST(DarendeliDeviates, PairsAreTruncatedWithTheirCorrelation) {
  // 10000 realizations of 20 layers: 200000 pairs. Every pair within ±2; the second moments
  // within 4 standard errors (from the reference's fourth moments) of the truncated law's.
  Randomization plan;
  plan.curves = true;
  const std::vector<common::Layer> ground = column(20, 5.0);
  double gg = 0, dd = 0, gd = 0;
  int n = 0;
  for (int k = 1; k <= 10000; ++k) {
    const Realization r = draw_realization(ground, plan, k);
    ASSERT_EQ(r.eps_g.size(), 20u);
    ASSERT_EQ(r.eps_d.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
      const double g = r.eps_g[i];
      const double d = r.eps_d[i];
      ASSERT_LE(std::abs(g), 2.0);
      ASSERT_LE(std::abs(d), 2.0);
      gg += g * g, dd += d * d, gd += g * d, ++n;
    }
  }
  const PairMoments m = truncated_pair_moments(kCurveCorrelation);
  EXPECT_NEAR(gg / n, m.gg, 4 * std::sqrt((m.gggg - m.gg * m.gg) / n));
  EXPECT_NEAR(dd / n, m.dd, 4 * std::sqrt((m.dddd - m.dd * m.dd) / n));
  EXPECT_NEAR(gd / n, m.gd, 4 * std::sqrt((m.gdgd - m.gd * m.gd) / n));
  EXPECT_LT(m.gd, -0.3);  // the truncation keeps most of the correlation
}

// Darendeli's (2001) standard deviations, written out here as the reference: σ_NG of G/Gmax
// and σ_D of damping in %.
double darendeli_sigma_g(double g) {
  return std::exp(-4.23) +
         std::sqrt(0.25 / std::exp(3.62) - (g - 0.5) * (g - 0.5) / std::exp(3.62));
}
double darendeli_sigma_d(double d) { return std::exp(-5.0) + std::exp(-0.25) * std::sqrt(d); }

TEST(DarendeliDeviates, CurvesVaryByTheirSigmaAndAreClipped) {
  // Three points of a curve (small, middle and large strain: G/Gmax 0.8, 0.5, 0.25 with
  // damping 3, 8 and 15 %, none of them within 2σ of a clip) varied by the deviates of 10000
  // realizations of 20 layers: the spread of each is σ·sd(ε) of the truncated law, within 4
  // standard errors.
  const CurveSigma sigma{darendeli_sigma_g, darendeli_sigma_d};
  EXPECT_NEAR(darendeli_sigma_g(0.5), 0.0964, 5e-5);  // exp(−4.23) + 0.5·exp(−1.81)
  Randomization plan;
  plan.curves = true;
  const std::vector<common::Layer> ground = column(20, 5.0);
  const std::vector<double> g_mean = {0.8, 0.5, 0.25};
  const std::vector<double> d_mean = {3.0, 8.0, 15.0};
  std::vector<double> g_sum(3), g_squares(3), d_sum(3), d_squares(3);
  int n = 0;
  for (int k = 1; k <= 10000; ++k) {
    const Realization r = draw_realization(ground, plan, k);
    for (std::size_t i = 0; i < 20; ++i, ++n) {
      std::vector<double> g = g_mean;
      std::vector<double> d = d_mean;
      vary_curves(g, d, r.eps_g[i], r.eps_d[i], sigma);
      for (int p = 0; p < 3; ++p) {
        g_sum[p] += g[p], g_squares[p] += g[p] * g[p];
        d_sum[p] += d[p], d_squares[p] += d[p] * d[p];
      }
    }
  }
  const PairMoments m = truncated_pair_moments(kCurveCorrelation);
  const double sd_g = std::sqrt(m.gg);
  const double sd_d = std::sqrt(m.dd);
  // The standard error of a sample standard deviation s of a law of kurtosis κ: s·sqrt((κ − 1)/4N).
  const double se_g = std::sqrt((m.gggg / (m.gg * m.gg) - 1) / (4.0 * n));
  const double se_d = std::sqrt((m.dddd / (m.dd * m.dd) - 1) / (4.0 * n));
  for (int p = 0; p < 3; ++p) {
    const double sg = std::sqrt(g_squares[p] / n - (g_sum[p] / n) * (g_sum[p] / n));
    const double sd = std::sqrt(d_squares[p] / n - (d_sum[p] / n) * (d_sum[p] / n));
    const double want_g = darendeli_sigma_g(g_mean[p]) * sd_g;
    const double want_d = darendeli_sigma_d(d_mean[p]) * sd_d;
    EXPECT_NEAR(sg, want_g, 4 * want_g * se_g) << "point " << p;
    EXPECT_NEAR(sd, want_d, 4 * want_d * se_d) << "point " << p;
  }
  // Clipping: G/Gmax to [0.001, 1], damping to [0.001, 100) %.
  EXPECT_EQ(varied_g_ratio(0.99, 2.0, 0.1), 1.0);
  EXPECT_EQ(varied_g_ratio(0.05, -2.0, 0.1), 0.001);
  EXPECT_EQ(varied_damping_pct(0.5, -2.0, 1.0), 0.001);
  EXPECT_LT(varied_damping_pct(99.5, 2.0, 1.0), 100.0);
  EXPECT_GT(varied_damping_pct(99.5, 2.0, 1.0), 99.999);
  EXPECT_EQ(varied_g_ratio(0.5, 1.0, 0.1), 0.6);
}

TEST(Realization, IsAPureFunctionOfSeedAndNumber) {
  // Realization 7 alone, after 1..6, and with another seed between: the same values.
  Randomization plan;
  plan.seed = 99;
  plan.layering = ToroLayering{};
  plan.velocity = toro_velocity_model("geomatrix-ab");
  plan.truncation = 2.0;
  plan.halfspace_depth = {DepthLaw::kNormal, 40.0, 8.0, 0.0, 0.0, false};
  plan.curves = true;
  const std::vector<common::Layer> ground = column(6, 6.0);
  const Realization alone = draw_realization(ground, plan, 7);
  for (int k = 1; k <= 6; ++k) draw_realization(ground, plan, k);
  Randomization other = plan;
  other.seed = 100;
  const Realization different = draw_realization(ground, other, 7);
  const Realization again = draw_realization(ground, plan, 7);
  EXPECT_EQ(again.layers, alone.layers);
  EXPECT_EQ(again.eps_g, alone.eps_g);
  EXPECT_EQ(again.eps_d, alone.eps_d);
  EXPECT_EQ(again.halfspace_depth, alone.halfspace_depth);
  EXPECT_NE(different.halfspace_depth, alone.halfspace_depth);
  EXPECT_NE(draw_realization(ground, plan, 8).halfspace_depth, alone.halfspace_depth);
  // Turning the curves off leaves the grounds as they were: each generator has its stream.
  Randomization no_curves = plan;
  no_curves.curves = false;
  EXPECT_EQ(draw_realization(ground, no_curves, 7).layers, alone.layers);
}

}  // namespace
}  // namespace randomize
