// Benchmark entry point: the benchmarks run inside one engine::Context, as
// the game does.
#include <benchmark/benchmark.h>

#include "engine/core/context.h"

int main(int argc, char** argv) {
    engine::Context context;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
