// Benchmarks of the spectral code, with FFTW's complex transform of the same length beside the
// transform for scale. FFTW is linked into this benchmark only.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <complex>
#include <random>
#include <vector>

#include "spectral/fft.h"
#include "spectral/parzen_window.h"
#include "spectral/record_filter.h"

namespace {

constexpr double kTimeStep = 0.01;  // tint

std::vector<double> test_record(std::size_t n) {
  std::mt19937 generator(42);
  std::normal_distribution<double> value(0.0, 1.0);
  std::vector<double> record(n);
  for (auto& x : record) x = value(generator);
  return record;
}

// Forward transform, self-contained: its 8191 twiddle factors are formed during the call.
void BM_fft_forward(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> record = test_record(n);
  std::vector<std::complex<double>> spectrum(n);
  for (auto _ : state) {
    spectral::detail::fft(record, spectrum);
    benchmark::DoNotOptimize(spectrum.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_fft_forward)->Arg(8192);

// Forward transform with its twiddle factors cached for the run (identical values), as FFTW's
// plan prepares its own before the transform is timed.
void BM_fft_forward_cached(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> record = test_record(n);
  std::vector<std::complex<double>> spectrum(n);
  const spectral::Twiddles forward(n, -1);
  for (auto _ : state) {
    spectral::fft(record, spectrum, forward);
    benchmark::DoNotOptimize(spectrum.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_fft_forward_cached)->Arg(8192);

// FFTW's complex transform planned in estimate mode, out of place so the input stays the same.
void BM_fftw_estimate_forward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> record = test_record(static_cast<std::size_t>(n));
  fftw_complex* in = fftw_alloc_complex(static_cast<std::size_t>(n));
  fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n));
  const fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) {
    in[i][0] = record[static_cast<std::size_t>(i)];
    in[i][1] = 0.0;
  }
  for (auto _ : state) {
    fftw_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}
BENCHMARK(BM_fftw_estimate_forward)->Arg(8192);

// The whole record pipeline; the second argument is band in mHz (0: no smoothing).
void BM_filter_record(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const double band = static_cast<double>(state.range(1)) / 1000;
  const spectral::FilterSettings settings{kTimeStep, band, 0.0, 40.0};
  if (band > 0)
    state.counters["L"] =
        spectral::detail::parzen_window(static_cast<int>(n), kTimeStep, band).half_width;
  const std::vector<double> record = test_record(n);
  std::vector<double> work(n);
  for (auto _ : state) {
    state.PauseTiming();
    work = record;
    state.ResumeTiming();
    spectral::detail::filter_record(work, settings);
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
  }
}
// N = 8192, tint = 0.01 s: band 0.2 Hz gives L = 18, band 1.135 Hz gives L = 101.
BENCHMARK(BM_filter_record)->Args({8192, 0})->Args({8192, 200})->Args({8192, 1135});

}  // namespace
