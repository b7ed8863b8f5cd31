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

std::vector<double> example_record() {
  std::ifstream in(fs::path(VEMYX_EXAMPLES) / "site-a" / "synthetic.acc");
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> values;
  double value = 0.0;
  while (in >> value) values.push_back(value);
  return values;
}

/// The run folder of the benchmark, removed at the end.
class EqlDirectory {
 public:
  EqlDirectory() : folder_("vemyx-eql-bench") {
    std::ofstream input(path() / "vem-yx.idt");
    bench_case::write_ground_input(input);
    input << "/motin/\nheader\n0.01\n/eqlin/\nheader\n0.65 1.0 30\nheader\n2.0 9.81 9.81\n"
             "header\n19\nheader\n";
    for (int j = 1; j <= 19; ++j) input << j << " 2 " << (j % 2 ? 0.0 : 20.0) << " 1 0.5 1 10\n";
    std::vector<double> record = example_record();
    const std::size_t n = record.size();
    record.insert(record.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n));
    double peak = 0.0;
    for (const double a : record) peak = std::max(peak, std::abs(a));
    std::ofstream out(path() / "bench.acc");
    out.precision(9);
    out << "The example record twice, scaled to 0.3 g\nNS   benchmark record\n";
    for (const double a : record) out << a * (0.3 * 980.665 / peak) << '\n';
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
