// Benchmarks of the run code.
#include <benchmark/benchmark.h>
