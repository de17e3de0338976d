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
    stage.MeasureFrames(state);
}
BENCHMARK(BM_LevelFrameWhileRunning);

void BM_BarePhysicsStepOfTheLevel(benchmark::State& state) {
    LevelStage stage;
    engine::Physics2D& physics = engine::Physics2D::Of(stage.engine);
    const bench::AllocationMeter allocations;
    for (auto _ : state) physics.FixedStep(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
    state.counters["bodies"] = physics.bodyCount();
    allocations.Report(state, "allocs_per_step");
}
BENCHMARK(BM_BarePhysicsStepOfTheLevel);

}  // namespace
