#include <benchmark/benchmark.h>

// The one main of the engine benchmark binary; module files only register benchmarks.
BENCHMARK_MAIN();
