// The benchmarks run with the memory settings every program of the toolkit starts with, so that
// an in-process figure is what a user's run costs.
#include <benchmark/benchmark.h>

#include "common/process_memory.h"

int main(int argc, char** argv) {
  common::keep_freed_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
