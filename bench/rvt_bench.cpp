// Benchmarks of vem-yx-rvt on the benchmark ground of the response (20 layers of 15 m, Vs
// 150..330 m/s over 760 m/s, 100 periods): the linear run beside vem-yx-motion's run of the
// same ground (BM_motion_whole), and the equivalent-linear run by RVT with Darendeli's curves
// in every soil layer beside the linear one.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_case.h"
#include "rvt/rvt_program.h"

namespace {

void run_rvt(benchmark::State& state, const std::string& dir) {
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status =
        rvt::run_program({dir, "--source", "6.5,20", "--acc-unit", "0.01"}, out, err);
    if (status != 0) state.SkipWithError(("vem-yx-rvt failed: " + err.str()).c_str());
  }
}

/// The linear run: the whole program, all files written.
void BM_rvt_whole(benchmark::State& state) {
  const bench_case::RunDirectory dir;
  run_rvt(state, dir.path().string());
}
BENCHMARK(BM_rvt_whole)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

/// The equivalent-linear run by RVT to convergence, all files written.
void BM_rvt_eql_whole(benchmark::State& state) {
  const bench_case::RunDirectory dir;
  std::ofstream input(dir.path() / "vem-yx.idt", std::ios::app);
  input << "/eqlin/\nheader\n0.65 1.0 30\nheader\n2.0 9.81 9.81\nheader\n19\nheader\n";
  for (int j = 1; j <= 19; ++j) input << j << " 2 " << (j % 2 ? 0.0 : 20.0) << " 1 0.5 1 10\n";
  input.close();
  run_rvt(state, dir.path().string());
}
BENCHMARK(BM_rvt_eql_whole)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
