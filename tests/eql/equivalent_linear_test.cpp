// The accelerated iteration against plain substitution: the same fixed point, never more
// analyses, and the benchmark ground's target.
#include "eql/equivalent_linear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eql/eql_input.h"
#include "eql/soil.h"
#include "motion/ground_motions.h"
#include "run/load_run.h"
#include "run/run_driver.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

/// A ground and its record as the program reads them.
struct Ground {
  std::string name;
  std::vector<common::Layer> layers;
  std::vector<double> input;
  std::vector<eql::LayerCurve> curves;
  double ratio = 0.65;
  double time_step = 0.01;
  double acc_unit = 0.01;
};

Ground load(const std::string& name, const fs::path& dir, double acc_unit) {
  const run::LoadedRun run = run::load_run(dir);
  Ground ground;
  ground.name = name;
  ground.layers = run.input.layers;
  const eql::EqlInput input =
      eql::read_eql_input(run.text, run.sections, static_cast<int>(ground.layers.size()));
  ground.curves = eql::layer_curves(input, ground.layers);
  ground.ratio = input.ratio;
  ground.time_step = run.settings.time_step;
  ground.acc_unit = acc_unit;
  ground.input = run::analysed_record(run.settings, run.record);
  return ground;
}

std::vector<double> example_record() {
  return testing_util::record_values(fs::path(VEMYX_EXAMPLES) / "site-a" / "synthetic.acc");
}

/// The benchmark ground: 20 layers of 15 m (Vs 150..330 m/s over 760 m/s), Darendeli's curves
/// in every soil layer (PI 0 and 20 in turn), the example record twice (N = 8192) scaled to a
/// peak of `peak_g`. `plasticity` scales the PI of every other layer.
Ground benchmark_ground(double peak_g, double plasticity = 20.0) {
  testing_util::ScopedTempDir dir;
  std::ofstream input(dir.path() / "vem-yx.idt");
  input << "/const/\nh\n980.0 1.0 1.0\n/dainf/\nh\n8192\n/tcinf/\nh\n0.01 0.0\n/niinf/\nh\n"
           "0.5 0.25\n/flinf/\nh\n1\nh\n0.4 0.1 25.0\n/file_frag/\nh\n1\nh\n"
        << std::string(15, ' ') << "bench.acc\nh\n"
        << std::string(15, ' ') << "NS\n/lyinf/\nh\n20\nh\n";
  for (int j = 1; j <= 20; ++j) {
    const double velocity = j < 20 ? 150.0 + 10.0 * (j - 1) : 760.0;
    const double density = j < 20 ? 1.8 : 2.3;
    input << j << " 15.0 " << density << ' ' << density * velocity * velocity << ' '
          << (j < 20 ? 0.05 : 0.01) << '\n';
  }
  input << "/motin/\nh\n0.01\n/eqlin/\nh\n0.65 1.0 30\nh\n2.0 9.81 9.81\nh\n19\nh\n";
  for (int j = 1; j <= 19; ++j)
    input << j << " 2 " << (j % 2 ? 0.0 : plasticity) << " 1 0.5 1 10\n";
  input.close();
  std::vector<double> record = example_record();
  const std::size_t n = record.size();
  record.insert(record.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
  double peak = 0.0;
  for (const double a : record) peak = std::max(peak, std::abs(a));
  std::ofstream out(dir.path() / "bench.acc");
  out.precision(17);
  out << "The example record twice\nNS   benchmark record\n";
  for (const double a : record) out << a / peak << '\n';
  out.close();
  std::ostringstream name;
  name << "benchmark ground at " << peak_g << " g";
  return load(name.str(), dir.path(), peak_g * 9.80665);
}

eql::IterationResult iterate(const Ground& ground, eql::IterationMethod method, double tol,
                             int maxit) {
  eql::IterationSettings settings{ground.ratio, tol, maxit, ground.time_step, ground.acc_unit};
  settings.method = method;
  return eql::iterate(ground.input, settings, ground.layers, ground.curves);
}

/// The largest relative difference of modulus and damping between two grounds.
double distance(const std::vector<eql::LayerProperties>& a,
                const std::vector<eql::LayerProperties>& b) {
  double largest = 0.0;
  for (std::size_t j = 0; j < a.size(); ++j) {
    largest = std::max(largest, std::abs(a[j].gmod - b[j].gmod) / b[j].gmod);
    if (b[j].damping_ratio > 0.0)
      largest =
          std::max(largest, std::abs(a[j].damping_ratio - b[j].damping_ratio) / b[j].damping_ratio);
  }
  return largest;
}

/// The example ground of vem-yx-eql, its record scaled by `scale`; with `tables`, the
/// published tables and the hyperbolic backbones in its layers instead of Darendeli's curves;
/// the gmod of its four soil layers times `stiffness` (a softer ground strains more).
Ground example_ground(double scale, bool tables, double stiffness = 1.0) {
  testing_util::ScopedTempDir dir;
  for (const char* name : {"vem-yx.idt", "synthetic.acc"})
    fs::copy_file(fs::path(VEMYX_EXAMPLES) / "site-a-eql" / name, dir.path() / name);
  std::string text = testing_util::read_file(dir.path() / "vem-yx.idt");
  if (tables)
    text = text.substr(0, text.find("  1  2  15.0")) +
           "  1 4 seed-idriss-sand-mean\n  2 4 vucetic-dobry-pi30\n  3 7 0.05 1 0.9 1\n"
           "  4 6 25 1.1\n";
  for (const std::string gmod : {"24480.0", "44800.0", "87120.0", "171000.0"}) {
    std::ostringstream scaled;
    scaled.precision(17);
    scaled << std::stod(gmod) * stiffness;
    text.replace(text.find(gmod), gmod.size(), scaled.str());
  }
  testing_util::write_file(dir.path() / "vem-yx.idt", text);
  std::ostringstream name;
  name << "example ground" << (tables ? " with tables" : "");
  if (stiffness != 1.0) name << " with gmod x" << stiffness;
  name << ", record x" << scale;
  return load(name.str(), dir.path(), 0.01 * scale);
}

// The benchmark target: the benchmark ground with the record at 0.29 g, converged at tol
// 0.01 % in at most 20 analyses, on substitution's fixed point within 0.01 %.
TEST(EquivalentLinear, TheBenchmarkGroundConvergesInAtMost20Analyses) {
  const Ground ground = benchmark_ground(0.29);
  const eql::IterationResult reference =
      iterate(ground, eql::IterationMethod::kSubstitution, 1e-7, 1000);
  ASSERT_TRUE(reference.converged);
  const eql::IterationResult accelerated =
      iterate(ground, eql::IterationMethod::kAnderson, 0.01, 100);
  ASSERT_TRUE(accelerated.converged);
  EXPECT_LE(accelerated.steps.size(), 20u);
  EXPECT_LE(distance(accelerated.properties, reference.properties), 1e-4);
  const eql::IterationResult substitution =
      iterate(ground, eql::IterationMethod::kSubstitution, 0.01, 100);
  ASSERT_TRUE(substitution.converged);
  EXPECT_GE(substitution.steps.size(), 2 * accelerated.steps.size());
  // The last analysis is within tol on both counts, the change as the residual.
  const eql::IterationStep& last = accelerated.steps.back();
  EXPECT_LE(100.0 * last.residual, 0.01);
  EXPECT_LE(100.0 * last.change, 0.01);
}

// Soft and stiff, weakly and strongly strained grounds, Darendeli's curves, tables and
// backbones: never more analyses than substitution to the same tol, and the same fixed point.
// Among them the example ground at 3 to 5 times its record, whose top layer (2.4 %) creeps
// towards the fixed point for some 40 substitution steps at a nearly level residual, and
// softer copies of it, strained further; and at 12 times, where every layer ends beyond its
// curve.
TEST(EquivalentLinear, NeverMoreAnalysesThanSubstitutionAndTheSameFixedPoint) {
  const std::vector<Ground> grounds = {
      benchmark_ground(0.05),          benchmark_ground(0.29),
      benchmark_ground(0.8),           benchmark_ground(0.6, 60.0),
      example_ground(0.3, false),      example_ground(1.0, false),
      example_ground(6.0, false),      example_ground(1.0, true),
      example_ground(4.0, true),       example_ground(3.0, false),
      example_ground(4.5, false),      example_ground(5.0, false),
      example_ground(8.0, false),      example_ground(12.0, true),
      example_ground(12.0, false),     example_ground(2.0, false, 0.5),
      example_ground(3.0, false, 0.5), example_ground(1.0, false, 0.25),
      example_ground(2.0, false, 0.25)};
  for (const Ground& ground : grounds) {
    for (const double tol : {1.0, 0.1, 0.01, 0.001}) {
      const eql::IterationResult substitution =
          iterate(ground, eql::IterationMethod::kSubstitution, tol, 200);
      const eql::IterationResult accelerated =
          iterate(ground, eql::IterationMethod::kAnderson, tol, 200);
      ASSERT_TRUE(substitution.converged) << ground.name << " tol " << tol;
      ASSERT_TRUE(accelerated.converged) << ground.name << " tol " << tol;
      EXPECT_LE(accelerated.steps.size(), substitution.steps.size())
          << ground.name << " tol " << tol;
    }
  }
  // The fixed points, where the mixing was rejected on the way too.
  for (const Ground& ground : {grounds[2], grounds[6], grounds[8], grounds[9], grounds[15]}) {
    const eql::IterationResult substitution =
        iterate(ground, eql::IterationMethod::kSubstitution, 1e-6, 1000);
    const eql::IterationResult accelerated =
        iterate(ground, eql::IterationMethod::kAnderson, 1e-6, 1000);
    ASSERT_TRUE(substitution.converged && accelerated.converged) << ground.name;
    EXPECT_LE(distance(accelerated.properties, substitution.properties), 1e-6) << ground.name;
  }
}

// The strains of every analysis are those of the ground model asked for: the record as the
// total motion within the half-space, not its outcrop motion, means a larger up-going wave near
// the ground's resonances (where the total motion at the base has its notches), so the ground
// strains and softens more.
TEST(EquivalentLinear, TheAnalysesTakeTheGroundModelAskedFor) {
  const Ground ground = example_ground(1.0, false);
  eql::IterationSettings settings{ground.ratio, 0.01, 100, ground.time_step, ground.acc_unit};
  const eql::IterationResult outcrop =
      eql::iterate(ground.input, settings, ground.layers, ground.curves);
  common::InputLocation within;
  within.layer = ground.layers.size() - 1;  // the half-space
  within.type = common::InputType::kWithin;
  const motion::GroundModel model{common::ComplexModulus::kSeed, within};
  const eql::IterationResult inside =
      eql::iterate(ground.input, settings, ground.layers, ground.curves, model);
  ASSERT_TRUE(outcrop.converged && inside.converged);
  for (std::size_t j = 0; j < outcrop.properties.size(); ++j)
    EXPECT_LT(inside.properties[j].gmod, outcrop.properties[j].gmod) << j;
  // The first analysis's strains are vem-yx-motion's for that model on the small-strain ground.
  std::vector<eql::LayerProperties> small;
  for (std::size_t j = 0; j < ground.curves.size(); ++j)
    small.push_back(eql::small_strain_properties(ground.curves[j], ground.layers[j].modulus,
                                                 ground.layers[j].damping_ratio));
  const std::vector<double> direct =
      motion::ground_motions(ground.input, ground.time_step,
                             eql::with_properties(ground.layers, small), ground.acc_unit, model)
          .peak_strain_mid;
  for (std::size_t j = 0; j < small.size(); ++j)
    EXPECT_NEAR(inside.steps[0].layers[j].strain_eff_pct, ground.ratio * 100.0 * direct[j],
                1e-10 * inside.steps[0].layers[j].strain_eff_pct)
        << j;
}

// What iterations.csv shows of each analysis: the properties it used, its residual against
// them, and a rejected trial followed by the substitution step from the accepted analysis.
TEST(EquivalentLinear, EveryAnalysisKeepsItsPropertiesAndResidual) {
  const Ground ground = example_ground(6.0, false);
  const eql::IterationResult result = iterate(ground, eql::IterationMethod::kAnderson, 0.01, 200);
  ASSERT_TRUE(result.converged);
  std::size_t rejected = 0;
  for (std::size_t k = 0; k < result.steps.size(); ++k) {
    const eql::IterationStep& step = result.steps[k];
    double largest = 0.0;
    for (const eql::LayerStep& layer : step.layers) {
      const double residual =
          std::max(std::abs(layer.gmod - layer.gmod_used) / layer.gmod,
                   std::abs(layer.damping_ratio - layer.damping_used) / layer.damping_ratio);
      EXPECT_NEAR(layer.residual, residual, 1e-15);
      largest = std::max(largest, residual);
    }
    EXPECT_EQ(step.residual, largest);
    // The change: to the properties the next analysis used.
    if (k + 1 < result.steps.size()) {
      double change = 0.0;
      for (std::size_t j = 0; j < step.layers.size(); ++j) {
        const eql::LayerStep& next = result.steps[k + 1].layers[j];
        change = std::max(
            {change, std::abs(next.gmod_used - step.layers[j].gmod_used) / next.gmod_used,
             std::abs(next.damping_used - step.layers[j].damping_used) / next.damping_used});
      }
      EXPECT_NEAR(step.change, change, 1e-15) << k;
    }
    if (k == 0) continue;
    // The properties in use come from the last accepted analysis: its own (substitution) or
    // extrapolated from it (a trial), never from a rejected one.
    std::size_t base = k - 1;
    while (result.steps[base].rejected) --base;
    if (step.rejected || !result.steps[k - 1].rejected) continue;
    ++rejected;
    EXPECT_GT(step.layers[0].gmod_used, 0.0);
    for (std::size_t j = 0; j < step.layers.size(); ++j) {
      EXPECT_EQ(step.layers[j].gmod_used, result.steps[base].layers[j].gmod) << k;
      EXPECT_EQ(step.layers[j].damping_used, result.steps[base].layers[j].damping_ratio) << k;
    }
  }
  EXPECT_GT(rejected, 0u);
  // Substitution: every analysis uses what the one before gave, its change its residual.
  const eql::IterationResult plain = iterate(ground, eql::IterationMethod::kSubstitution, 1.0, 200);
  for (std::size_t k = 1; k < plain.steps.size(); ++k) {
    EXPECT_FALSE(plain.steps[k].rejected);
    EXPECT_EQ(plain.steps[k].change, plain.steps[k].residual);
    for (std::size_t j = 0; j < plain.steps[k].layers.size(); ++j)
      EXPECT_EQ(plain.steps[k].layers[j].gmod_used, plain.steps[k - 1].layers[j].gmod);
  }
}

}  // namespace
