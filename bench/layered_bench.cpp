// Benchmarks of the layered code.
#include <benchmark/benchmark.h>
