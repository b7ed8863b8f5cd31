// Benchmarks of the strain-compatible analysis on the benchmark ground of the response: 20
// layers of 15 m (Vs 150..330 m/s over 760 m/s), Darendeli's curves in every soil layer, the
// example record twice in a row (8000 values, N = 8192) scaled to a peak of 0.3 g.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_case.h"
#include "eql/eql_input.h"
#include "eql/eql_program.h"
#include "eql/equivalent_linear.h"
#include "eql/strain_analysis.h"
#include "motion/ground_motions.h"
#include "run/load_run.h"
#include "run/run_driver.h"

namespace {

namespace fs = std::filesystem;

/// The run folder of the benchmark, removed at the end.
class EqlDirectory {
 public:
  explicit EqlDirectory(double peak_g = 0.3) : folder_("vemyx-eql-bench") {
    bench_case::write_eql_case(path(), fs::path(VEMYX_EXAMPLES) / "site-a" / "synthetic.acc",
                               peak_g);
  }
  const fs::path& path() const { return folder_.path(); }

 private:
  testing_util::ScratchFolder folder_;
};

/// The whole companion to convergence: iterations, the copied input, the vem-yx run and the
/// motions of the strain-compatible ground, all files written.
void BM_eql_whole(benchmark::State& state) {
  EqlDirectory dir;
  int iterations = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    if (eql::run_program({dir.path().string()}, out, err) != 0)
      state.SkipWithError("vem-yx-eql did not converge");
    const std::string text = out.str();
    const std::size_t at = text.find(" after ");
    if (at != std::string::npos) iterations = std::stoi(text.substr(at + 7));
  }
  state.counters["iterations"] = iterations;
}
BENCHMARK(BM_eql_whole)->Unit(benchmark::kMillisecond);

/// The plain vem-yx run on the same folder, the yardstick of the targets.
void BM_eql_yardstick_vemyx_run(benchmark::State& state) {
  EqlDirectory dir;
  for (auto _ : state)
    if (run::run_program(dir.path()) != 7777) state.SkipWithError("the run did not end normally");
}
BENCHMARK(BM_eql_yardstick_vemyx_run)->Unit(benchmark::kMillisecond);

/// The analysis alone, from the input read to the strain-compatible properties: the input
/// motion, the curves, and every iteration's strains and properties.
struct Analysis {
  common::Settings settings;
  std::vector<common::Layer> layers;
  std::vector<double> record;
  std::vector<eql::LayerCurve> curves;
  eql::EqlInput input;
  explicit Analysis(const fs::path& dir) {
    const run::LoadedRun run = run::load_run(dir);
    settings = run.settings;
    layers = run.input.layers;
    record = run.record;
    input = eql::read_eql_input(run.text, run.sections, static_cast<int>(layers.size()));
    curves = eql::layer_curves(input, layers);
  }
};

void BM_eql_analysis(benchmark::State& state) {
  EqlDirectory dir;
  const Analysis analysis(dir.path());
  std::size_t iterations = 0;
  for (auto _ : state) {
    const std::vector<double> motion = run::analysed_record(analysis.settings, analysis.record);
    const eql::IterationSettings settings{analysis.input.ratio, analysis.input.tol,
                                          analysis.input.maxit, 0.01, 0.01};
    const eql::IterationResult result =
        eql::iterate(motion, settings, analysis.layers, analysis.curves);
    iterations = result.steps.size();
  }
  state.counters["iterations"] = static_cast<double>(iterations);
}
BENCHMARK(BM_eql_analysis)->Unit(benchmark::kMillisecond);

/// The iteration's target: the record at 0.29 g, tol 0.01 %, each method (0 Anderson mixing,
/// 1 substitution); the counters give the analyses and the largest relative distance of the
/// properties from substitution's fixed point (tol 1e-7 %).
void BM_eql_to_tol(benchmark::State& state) {
  EqlDirectory dir(0.29);
  const Analysis analysis(dir.path());
  const std::vector<double> motion = run::analysed_record(analysis.settings, analysis.record);
  eql::IterationSettings settings{analysis.input.ratio, 0.01, 1000, 0.01, 0.01};
  settings.method =
      state.range(0) == 0 ? eql::IterationMethod::kAnderson : eql::IterationMethod::kSubstitution;
  eql::IterationSettings tight = settings;
  tight.tol = 1e-7;
  tight.method = eql::IterationMethod::kSubstitution;
  const eql::IterationResult reference =
      eql::iterate(motion, tight, analysis.layers, analysis.curves);
  eql::IterationResult result;
  for (auto _ : state) result = eql::iterate(motion, settings, analysis.layers, analysis.curves);
  if (!result.converged || !reference.converged) state.SkipWithError("not converged");
  double distance = 0.0;
  for (std::size_t j = 0; j < result.properties.size(); ++j) {
    const eql::LayerProperties& a = result.properties[j];
    const eql::LayerProperties& b = reference.properties[j];
    distance = std::max({distance, std::abs(a.gmod - b.gmod) / b.gmod,
                         std::abs(a.damping_ratio - b.damping_ratio) / b.damping_ratio});
  }
  state.counters["analyses"] = static_cast<double>(result.steps.size());
  state.counters["distance_pct"] = 100.0 * distance;
}
BENCHMARK(BM_eql_to_tol)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// One analysis of the iteration: the peak strains at the 19 middles (19 inverse transforms
/// of 16384 points), the transforms prepared.
void BM_eql_one_iteration(benchmark::State& state) {
  EqlDirectory dir;
  const Analysis analysis(dir.path());
  const std::vector<double> motion = run::analysed_record(analysis.settings, analysis.record);
  eql::StrainAnalysis strains(motion, 0.01, 0.01);
  for (auto _ : state) benchmark::DoNotOptimize(strains.peak_strains(analysis.layers));
}
BENCHMARK(BM_eql_one_iteration)->Unit(benchmark::kMillisecond);

}  // namespace
