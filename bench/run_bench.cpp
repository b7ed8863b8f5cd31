// Benchmarks of a whole run: an 8192-point record filtered with a positive bandwidth, a
// 20-layer ground, all run files written; beside it the floor of the program, formatting and
// writing the same files' text without computing it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_case.h"
#include "common/constants.h"
#include "common/fields.h"
#include "common/run_files.h"
#include "motion/ground_motions.h"
#include "motion/motion_program.h"
#include "motion/response_spectrum.h"
#include "run/run_driver.h"

namespace {

namespace fs = std::filesystem;

using bench_case::RunDirectory;

void BM_whole_run(benchmark::State& state) {
  RunDirectory dir;
  for (auto _ : state) {
    if (run::run_program(dir.path()) != 7777) state.SkipWithError("the run did not end normally");
  }
}
BENCHMARK(BM_whole_run)->Unit(benchmark::kMillisecond);

/// The whole motion companion on the same case: the input motion, the ground's motions, the
/// response spectra of input and surface at 100 periods, all files written.
/// Its CPU time is the whole process's, the second thread's included; the argument is the
/// number of threads (--threads).
void BM_motion_whole(benchmark::State& state) {
  RunDirectory dir;
  const std::vector<std::string> args = {dir.path().string(), "--acc-unit", "0.01", "--threads",
                                         std::to_string(state.range(0))};
  for (auto _ : state) {
    std::ostringstream out, err;
    if (motion::run_program(args, out, err) != 0) state.SkipWithError("vem-yx-motion failed");
  }
}
BENCHMARK(BM_motion_whole)->Arg(2)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

/// Its parts: the motions in the 20-layer ground (surface, 20 tops, strain and stress at 19
/// middles: 59 inverse transforms of 16384 points) ...
std::vector<common::Layer> bench_layers() {
  std::vector<common::Layer> layers;
  for (int j = 1; j <= 20; ++j) {
    const double velocity = j < 20 ? 150.0 + 10.0 * (j - 1) : 760.0;
    const double density = j < 20 ? 1.8 : 2.3;
    layers.push_back(
        {15.0, density, density * velocity * velocity, velocity, j < 20 ? 0.05 : 0.01});
  }
  return layers;
}

std::vector<double> bench_motion() {
  std::vector<double> a(8192);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double t = static_cast<double>(i) * 0.01;
    a[i] = 100.0 * std::sin(2.0 * common::kPi * 1.7 * t) * std::exp(-0.05 * t) +
           30.0 * std::sin(2.0 * common::kPi * 6.1 * t + 0.4);
  }
  return a;
}

void BM_motion_ground(benchmark::State& state) {
  const std::vector<common::Layer> layers = bench_layers();
  const std::vector<double> a = bench_motion();
  for (auto _ : state) benchmark::DoNotOptimize(motion::ground_motions(a, 0.01, layers, 0.01));
}
BENCHMARK(BM_motion_ground)->Unit(benchmark::kMillisecond);

/// The same ground under the record's first 1000 values, whose ringing outlasts the shorter
/// paddings: the ladder settles at 16·N.
void BM_motion_ground_short(benchmark::State& state) {
  const std::vector<common::Layer> layers = bench_layers();
  std::vector<double> a = bench_motion();
  a.resize(1000);
  std::size_t padded = 0;
  for (auto _ : state) {
    const motion::GroundMotions motions = motion::ground_motions(a, 0.01, layers, 0.01);
    padded = motions.n_padded;
    benchmark::DoNotOptimize(motions.surface.data());
  }
  state.counters["n_padded"] = static_cast<double>(padded);
}
BENCHMARK(BM_motion_ground_short)->Unit(benchmark::kMillisecond);

/// The motions of a finely layered ground: a 200 m profile (Vs 150 to 550 m/s, 4 % damping, over
/// rock) in Arg equal layers, as a /split/ makes them, 8192 values, strains, stresses and
/// relative motions included. Time grows as layers × frequencies; the memory holds a few rows
/// of bins whatever the layers.
void BM_motion_many_layers(benchmark::State& state) {
  std::vector<common::Layer> layers;
  const auto count = static_cast<int>(state.range(0));
  for (int k = 0; k < count; ++k) {
    const double velocity = 150.0 + 400.0 * k / count, density = 1.9;
    layers.push_back({200.0 / count, density, density * velocity * velocity, velocity, 0.04});
  }
  layers.push_back({0.0, 2.3, 2.3 * 900.0 * 900.0, 900.0, 0.01});
  const std::vector<double> a = bench_motion();
  std::size_t padded = 0;
  for (auto _ : state) {
    const motion::GroundMotions motions = motion::ground_motions(a, 0.01, layers, 0.01);
    padded = motions.n_padded;
    benchmark::DoNotOptimize(motions.surface.data());
  }
  state.counters["n_padded"] = static_cast<double>(padded);
}
BENCHMARK(BM_motion_many_layers)->Arg(20)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

/// ... and the response spectrum of one motion at 100 periods, 5 % damping.
void BM_motion_spectrum(benchmark::State& state) {
  const std::vector<double> a = bench_motion();
  const std::vector<double> periods = motion::log_spaced_periods(0.01, 10.0, 100);
  for (auto _ : state)
    benchmark::DoNotOptimize(motion::pseudo_accelerations(a, 0.01, 16384, periods, 0.05));
}
BENCHMARK(BM_motion_spectrum)->Unit(benchmark::kMillisecond);

std::vector<std::vector<double>> numbers_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    std::vector<double> row;
    for (std::string field; fields >> field;) {
      char* end = nullptr;
      const double value = std::strtod(field.c_str(), &end);
      if (*end == '\0') row.push_back(value);
    }
    rows.push_back(row);
  }
  return rows;
}

/// The floor: the numbers of the run's three output files, known beforehand, formatted in
/// their layouts and written to the same files, through the same file layer.
void BM_format_and_write_floor(benchmark::State& state) {
  RunDirectory dir;
  run::run_program(dir.path());
  const auto echo = numbers_of(dir.path() / common::kEchoFileName);
  const auto spectra = numbers_of(dir.path() / common::kSpectrumFileName);
  const auto response = numbers_of(dir.path() / common::kResponseFileName);
  std::string text;
  for (auto _ : state) {
    common::OutputFile files[3];
    files[0].open(dir.path() / common::kEchoFileName);
    files[1].open(dir.path() / common::kSpectrumFileName);
    files[2].open(dir.path() / common::kResponseFileName);
    const std::vector<std::vector<double>>* tables[3] = {&echo, &spectra, &response};
    for (int f = 0; f < 3; ++f) {
      text.clear();
      for (const auto& row : *tables[f]) {
        std::size_t j = 0;
        if (f == 1 && !row.empty()) common::append_i_field(text, static_cast<int>(row[j++]), 5);
        if (f == 2 && row.size() == 7 && row[0] == std::floor(row[0]) && row[0] <= 20)
          common::append_i_field(text, static_cast<int>(row[j++]), 3);
        for (; j < row.size(); ++j) {
          if (f == 1 || (f == 2 && row.size() == 7)) text += ", ";
          common::append_e_field(text, row[j], 15, 7);
        }
        text += '\n';
      }
      files[f] << text;
      files[f].close();
    }
  }
}
BENCHMARK(BM_format_and_write_floor)->Unit(benchmark::kMillisecond);

}  // namespace
