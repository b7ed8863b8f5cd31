#include "eql/frequency_dependent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../motion/reference_response.h"
#include "common/companion_files.h"
#include "common/constants.h"
#include "common/exit_status.h"
#include "common/stop.h"
#include "eql/curves.h"
#include "eql/eql_input.h"
#include "eql/eql_program.h"
#include "eql/strain_analysis.h"
#include "motion/ground_motions.h"
#include "motion/largest_magnitude.h"
#include "motion/varying_ground.h"
#include "run/load_run.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using LComplex = std::complex<long double>;

constexpr double kTint = 0.01;
constexpr double kAccUnit = 0.01;  // cm/s² with metres

/// 256 samples: two decaying sines and a mean, so that the zero bin holds a strain.
std::vector<double> record() {
  std::vector<double> x(256);
  for (std::size_t t = 0; t < x.size(); ++t) {
    const double s = kTint * static_cast<double>(t);
    x[t] =
        12.0 + 150.0 * s * std::exp(-2.0 * s) *
                   (std::sin(common::kTwoPi * 3.0 * s) + 0.5 * std::sin(common::kTwoPi * 11.0 * s));
  }
  return x;
}

common::Layer layer(double thickness, double density, double gmod, double hh) {
  return {thickness, density, gmod, std::sqrt(gmod / density), hh};
}

std::vector<common::Layer> two_layers() {
  return {layer(5.0, 1.8, 30000.0, 0.05), layer(8.0, 1.9, 80000.0, 0.04),
          layer(0.0, 2.1, 800000.0, 0.02)};
}

// A tabulated curve of three points, 2 % damping at small strain.
eql::LayerCurve table_curve() {
  eql::LayerCurve curve;
  curve.model = eql::CurveModel::kTable;
  curve.table.strain_pct = {1e-4, 1e-2, 1.0};
  curve.table.g_ratio = {1.0, 0.7, 0.1};
  curve.table.damping_pct = {2.0, 6.0, 20.0};
  return curve;
}

// Properties that fall and damp with frequency on a grid of 1 Hz, 0 .. 50 Hz.
constexpr double kStep = 1.0;
constexpr std::size_t kPoints = 51;
double gmod_of(const common::Layer& l, double f) {
  return l.modulus * (1.0 - 0.4 * std::clamp(f, 1.0, 50.0) / 50.0);
}
double damping_of(const common::Layer& l, double f) {
  return l.damping_ratio + 0.06 * std::clamp(f, 1.0, 50.0) / 50.0;
}
motion::FrequencyProperties falling(const std::vector<common::Layer>& layers) {
  motion::FrequencyProperties p;
  p.step_hz = kStep;
  for (std::size_t m = 0; m + 1 < layers.size(); ++m) {
    std::vector<double>& g = p.gmod.emplace_back();
    std::vector<double>& h = p.damping.emplace_back();
    // The zero point is left off on purpose: the ground holds the first one down to zero.
    for (std::size_t i = 0; i < kPoints; ++i) {
      const double f = static_cast<double>(i) * kStep;
      g.push_back(i == 0 ? 1.0 : gmod_of(layers[m], f));
      h.push_back(i == 0 ? 0.5 : damping_of(layers[m], f));
    }
  }
  return p;
}
/// The monotone piecewise cubic through grid values v at i·step (Fritsch and Butland's slopes,
/// the harmonic mean of the secants where they agree in sign, 0 at the ends), constant beyond,
/// the first step's value held below it.
double pchip(std::vector<double> v, double step, double f) {
  v[0] = v[1];
  const std::size_t n = v.size();
  const double x = f / step;
  if (x >= static_cast<double>(n - 1)) return v[n - 1];
  const auto slope = [&](std::size_t k) {
    if (k == 0 || k == n - 1) return 0.0;
    const double l = v[k] - v[k - 1], r = v[k + 1] - v[k];
    return l * r > 0.0 ? 2.0 * l * r / (l + r) : 0.0;
  };
  const auto i = static_cast<std::size_t>(x);
  const double t = x - static_cast<double>(i);
  const double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
  const double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
  return h00 * v[i] + h10 * slope(i) + h01 * v[i + 1] + h11 * slope(i + 1);
}

/// The ground of `layers` with the soil layers' properties `p` at frequency f.
std::vector<common::Layer> at_frequency(const std::vector<common::Layer>& layers,
                                        const motion::FrequencyProperties& p, double f) {
  std::vector<common::Layer> out = layers;
  for (std::size_t m = 0; m + 1 < out.size(); ++m)
    out[m] = layer(layers[m].thickness, layers[m].density, pchip(p.gmod[m], p.step_hz, f),
                   pchip(p.damping[m], p.step_hz, f));
  return out;
}

double relative(std::complex<double> a, LComplex b) {
  const std::complex<double> bd(static_cast<double>(b.real()), static_cast<double>(b.imag()));
  return std::abs(a - bd) / std::max(std::abs(bd), 1e-300);
}

// Each bin's transfer functions are those of the ground with that frequency's properties, from
// the long-double recursion of the reference.
TEST(VaryingGround, EachBinIsTheGroundOfItsFrequency) {
  const std::vector<common::Layer> layers = two_layers();
  struct Case {
    motion::GroundModel model;
    std::size_t input;
    common::InputType type;
  };
  const Case cases[] = {
      {{}, 2, common::InputType::kOutcrop},
      {{common::ComplexModulus::kKramer, common::InputLocation{1, common::InputType::kWithin}},
       1,
       common::InputType::kWithin},
  };
  for (const Case& c : cases) {
    const motion::FrequencyProperties p = falling(layers);
    const motion::VaryingGround ground(layers, p, c.model);
    const double d_omega = common::kTwoPi * 0.37;
    ground.sweep(d_omega, 150, true,
                 [&](std::size_t m, std::span<const std::complex<double>> top,
                     std::span<const std::complex<double>> strain) {
                   for (std::size_t j = 1; j < 150; j += 7) {
                     const double f = 0.37 * static_cast<double>(j);
                     const reference::Transfer want = reference::transfer(
                         at_frequency(layers, p, f), static_cast<long double>(j) * d_omega, c.input,
                         c.type, c.model.modulus);
                     EXPECT_LT(relative(top[j], want.top[m]), 1e-11) << m << " " << j;
                     if (!strain.empty()) {
                       EXPECT_LT(relative(strain[j], want.strain[m]), 1e-11) << j;
                     }
                   }
                 });
  }
}

// The motions of such a ground against the limit of an infinitely long padding, the record's
// mean included: what the zero frequency's step and kink taken from the low ground must give.
TEST(VaryingGround, MotionsAgreeWithTheLimitOfInfinitePadding) {
  const std::vector<common::Layer> layers = two_layers();
  const std::vector<double> input = record();
  const motion::FrequencyProperties p = falling(layers);
  const motion::VaryingGround ground(layers, p);
  const motion::GroundMotions motions =
      motion::varying_ground_motions(input, kTint, ground, kAccUnit);
  const std::vector<std::vector<double>> want =
      reference::responses(input, kTint, 2, [&](long double omega, std::span<LComplex> values) {
        const double f = static_cast<double>(omega / (2.0L * std::acos(-1.0L)));
        const reference::Transfer t =
            reference::transfer(at_frequency(layers, p, f), omega, 2, common::InputType::kOutcrop);
        values[0] = t.top[0];
        values[1] = t.strain[1] * (-static_cast<long double>(kAccUnit) / (omega * omega));
      });
  double peak = 0.0, error = 0.0, strain_peak = 0.0;
  for (std::size_t t = 0; t < input.size(); ++t) {
    peak = std::max(peak, std::abs(want[0][t]));
    error = std::max(error, std::abs(motions.surface[t] - want[0][t]));
    strain_peak = std::max(strain_peak, std::abs(want[1][t]));
  }
  EXPECT_LT(error, 1e-6 * peak);
  EXPECT_NEAR(motions.peak_strain_mid[1], strain_peak, 1e-6 * strain_peak);
}

// The final analysis's ground, the properties per frequency the iteration ends on, against the
// same limit, the properties interpolated here between the grid's frequencies.
TEST(VaryingGround, TheFinalAnalysisAgreesWithTheLimitOfInfinitePadding) {
  std::vector<common::Layer> layers = two_layers();
  const eql::LayerCurve curve = table_curve();
  std::vector<double> input = record();
  for (double& v : input) v *= 8.0;
  const std::vector<eql::LayerCurve> curves = {curve, curve};
  const eql::FrequencyDependentResult result = eql::iterate_frequency_dependent(
      eql::EqlMode::kKa02, input, {0.65, 1.0, 3, kTint, kAccUnit}, layers, curves);
  const motion::FrequencyProperties& p = result.properties;
  const motion::GroundMotions motions =
      motion::varying_ground_motions(input, kTint, motion::VaryingGround(layers, p), kAccUnit);
  const std::vector<std::vector<double>> want =
      reference::responses(input, kTint, 1, [&](long double omega, std::span<LComplex> values) {
        const double f = static_cast<double>(omega / (2.0L * std::acos(-1.0L)));
        values[0] =
            reference::transfer(at_frequency(layers, p, f), omega, 2, common::InputType::kOutcrop)
                .top[0];
      });
  double peak = 0.0, error = 0.0;
  for (std::size_t t = 0; t < input.size(); ++t) {
    peak = std::max(peak, std::abs(want[0][t]));
    error = std::max(error, std::abs(motions.surface[t] - want[0][t]));
  }
  EXPECT_GT(p.gmod[0].back() / p.gmod[0][1], 1.5);  // properties that do vary
  EXPECT_TRUE(motions.padding_converged);
  EXPECT_LT(error, 1e-6 * peak);
}

// With the same properties at every frequency the ground is the time mode's: the motions of
// motion::ground_motions.
TEST(VaryingGround, ConstantPropertiesGiveTheMotionsOfTheGround) {
  const std::vector<common::Layer> layers = two_layers();
  const std::vector<double> input = record();
  const motion::VaryingGround ground(layers, motion::constant_properties(layers, 9, 6.25));
  const motion::GroundMotions varying =
      motion::varying_ground_motions(input, kTint, ground, kAccUnit);
  const motion::GroundMotions fixed = motion::ground_motions(input, kTint, layers, kAccUnit);
  ASSERT_EQ(varying.n_padded, fixed.n_padded);
  const double peak = motion::largest_magnitude(fixed.surface);
  for (std::size_t t = 0; t < input.size(); ++t)
    EXPECT_NEAR(varying.surface[t], fixed.surface[t], 1e-12 * peak);
  for (std::size_t m = 0; m < 2; ++m) {
    EXPECT_NEAR(varying.peak_strain_mid[m], fixed.peak_strain_mid[m],
                1e-12 * fixed.peak_strain_mid[m]);
    EXPECT_NEAR(varying.peak_stress_mid[m], fixed.peak_stress_mid[m],
                1e-12 * fixed.peak_stress_mid[m]);
  }
}

// A flat strain spectrum has no shape: both modes give the time mode's one strain everywhere.
TEST(FrequencyDependentStrains, AFlatSpectrumGivesTheEffectiveStrainEverywhere) {
  const std::vector<double> flat(257, 3.5);
  const eql::PropertyGrid grid = eql::property_grid(256, kTint);
  ASSERT_EQ(grid.points, 129u);
  EXPECT_DOUBLE_EQ(grid.step_hz * 128.0, 50.0);
  eql::Ka02Fit fit;
  for (const double strain : eql::ka02_strains(flat, 50.0 / 256.0, 0.02, grid, &fit))
    EXPECT_DOUBLE_EQ(strain, 0.02);
  EXPECT_NEAR(fit.mean_frequency, 25.0, 1e-12);
  EXPECT_NEAR(fit.mean_strain, 3.5, 1e-12);
  EXPECT_NEAR(fit.a, 0.0, 1e-12);
  EXPECT_NEAR(fit.b, 0.0, 1e-12);
  for (const double strain : eql::fdel_strains(flat, 50.0 / 256.0, 0.02, grid))
    EXPECT_DOUBLE_EQ(strain, 0.02);
}

/// The strain spectrum's amplitudes at the middle of soil layer m of a ground of constant
/// properties, bins 0 .. padded/2, by a direct DFT of the record and the long-double transfer.
std::vector<double> slow_amplitudes(const std::vector<common::Layer>& layers,
                                    const std::vector<double>& input, std::size_t padded,
                                    std::size_t m) {
  const long double pi = std::acos(-1.0L);
  std::vector<double> out;
  long double mean = 0.0L;
  for (const double v : input) mean += v;
  long double mass = 0.5L * layers[m].density * layers[m].thickness;
  for (std::size_t k = 0; k < m; ++k) mass += layers[k].density * layers[k].thickness;
  const LComplex g_star = static_cast<long double>(layers[m].modulus) *
                          LComplex(1.0L, 2.0L * static_cast<long double>(layers[m].damping_ratio));
  out.push_back(static_cast<double>(std::abs(kAccUnit * mass * (1.0L / g_star).real() * mean)));
  for (std::size_t j = 1; j <= padded / 2; ++j) {
    LComplex spectrum = 0.0L;
    for (std::size_t t = 0; t < input.size(); ++t) {
      const long double phase = -2.0L * pi * static_cast<long double>(j * t % padded) / padded;
      spectrum += static_cast<long double>(input[t]) * LComplex(std::cos(phase), std::sin(phase));
    }
    const long double omega = 2.0L * pi * j / (padded * static_cast<long double>(kTint));
    const reference::Transfer t =
        reference::transfer(layers, omega, layers.size() - 1, common::InputType::kOutcrop);
    out.push_back(static_cast<double>(std::abs(
        t.strain[m] * spectrum * (-static_cast<long double>(kAccUnit) / (omega * omega)))));
  }
  return out;
}

// The first analysis's strains per frequency against the published definitions applied by hand
// to an independent strain spectrum.
TEST(FrequencyDependentStrains, FollowTheirDefinitionsOnAnIndependentSpectrum) {
  std::vector<common::Layer> layers = two_layers();
  const eql::LayerCurve curve = table_curve();
  const std::vector<eql::LayerCurve> curves = {curve, curve};
  for (std::size_t m = 0; m < 2; ++m) layers[m].damping_ratio = 0.02;  // the table's first
  const std::vector<double> input = record();
  eql::IterationSettings settings{0.65, 1.0, 1, kTint, kAccUnit};
  eql::StrainAnalysis constant(input, kTint, kAccUnit);
  const std::vector<double> peaks = constant.peak_strains(layers);
  const std::size_t padded = *constant.padded();
  const double df = 1.0 / (static_cast<double>(padded) * kTint);
  const eql::PropertyGrid grid = eql::property_grid(input.size(), kTint);
  for (const eql::EqlMode mode : {eql::EqlMode::kKa02, eql::EqlMode::kFdel}) {
    const eql::FrequencyDependentResult result =
        eql::iterate_frequency_dependent(mode, input, settings, layers, curves);
    for (std::size_t m = 0; m < 2; ++m) {
      const std::vector<double> a = slow_amplitudes(layers, input, padded, m);
      const double effective = 0.65 * 100.0 * peaks[m];
      std::vector<double> want(grid.points, effective);
      // f̄ and Ā by the trapezoidal rule (Kausel and Assimaki 2002, eqs. for the mean
      // frequency and the mean strain below it).
      long double moment = 0, area = 0, below = 0;
      for (std::size_t j = 0; j + 1 < a.size(); ++j) {
        const long double piece = 0.5L * df * (a[j] + a[j + 1]);
        moment += 0.5L * df * df * (j * a[j] + (j + 1) * a[j + 1]);
        area += piece;
      }
      const double mean = static_cast<double>(moment / area);
      for (std::size_t j = 0; (j + 1) * df <= mean; ++j) below += 0.5L * df * (a[j] + a[j + 1]);
      if (mode == eql::EqlMode::kKa02) {
        const long double bar = below / mean;
        // ln(A/Ā) = −a·x − b·ln x by least squares, through a 2×2 solve in long double.
        long double s11 = 0, s12 = 0, s22 = 0, r1 = 0, r2 = 0;
        for (std::size_t j = 1; j < a.size(); ++j) {
          const long double x = j * df / mean;
          if (x <= 1.0L) continue;
          const long double y = std::log(a[j] / bar), u = -x, v = -std::log(x);
          s11 += u * u, s12 += u * v, s22 += v * v, r1 += u * y, r2 += v * y;
        }
        const long double det = s11 * s22 - s12 * s12;
        const long double fa = (r1 * s22 - r2 * s12) / det, fb = (s11 * r2 - s12 * r1) / det;
        for (std::size_t i = 1; i < grid.points; ++i) {
          const long double x = i * grid.step_hz / mean;
          if (x > 1.0L)
            want[i] = effective *
                      static_cast<double>(std::min(1.0L, std::exp(-fa * x) * std::pow(x, -fb)));
        }
      } else {
        // The spectrum over its peak, each grid frequency the mean of its nearest bins; held
        // at the peak's value below it.
        std::vector<double> cell(grid.points, 0.0), count(grid.points, 0.0);
        for (std::size_t j = 0; j < a.size(); ++j) {
          const std::size_t i = std::min<std::size_t>(
              static_cast<std::size_t>(std::floor(j * df / grid.step_hz + 0.5)), grid.points - 1);
          cell[i] += a[j], count[i] += 1.0;
        }
        for (std::size_t i = 0; i < grid.points; ++i) cell[i] /= count[i];
        const auto peak = std::max_element(cell.begin() + 1, cell.end());
        for (auto i = peak + 1; i != cell.end(); ++i)
          want[static_cast<std::size_t>(i - cell.begin())] = effective * (*i / *peak);
      }
      want[0] = want[1];
      // A spectrum with a shape: the high frequencies strain far less than the effective.
      EXPECT_LT(want.back(), 0.2 * effective) << eql::eql_mode_name(mode);
      for (std::size_t i = 0; i < grid.points; ++i) {
        EXPECT_NEAR(result.strain_pct[m][i], want[i], 1e-9 * effective)
            << eql::eql_mode_name(mode) << " layer " << m << " at " << i * grid.step_hz;
        const eql::CurveValue value = eql::table_value(curve.table, result.strain_pct[m][i]);
        EXPECT_DOUBLE_EQ(result.properties.gmod[m][i], layers[m].modulus * value.g_ratio);
        EXPECT_DOUBLE_EQ(result.properties.damping[m][i], value.damping_pct / 100.0);
      }
      // iterations.csv's row: the strain at the spectrum's mean frequency.
      EXPECT_NEAR(result.iteration.steps[0].layers[m].strain_eff_pct,
                  pchip(want, grid.step_hz, mean), 1e-9 * effective);
    }
  }
}

// Linear layers keep gmod and hh at every frequency, converged at once as in the time mode.
TEST(FrequencyDependentStrains, LinearLayersKeepTheirProperties) {
  const std::vector<common::Layer> layers = two_layers();
  const std::vector<eql::LayerCurve> curves(2);
  const eql::FrequencyDependentResult result = eql::iterate_frequency_dependent(
      eql::EqlMode::kKa02, record(), {0.65, 1.0, 5, kTint, kAccUnit}, layers, curves);
  EXPECT_TRUE(result.iteration.converged);
  EXPECT_EQ(result.iteration.steps.size(), 1u);
  for (std::size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(result.iteration.properties[m].gmod, layers[m].modulus);
    EXPECT_EQ(result.iteration.properties[m].damping_ratio, layers[m].damping_ratio);
    for (std::size_t i = 0; i < result.properties.points(); ++i) {
      EXPECT_EQ(result.properties.gmod[m][i], layers[m].modulus);
      EXPECT_EQ(result.properties.damping[m][i], layers[m].damping_ratio);
    }
  }
}

// --- the item of /eqlin/ and the option -------------------------------------------------------

const std::string kEqlinStart = "/eqlin/\nh\n0.65 1 5\nh\n2.0 9.81 9.81\nh\n1\nh\n1 1\n";

TEST(EqlMode, TheItemOfEqlinAndItsRefusal) {
  struct Case {
    std::string after;
    std::optional<eql::EqlMode> mode;
    std::size_t last_line;  ///< of the mode's group (0: none)
  };
  const Case cases[] = {
      {"", std::nullopt, 0},
      {"   mode\n  ka02\n", eql::EqlMode::kKa02, 10},
      {"   mode\n\n   fdel, any comment\n/eqtab/\nh\n0\n", eql::EqlMode::kFdel, 11},
      {"   mode\n  time\n", eql::EqlMode::kTime, 10},
      {"/other/\n  ka02\n", std::nullopt, 0},
      {"a stray line\n", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::string text = kEqlinStart + c.after;
    const eql::EqlInput input = eql::read_eql_input(text, run::InputSections(text), 2);
    EXPECT_EQ(input.mode, c.mode) << c.after;
    EXPECT_EQ(input.eqlin_lines.last, 8u) << c.after;
    if (c.mode) {
      EXPECT_EQ(input.mode_lines.first, 9u);
      EXPECT_EQ(input.mode_lines.last, c.last_line) << c.after;
    }
  }
  const std::string bad = kEqlinStart + "   mode\n  slow\n";
  try {
    eql::read_eql_input(bad, run::InputSections(bad), 2);
    FAIL() << "a mode that is not one of the three";
  } catch (const common::Stop& stop) {
    EXPECT_EQ(std::string(stop.what()),
              " / Mode \"slow\" of /eqlin/ is not one of time, ka02, fdel in IDT-file /");
  }
}

std::string run_input(const std::string& mode_group) {
  return "Test ground\n/const/\n h\n 980.0 1.0 1.0\n/dainf/\n h\n 256\n/tcinf/\n h\n 0.01 0.0\n"
         "/niinf/\n h\n 0.5 0.25\n/flinf/\n h\n 0\n h\n 2.0 0.1 20.0\n"
         "/file_frag/\n h\n 1\n h\n               test.acc\n h\n               NS\n"
         "/lyinf/\n h\n  3\n h\n  1  5.0  1.70  24480.0  0.05\n  2  10.0  1.80  87120.0  0.04\n"
         "  3  0.0  2.10  887250.0  0.02\n/motin/\n h\n 0.01\n"
         "/eqlin/\n h\n 0.65 1 20\n h\n 1.0 9.81 9.81\n h\n 2\n h\n 1 2 15 1 0.5 1 10\n"
         " 2 2 0 1 0.5 1 10\n" +
         mode_group;
}

std::string record_text() {
  std::ostringstream text;
  text << "Test record, cm/s2\nNS   horizontal\n";
  text.precision(9);
  for (const double v : record()) text << 4.0 * v << "\n";
  return text.str();
}

int run_eql(const fs::path& dir, std::vector<std::string> extra, std::string& out,
            std::string& err) {
  std::ostringstream out_stream, err_stream;
  extra.insert(extra.begin(), dir.string());
  const int status = eql::run_program(extra, out_stream, err_stream);
  out = out_stream.str();
  err = err_stream.str();
  return status;
}

// The option overrides the item; the folder of a frequency-dependent mode holds the motions,
// iterations.csv, curves.csv and properties.csv, and nothing of vem-yx's.
TEST(EqlMode, TheFolderOfAFrequencyDependentMode) {
  testing_util::ScopedTempDir dir;
  testing_util::write_file(dir.path() / "test.acc", record_text());
  testing_util::write_file(dir.path() / "vem-yx.idt", run_input(" h\n fdel\n"));
  std::string out, err;
  ASSERT_EQ(run_eql(dir.path(), {"--eql-mode", "time"}, out, err), 0) << err;
  EXPECT_TRUE(fs::exists(dir.path() / "vem-yx-eql" / "vem-yx.odt"));
  // The copy leaves the mode out with the rest of /eqlin/.
  const std::string copy = testing_util::read_file(dir.path() / "vem-yx-eql" / "vem-yx.idt");
  EXPECT_EQ(copy.find("fdel"), std::string::npos) << copy;
  EXPECT_NE(copy.find("/motin/\n h\n 0.01\n"), std::string::npos) << copy;
  EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-eql" / "properties.csv"));
  // Only a ground of properties per frequency names its mode in the motions' summary.
  const fs::path summary = dir.path() / "vem-yx-eql" / "vem-yx-motion" / common::kSummaryFile;
  EXPECT_EQ(testing_util::read_file(summary).find("eql_mode"), std::string::npos);

  ASSERT_EQ(run_eql(dir.path(), {}, out, err), 0) << err;
  EXPECT_NE(out.find("mode fdel: the properties depend on frequency"), std::string::npos) << out;
  EXPECT_TRUE(testing_util::read_file(summary).ends_with("\neql_mode,fdel\n"));
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path() / "vem-yx-eql"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"curves.csv", "iterations.csv", "properties.csv",
                                             "vem-yx-motion"}));
  for (const char* name : {common::kInputMotionFile, common::kSurfaceMotionFile,
                           common::kMotionSpectraFile, common::kProfileFile, common::kSummaryFile})
    EXPECT_TRUE(fs::exists(dir.path() / "vem-yx-eql" / "vem-yx-motion" / name)) << name;
  const common::CsvTable table =
      common::read_csv(dir.path() / "vem-yx-eql" / "properties.csv", common::kPropertiesHeader);
  const eql::PropertyGrid grid = eql::property_grid(256, kTint);
  ASSERT_EQ(table.rows.size(), 2 * grid.points);
  for (const common::CsvRow& row : table.rows) {
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(table.number(row, i)));
    EXPECT_GT(table.number(row, 2), 0.0);
    EXPECT_LE(table.number(row, 2), 1.0);
  }
  EXPECT_EQ(table.number(table.rows[grid.points], 0), 2.0);
}

TEST(EqlMode, RefusesAModeItDoesNotKnow) {
  testing_util::ScopedTempDir dir;
  testing_util::write_file(dir.path() / "test.acc", record_text());
  testing_util::write_file(dir.path() / "vem-yx.idt", run_input(" h\n slow\n"));
  std::string out, err;
  EXPECT_EQ(run_eql(dir.path(), {}, out, err), common::kExitBadInput);
  EXPECT_NE(err.find("Mode \"slow\" of /eqlin/ is not one of time, ka02, fdel"), std::string::npos)
      << err;
  EXPECT_EQ(run_eql(dir.path(), {"--eql-mode", "slow"}, out, err), common::kExitUsage);
  EXPECT_NE(err.find("--eql-mode"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir.path() / "vem-yx-eql"));
}

}  // namespace
