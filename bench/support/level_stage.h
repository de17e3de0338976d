// A headless scene for level benchmarks: GameController with a fixture
// level (resources/Tests/LevelPlay first, then resources/) on stage.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/support/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "game/game_types.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/progress/local_storage.h"

namespace bench {

// INKWAY_RESOURCES wins whenever it is set, even to an empty string. Otherwise the path is derived
// from where this header sat at compile time: three parent steps go from
// bench/support/level_stage.h through support and bench to the source root.
inline std::filesystem::path Resources() {
    if (const char* env = std::getenv("INKWAY_RESOURCES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
}

/// A scene with GameController and fixture level `number` on stage.
struct LevelStage {
    // Declared before the engine so that it is destroyed after it, since members go in reverse
    // order; prefs::Install receives only a raw pointer to it.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Engine engine;
    GameController* controller = nullptr;
    Pen* pen = nullptr;

    explicit LevelStage(int number = 3, engine::log::Level logLevel = engine::log::Level::Error) {
        engine::log::SetLevel(logLevel);
        engine::prefs::Install(store.get());
        // Drops roots left by an earlier stage, so the fixture folder comes first again. The roots
        // must be in place before the physics settings and the swing skin are loaded by relative
        // name.
        engine::ResourcePaths::ClearRoots();
        engine::ResourcePaths::AddRoot(Resources() / "Tests" / "LevelPlay");
        engine::ResourcePaths::AddRoot(Resources());
        engine::LoadPhysicsSettings("Settings/physics");
        RegisterGameTypes();
        engine::TweenManager::Of(engine);
        engine::Physics2D::Of(engine);
        engine::Input::Of(engine);
        engine::RenderSystem::Of(engine);
        LocalStorage::SetFirstOpen(false);

        engine::Scene& scene = engine.scene();
        engine::GameObject* cameraObject = scene.CreateObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(5.0f);
        // Created inactive and switched on only once the pen's line, its layer mask and the swing
        // object are assigned, so that nothing run on activation finds them unset.
        engine::GameObject* object = scene.CreateObject("GameController", nullptr, false);
        controller = object->AddComponent<GameController>();
        pen = object->AddComponent<Pen>();
        pen->line = engine::Ref<engine::LineRenderer>(
            scene.CreateObject("Line")->AddComponent<engine::LineRenderer>());
        pen->blockDrawLayer = engine::Layers::GetMask({"Wall"});
        controller->currentSwingObject = engine::Resources::Load("Skins/Swing_Test");
        object->SetActive(true);
        engine.Frame();
        controller->LoadLevel(number);
        engine.Frame();
    }
    ~LevelStage() {
        // Runs before any member is destroyed, so objects are torn down with the engine and the
        // store still alive. The store is uninstalled afterwards, before its memory is freed.
        engine.scene().DestroyAll();
        engine::prefs::Install(nullptr);
    }

    /// Hands the level a long back-and-forth path (about two hours of travel,
    /// so that no benchmark run reaches its end).
    void RunLongPath() {
        // Needs a level on stage, because the pointer is used unchecked.
        Level* level = controller->currentLevel.get();
        const engine::Vec3 start = level->rootObject->transform().position();
        pen->pointsList.clear();
        pen->pointsList.push_back(start);
        // From start.x = 0 the points go 0, 1, -1, 1, -1 and so on: one segment of length 1, then
        // 9999 of length 2, or 19999 units in all.
        for (int i = 0; i < 10000; ++i)
            pen->pointsList.push_back({start.x + (i % 2 == 0 ? 1.0f : -1.0f), start.y, 0.0f});
        pen->line->SetPositions(pen->pointsList);
        // The list and the line both hold the new path before its length is asked for.
        level->RunCharacter(pen->pointsList, pen->GetLengthLine(), pen->speedMovement);
        // Keeps the first frames of the run out of a later measurement.
        engine.RunFrames(10);
    }

    /// Times one frame per iteration, counting its allocations; reports frames
    /// per second, the allocation counters and whether the level was decided.
    void MeasureFrames(benchmark::State& state) {
        FrameAllocations allocations;
        for (auto _ : state) allocations.Measure([&] { engine.Frame(); });
        state.SetItemsProcessed(allocations.frames());
        // A rate counter is divided by the measured time: 600 frames in 2 seconds report 300.
        state.counters["frames_per_s"] = benchmark::Counter(
            static_cast<double>(allocations.frames()), benchmark::Counter::kIsRate);
        allocations.Report(state);
        Level* onStage = controller->currentLevel.get();
        // Reads 0 with no level on stage; 1 means the level was won or lost by the end, so some
        // timed frames may not show normal play.
        state.counters["decided"] = onStage && (onStage->isWin || onStage->isLose);
    }
};

}  // namespace bench
