// Benchmarks of the spectral code.
#include <benchmark/benchmark.h>
