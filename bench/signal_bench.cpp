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
    const size_t before = bench::AllocationCount();
    for (auto _ : state) signal.Emit(payload);
    const size_t allocations = bench::AllocationCount() - before;
    benchmark::DoNotOptimize(sum);
    state.counters["allocs_per_emit"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SignalEmit);

}  // namespace
