// Frame cost of running tweens, and heap allocations per steady frame.
// Operator new is counted process-wide, so "allocs/frame" covers the whole
// frame (engine phases included); it should read 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"

namespace {

using namespace engine;

// Runs frames and reports allocations per frame; the first frames (which
// start the tweens and size the pools) are run before the timing.
void RunFrames(benchmark::State& state, Engine& engine) {
    engine.RunFrames(3);
    const bench::AllocationMeter allocations;
    for (auto _ : state) engine.Frame();
    allocations.Report(state);
    state.counters["tweens"] = static_cast<double>(TweenManager::Of(engine).activeCount());
}

void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    TweenManager::Of(engine);
    RunFrames(state, engine);
}
BENCHMARK(BM_EmptyFrame);

void BM_FloatTweensFrame(benchmark::State& state) {
    Engine engine;
    TweenManager& tweens = TweenManager::Of(engine);
    std::vector<float> values(static_cast<size_t>(state.range(0)));
    for (float& v : values) {
        float* p = &v;
        tweens.To<float>([p] { return *p; }, [p](float x) { *p = x; }, 1.0f, 0.5f)
            .SetEase(Ease::InOutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, engine);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_FloatTweensFrame)->Arg(1000);

void BM_MoveTweensFrame(benchmark::State& state) {
    Engine engine;
    TweenManager::Of(engine);
    for (int64_t i = 0; i < state.range(0); ++i) {
        GameObject* o = engine.scene().CreateObject("Mover");
        TweenPosition(*o, Vec3{5.0f, static_cast<float>(i), 1.0f}, 0.75f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, engine);
}
BENCHMARK(BM_MoveTweensFrame)->Arg(1000);

void BM_PathTweensFrame(benchmark::State& state) {
    Engine engine;
    TweenManager::Of(engine);
    std::vector<Vec3> points;
    for (int k = 0; k < 64; ++k)
        points.emplace_back(static_cast<float>(k), static_cast<float>(k % 2), 0.0f);
    for (int64_t i = 0; i < state.range(0); ++i) {
        GameObject* o = engine.scene().CreateObject("Walker");
        TweenPath(*o, points, 2.0f)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Yoyo)
            .OnWaypoint([](int) {});
    }
    RunFrames(state, engine);
}
BENCHMARK(BM_PathTweensFrame)->Arg(100);

}  // namespace
