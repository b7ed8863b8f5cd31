// Benchmarks of the layered code: the response of a 20-layer ground at the 4097 frequencies of
// an 8192-point spectrum, beside the formatting of its 4097 response rows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "common/settings.h"
#include "layered/response.h"

namespace {

constexpr int kPoints = 8192;  // ndat
constexpr int kRows = kPoints / 2 + 1;
constexpr double kTimeStep = 0.01;  // tint
constexpr int kLayers = 20;

/// 19 layers of 15 m over rock, stiffening from 150 to 330 m/s, with damping ratio `damping`.
std::vector<common::Layer> column(double damping) {
  std::vector<common::Layer> layers;
  for (int j = 0; j < kLayers - 1; ++j) {
    layers.push_back({.thickness = 15.0,
                      .density = 1.8,
                      .velocity = 150.0 + 10.0 * j,
                      .damping_ratio = damping});
  }
  layers.push_back({.thickness = 0.0, .density = 2.3, .velocity = 760.0, .damping_ratio = 0.01});
  return layers;
}

double omega_of(int i) {
  return (layered::kPi * 2.0) * (i / (static_cast<double>(kPoints) * kTimeStep));
}

/// The response without its output; the argument is the damping ratio in per mille.
void BM_response(benchmark::State& state) {
  const std::vector<common::Layer> layers = column(state.range(0) / 1000.0);
  for (auto _ : state) {
    layered::GroundResponse ground(layers);
    for (int i = 1; i <= kRows; ++i) benchmark::DoNotOptimize(ground.at(omega_of(i)));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_response)->Arg(20)->Arg(80)->Unit(benchmark::kMicrosecond);

/// Only the C library calls that the response makes and whose values it must keep: for each layer
/// and frequency one sine and cosine of the same angle and two exponentials, with the response's
/// own arguments formed beforehand. What the response costs beyond this is its own arithmetic.
void BM_response_library_calls(benchmark::State& state) {
  const std::vector<common::Layer> layers = column(0.02);
  std::vector<double> angles, growths;
  for (int i = 1; i <= kRows; ++i) {
    for (int k = 0; k + 1 < kLayers; ++k) {
      const std::complex<double> vc = layered::complex_velocity(layers[k].velocity, 0.02);
      const std::complex<double> z =
          std::complex<double>(0.0, 1.0) * (omega_of(i) / vc) * layers[k].thickness;
      angles.push_back(z.imag());
      growths.push_back(z.real());
    }
  }
  std::vector<double> values(4 * angles.size());
  for (auto _ : state) {
    for (std::size_t j = 0; j < angles.size(); ++j) {
      values[4 * j] = std::cos(angles[j]);
      values[4 * j + 1] = std::sin(angles[j]);
    }
    for (std::size_t j = 0; j < growths.size(); ++j) {
      values[4 * j + 2] = std::exp(growths[j]);
      values[4 * j + 3] = std::exp(-growths[j]);
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_response_library_calls)->Unit(benchmark::kMicrosecond);

/// The text of the same 4097 rows, from ratios worked out beforehand.
void BM_format_rows(benchmark::State& state) {
  const std::vector<common::Layer> layers = column(0.02);
  layered::GroundResponse ground(layers);
  std::vector<layered::Amplification> ratios;
  for (int i = 1; i <= kRows; ++i) ratios.push_back(ground.at(omega_of(i)));
  std::string text;
  text.reserve(static_cast<std::size_t>(kRows) * 112);
  for (auto _ : state) {
    text.clear();
    for (int i = 1; i <= kRows; ++i)
      layered::append_response_row(text, omega_of(i), ratios[i - 1], 0.37 + 1e-4 * i);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_format_rows)->Unit(benchmark::kMicrosecond);

}  // namespace
