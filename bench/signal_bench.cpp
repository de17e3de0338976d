// Signal emit cost with ten handlers, and heap allocations per emit (must be
// 0: an emit copies no handler).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/alloc_counter.h"
#include "engine/core/signal.h"

namespace {

struct Payload {
    int level = 3;
    std::string name = "a name long enough to live on the heap";
};

void BM_SignalEmit(benchmark::State& state) {
    engine::Signal<const Payload&> signal;
    int sum = 0;
    std::vector<engine::ScopedConnection> connections;
    for (int i = 0; i < 10; ++i)
        connections.emplace_back(signal.Connect([&sum](const Payload& p) { sum += p.level; }));
    const Payload payload;
    signal.Emit(payload);  // steady state from here on
    const bench::AllocationMeter allocations;
    for (auto _ : state) signal.Emit(payload);
    benchmark::DoNotOptimize(sum);
    allocations.Report(state, "allocs_per_emit");
}
BENCHMARK(BM_SignalEmit);

}  // namespace
