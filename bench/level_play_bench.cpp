// Level play: headless frames with a fixture level on stage while the
// character runs along a long path, against a bare physics step of the same
// bodies, and heap allocations per steady-state frame (counted process-wide).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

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
#include "game/progress/local_storage.h"

namespace {

std::filesystem::path Resources() {
    if (const char* env = std::getenv("INKWAY_RESOURCES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "resources";
}

/// A scene with GameController and fixture level 3 on stage.
struct LevelStage {
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Engine engine;
    GameController* controller = nullptr;

    LevelStage() {
        engine::log::SetLevel(engine::log::Level::Error);
        engine::prefs::Install(store.get());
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
        engine::GameObject* object = scene.CreateObject("GameController", nullptr, false);
        controller = object->AddComponent<GameController>();
        controller->line = engine::Ref<engine::LineRenderer>(
            scene.CreateObject("Line")->AddComponent<engine::LineRenderer>());
        controller->blockDrawLayer = engine::Layers::GetMask({"Wall"});
        controller->currentSwingObject = engine::Resources::Load("Skins/Swing_Test");
        object->SetActive(true);
        engine.Frame();
        controller->LoadLevel(3);
        engine.Frame();
    }
    ~LevelStage() {
        engine.scene().DestroyAll();
        engine::prefs::Install(nullptr);
    }

    /// Hands the level a long back-and-forth path (about two hours of travel,
    /// so that no benchmark run reaches its end).
    void RunLongPath() {
        Level* level = controller->currentLevel.get();
        const engine::Vec3 start = level->rootObject->transform().position();
        controller->pointsList.clear();
        controller->pointsList.push_back(start);
        for (int i = 0; i < 10000; ++i)
            controller->pointsList.push_back(
                {start.x + (i % 2 == 0 ? 1.0f : -1.0f), start.y, 0.0f});
        controller->line->SetPositions(controller->pointsList);
        controller->GetLengthLine();
        level->RunCharacter();
        engine.RunFrames(10);
    }
};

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
