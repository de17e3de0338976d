// Hazards: headless frames of a stage where every hazard and prop kind runs
// its cycle (the character left hanging, so nothing is decided), beside the
// same measure for fixture level 3, and heap allocations per steady frame.
// Frames are counted over whole hazard cycles, so the allocations a cycle
// makes when it starts an animation are in the average.
#include <benchmark/benchmark.h>

#include "bench/support/level_stage.h"
#include "engine/core/log.h"
#include "game/level_play/level.h"

namespace {

using bench::LevelStage;

void IdleFrames(benchmark::State& state, int level) {
    // Sprites of the art pipeline are not searched here; their placeholders draw nothing headless.
    LevelStage stage(level, engine::log::Level::Off);
    stage.engine.RunFrames(60 * 20);  // every cycle has run: pools and lists at their size
    stage.MeasureFrames(state);
}

void BM_Level3Idle(benchmark::State& state) { IdleFrames(state, 3); }
BENCHMARK(BM_Level3Idle)->Iterations(60 * 60);

/// Fixture level 90: every hazard and prop kind on one stage.
void BM_EveryHazardIdle(benchmark::State& state) { IdleFrames(state, 90); }
BENCHMARK(BM_EveryHazardIdle)->Iterations(60 * 60);

}  // namespace
