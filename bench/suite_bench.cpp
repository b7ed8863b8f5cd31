// Benchmarks of a suite: 11 records of 8192 points through the 20-layer ground (linear), run
// in-process on one and on two threads, beside the same folders run by the programs as
// processes, one folder after the other.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_case.h"
#include "common/constants.h"
#include "suite/suite_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = bench_case::kSuiteRecords;

/// A folder with the 20-layer ground, 11 records and their list, removed at the end.
class SuiteDirectory {
 public:
  SuiteDirectory() : folder_("vemyx-suite-bench") { bench_case::write_suite_case(path()); }
  const fs::path& path() const { return folder_.path(); }

 private:
  testing_util::ScratchFolder folder_;
};

int suite_command(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return suite::run_program(args, out, err);
}

/// The whole suite in-process: folders prepared, 11 runs of vem-yx and vem-yx-motion on
/// state.range(0) threads, statistics collected.
void BM_suite_in_process(benchmark::State& state) {
  SuiteDirectory dir;
  const std::vector<std::string> args = {"-C", dir.path().string(), "list.txt", "--jobs",
                                         std::to_string(state.range(0))};
  for (auto _ : state) {
    if (suite_command(args) != 0) state.SkipWithError("the suite did not end normally");
  }
}
BENCHMARK(BM_suite_in_process)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A randomized study of the same ground, state.range(0) realizations (Toro's USGS C
/// velocities: 20 layers still, so vem-yx runs too) × the 11 records on two threads: beside
/// BM_suite_in_process/1, what the realizations cost beyond the runs themselves.
void BM_study_in_process(benchmark::State& state) {
  SuiteDirectory dir;
  const std::vector<std::string> args = {"-C",
                                         dir.path().string(),
                                         "list.txt",
                                         "--jobs",
                                         "2",
                                         "--realizations",
                                         std::to_string(state.range(0)),
                                         "--vs-model",
                                         "usgs-c",
                                         "--seed",
                                         "1"};
  for (auto _ : state) {
    if (suite_command(args) != 0) state.SkipWithError("the study did not end normally");
  }
  state.counters["runs"] = static_cast<double>(state.range(0) * kRecords);
}
BENCHMARK(BM_study_in_process)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The same suite as a user would run it by hand: folders prepared, then in every folder the
/// programs vem-yx and vem-yx-motion as processes, one folder after the other, then collected.
void BM_suite_processes(benchmark::State& state) {
  SuiteDirectory dir;
  const std::string bin = VEMYX_BIN_DIR;
  std::string script;
  for (int r = 0; r < kRecords; ++r) {
    const std::string folder = (r < 9 ? "0" : "") + std::to_string(r + 1) + "-NS";
    script += "(cd '" + (dir.path() / "vem-yx-suite" / folder).string() + "' && '" + bin +
              "/vem-yx' > /dev/null && '" + bin + "/vem-yx-motion' > /dev/null) && ";
  }
  script += "true";
  const std::vector<std::string> prepare = {"--prepare", "-C", dir.path().string(), "list.txt"};
  const std::vector<std::string> collect = {"--collect", "-C", dir.path().string()};
  for (auto _ : state) {
    if (suite_command(prepare) != 0 || std::system(script.c_str()) != 0 ||
        suite_command(collect) != 0) {
      state.SkipWithError("the suite did not end normally");
    }
  }
}
BENCHMARK(BM_suite_processes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
