// One realization of a 20-layer ground with Toro's velocities (truncated), a normal half-space
// depth and Darendeli's deviates; with Toro's layering too (argument 1), which makes some six
// layers of the 50 m, or on the input's 20 layers (argument 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "randomize/generators.h"

namespace {

void BM_draw_realization(benchmark::State& state) {
  std::vector<common::Layer> ground;
  for (int i = 0; i < 20; ++i) {
    const double vs = 150.0 + 15.0 * i;
    ground.push_back({2.5, 1.9, 1.9 * vs * vs, vs, 0.02});
  }
  ground.push_back({0.0, 2.3, 2.3 * 900.0 * 900.0, 900.0, 0.01});
  randomize::Randomization plan;
  plan.realizations = 1000000;
  plan.seed = 2027;
  if (state.range(0) == 1) plan.layering = randomize::ToroLayering{};
  plan.velocity = randomize::toro_velocity_model("usgs-c");
  plan.truncation = 2.0;
  plan.halfspace_depth = {randomize::DepthLaw::kNormal, 50.0, 5.0, 40.0, 60.0, true};
  plan.curves = true;
  int number = 0;
  std::size_t layers = 0;
  for (auto _ : state) {
    const randomize::Realization realization =
        randomize::draw_realization(ground, plan, ++number % plan.realizations + 1);
    layers += realization.layers.size();
    benchmark::DoNotOptimize(realization.layers.data());
  }
  state.counters["layers"] =
      benchmark::Counter(static_cast<double>(layers), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_draw_realization)->Arg(0)->Arg(1);

}  // namespace
