// Level play: headless frames with a fixture level on stage while the
// character runs along a long path, against a bare physics step of the same
// bodies, and heap allocations per steady-state frame (counted process-wide).
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "bench/support/level_stage.h"
#include "engine/physics/physics.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"

namespace {

using bench::LevelStage;

void BM_LevelFrameWhileRunning(benchmark::State& state) {
    LevelStage stage;
    stage.RunLongPath();
    stage.engine.RunFrames(60);  // steady state: pools and lists at their size
    long long frames = 0;
    const long long before = static_cast<long long>(bench::AllocationCount());
    for (auto _ : state) {
        stage.engine.Frame();
        ++frames;
    }
    const long long allocations = static_cast<long long>(bench::AllocationCount()) - before;
    state.SetItemsProcessed(frames);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["decided"] =
        stage.controller->currentLevel->isWin || stage.controller->currentLevel->isLose;
}
BENCHMARK(BM_LevelFrameWhileRunning);

void BM_BarePhysicsStepOfTheLevel(benchmark::State& state) {
    LevelStage stage;
    engine::Physics2D& physics = engine::Physics2D::Of(stage.engine);
    const long long before = static_cast<long long>(bench::AllocationCount());
    long long steps = 0;
    for (auto _ : state) {
        physics.FixedStep(1.0f / 60.0f);
        ++steps;
    }
    state.SetItemsProcessed(steps);
    state.counters["bodies"] = physics.bodyCount();
    state.counters["allocs_per_step"] =
        static_cast<double>(static_cast<long long>(bench::AllocationCount()) - before) /
        static_cast<double>(steps);
}
BENCHMARK(BM_BarePhysicsStepOfTheLevel);

}  // namespace
