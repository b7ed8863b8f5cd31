// The E-field of the run files: the seven-digit route against the general conversion, on the
// magnitudes a run writes (spectra and responses over many decades, both signs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/fields.h"

namespace {

std::vector<double> run_like_values() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-15, 5);
  std::vector<double> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double value = mantissa(random) * std::pow(10.0, decade(random));
    values[i] = i % 3 == 0 ? -value : value;
  }
  return values;
}

template <void (*append)(std::string&, double, int, int)>
void BM_e_field(benchmark::State& state) {
  const std::vector<double> values = run_like_values();
  std::string text;
  text.reserve(values.size() * 15);
  for (auto _ : state) {
    text.clear();
    for (const double value : values) append(text, value, 15, 7);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_e_field<common::append_e_field>)->Name("BM_e_field_seven_digits");
BENCHMARK(BM_e_field<common::detail::append_e_field_general>)->Name("BM_e_field_general");

}  // namespace
