// The shipped levels on the main scene, headless (null renderer, silent
// audio, virtual clock), as the level verifier runs them:
//
//   BM_FrameWhileCharacterRuns/<level>  one frame while the character travels its hint path
//   BM_FrameLevelIdle/<level>           one frame with the level on stage and nothing drawn
//   BM_HintRunOfAllLevels               levels 1 to 10: load, draw the hint, run to the win
//   BM_EveryCheckOfTheShippedLevels     every check of --verify-levels on every shipped level,
//                                       in this process (one core): seconds per level, and
//                                       what 150 levels take on 2 cores at that rate and at
//                                       the rate of the slowest level
//   BM_VerifyLevelsInWorkers/<jobs>     --verify-levels as run from the command line, with
//                                       <jobs> worker processes: the whole run, wall clock
//
// "frames/s" is frames per wall-clock second; 60 of them are one second of play.
// Sprites come from <build>/resources, templates from the source tree.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "app/level_verifier.h"
#include "bench/support/alloc_counter.h"
#include "bench/support/game_resources.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "game/game_types.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/hint.h"
#include "game/level_play/level.h"

namespace {

/// The main scene on a fresh engine, progress in memory.
struct MainScene {
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Engine engine;
    bool ok = false;

    MainScene() {
        bench::UseGameResources();
        engine::prefs::Install(store.get());
        engine::Screen::SetSize(540, 960);
        engine::TweenManager::Of(engine);
        engine::Input::Of(engine);
        engine::Physics2D::Of(engine);
        engine::EventSystem::Of(engine);  // with the UI and render systems
        engine::Audio::Of(engine).UseBackend(engine::AudioBackendKind::Null);
        std::string error;
        auto scene = engine::Resources::Load("Scenes/Main", error);
        ok = scene && engine::Resources::Instantiate(*scene, engine.scene(), nullptr, error);
        if (!ok) engine::log::Error("bench", "main scene: {}", error);
        engine.Frame();
        ok = ok && GameController::instance;
    }
    ~MainScene() {
        engine.scene().DestroyAll();
        engine::prefs::Install(nullptr);
        engine::Screen::ResetToDefault();
    }

    Level* level() const { return GameController::instance->currentLevel.get(); }

    void Load(int n) {
        GameController::instance->LoadLevel(n);
        engine.Frame();
    }

    /// Presses at the character, moves through the hint's points one per frame, releases.
    void DrawHint() {
        Level* on = level();
        Hint* hint = on ? on->gameObject()->GetComponentInChildren<Hint>() : nullptr;
        auto* line = hint ? hint->gameObject()->GetComponent<engine::LineRenderer>() : nullptr;
        engine::Camera* camera = engine::Camera::main();
        if (!line || !camera) return;
        // Copied first: levels 1 and 2 start drawing their hint line by themselves.
        std::vector<engine::Vec2> points;
        for (int i = 0; i < line->positionCount(); ++i)
            points.push_back(camera->WorldToScreenPoint(line->GetPosition(i)).xy());
        engine::Input& input = engine::Input::Of(engine);
        input.QueuePress(camera->WorldToScreenPoint(on->rootObject->transform().position()).xy());
        engine.Frame();
        for (engine::Vec2 p : points) {
            input.QueueMove(p);
            engine.Frame();
        }
        input.QueueRelease(points.back());
        engine.Frame();
    }

    bool Decided() const { return level() && (level()->isWin || level()->isLose); }
};

void BM_FrameWhileCharacterRuns(benchmark::State& state) {
    MainScene game;
    if (!game.ok) return state.SkipWithError("the main scene did not build");
    long long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Load(static_cast<int>(state.range(0)));
        game.DrawHint();
        state.ResumeTiming();
        // The run lasts about 3 s of play; time every frame of it.
        for (int i = 0; i < 600 && !game.Decided(); ++i, ++frames) game.engine.Frame();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWhileCharacterRuns)->Arg(3)->Arg(9)->Unit(benchmark::kMicrosecond);

// One timed frame, kept out of line so that a profiler can collect only the
// frames of the run (valgrind --tool=callgrind --toggle-collect=*TimedFrame*).
[[gnu::noinline]] void TimedFrame(engine::Engine& engine) { engine.Frame(); }

// One hint run of a shipped level: heap allocations in each frame, split by
// whether the frame created an object (a pickup's effect may), and the
// whole tick against the physics library's own step inside it.
void BM_ShippedLevelAllocationsAndTick(benchmark::State& state) {
    MainScene game;
    if (!game.ok) return state.SkipWithError("the main scene did not build");
    engine::Physics2D& physics = engine::Physics2D::Of(game.engine);
    bench::FrameAllocations all, creatingNothing;
    double frameSeconds = 0.0, boxSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        game.Load(static_cast<int>(state.range(0)));
        game.DrawHint();
        state.ResumeTiming();
        const double boxBefore = physics.boxStepSeconds();
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 600 && !game.Decided(); ++i) {
            const size_t created = game.engine.scene().createdCount();
            const size_t made = all.Measure([&] { TimedFrame(game.engine); });
            if (game.engine.scene().createdCount() == created) creatingNothing.Add(made);
        }
        frameSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        boxSeconds += physics.boxStepSeconds() - boxBefore;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = all.perFrame();
    state.counters["allocs_per_frame_creating_nothing"] = creatingNothing.perFrame();
    state.counters["frames_creating_nothing_that_allocate_per_run"] =
        static_cast<double>(creatingNothing.framesAllocating()) / runs;
    state.counters["frames_per_run"] = static_cast<double>(all.frames()) / runs;
    state.counters["tick_over_box2d_step"] = boxSeconds > 0.0 ? frameSeconds / boxSeconds : 0.0;
}
BENCHMARK(BM_ShippedLevelAllocationsAndTick)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_FrameLevelIdle(benchmark::State& state) {
    MainScene game;
    if (!game.ok) return state.SkipWithError("the main scene did not build");
    game.Load(static_cast<int>(state.range(0)));
    game.engine.RunFrames(60);
    for (auto _ : state) game.engine.Frame();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameLevelIdle)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_HintRunOfAllLevels(benchmark::State& state) {
    MainScene game;
    if (!game.ok) return state.SkipWithError("the main scene did not build");
    for (auto _ : state) {
        for (int n = 1; n <= 10; ++n) {
            game.Load(n);
            game.DrawHint();
            for (int i = 0; i < 1200 && !game.Decided(); ++i) game.engine.Frame();
            if (!game.level() || !game.level()->isWin) {
                state.SkipWithError(
                    ("the hint of level " + std::to_string(n) + " did not win").c_str());
                return;
            }
        }
    }
}
BENCHMARK(BM_HintRunOfAllLevels)->Unit(benchmark::kMillisecond);

/// The game as --verify-levels sets it up: headless, progress in memory.
AppOptions VerifyOptions() {
    AppOptions options;
    options.headless = true;
    options.verifyLevels = true;
    options.logLevel = engine::log::Level::Error;
    options.dataDir = std::filesystem::temp_directory_path() / "inkway_verify_bench";
    return options;
}

void BM_EveryCheckOfTheShippedLevels(benchmark::State& state) {
    GameApp app(VerifyOptions());
    if (!app.StartHeadless()) return state.SkipWithError("the game did not start");
    app.Frame();
    VerifySettings settings;
    std::string error;
    if (!LoadVerifySettings(settings, error)) return state.SkipWithError(error.c_str());
    settings.ignorePending = true;  // every check on every level
    double seconds = 0.0, slowest = 0.0;
    long long frames = 0;
    const int levels = LastLevelNumber();
    for (auto _ : state) {
        LevelVerifier verifier(app.engine(), app.watch(), app.strokes());
        for (int n = 1; n <= levels; ++n) {
            const auto started = std::chrono::steady_clock::now();
            verifier.Check(n, settings, false);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            seconds += took;
            slowest = std::max(slowest, took);
        }
        frames += verifier.timing().frames;
    }
    const double perLevel = seconds / static_cast<double>(state.iterations()) / levels;
    state.counters["levels"] = levels;
    state.counters["seconds_per_level"] = perLevel;
    state.counters["seconds_for_150_levels_on_2_cores"] = perLevel * 150.0 / 2.0;
    // Levels that no lazy stroke wins play the whole fan: the slowest level
    // as the rate of all 150 bounds what remade levels may take.
    state.counters["slowest_level_seconds"] = slowest;
    state.counters["seconds_for_150_slowest_levels_on_2_cores"] = slowest * 150.0 / 2.0;
    state.counters["frames/s"] = static_cast<double>(frames) / seconds;
}
BENCHMARK(BM_EveryCheckOfTheShippedLevels)->Iterations(1)->Unit(benchmark::kSecond);

void BM_VerifyLevelsInWorkers(benchmark::State& state) {
    AppOptions options = VerifyOptions();
    options.verifyJobs = static_cast<int>(state.range(0));
    options.verifyIgnorePending = true;
    // The tables go nowhere; the workers print through the same stream.
    std::ostringstream sink;
    std::streambuf* shown = std::cout.rdbuf(sink.rdbuf());
    int code = 0;
    for (auto _ : state) code = GameApp(options).Run();
    std::cout.rdbuf(shown);
    if (code == 130) state.SkipWithError("stopped by a signal");
    state.counters["levels"] = LastLevelNumber();
}
BENCHMARK(BM_VerifyLevelsInWorkers)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
