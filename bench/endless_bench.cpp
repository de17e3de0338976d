// The runner over a long run: ten minutes of game time on the virtual clock,
// headless, at rising speed (5 to 65 units per second), with the game's
// template. The runner itself is switched off so nothing ends the run; the
// spawners, pool, movers, animations and ground all work as in play.
// Reports the cost per frame, the objects the pool ever created (after the
// first minute and at the end) and heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/support/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "game/endless/dino_game_controller.h"
#include "game/endless/object_pool_manager.h"
#include "game/endless/player.h"
#include "game/game_types.h"

namespace {

std::filesystem::path Resources() {
    if (const char* env = std::getenv("INKWAY_RESOURCES")) return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "resources";
}

void BM_RunnerTenMinutes(benchmark::State& state) {
    constexpr int kFramesPerMinute = 60 * 60;
    for (auto _ : state) {
        auto store = engine::PreferenceStore::InMemory();
        engine::Engine engine;
        engine::log::SetLevel(engine::log::Level::Error);
        engine::prefs::Install(store.get());
        engine::ResourcePaths::ClearRoots();
        engine::ResourcePaths::AddRoot(Resources());
        RegisterGameTypes();
        engine::TweenManager::Of(engine);
        engine::Physics2D::Of(engine);
        engine::Input::Of(engine);
        engine::EventSystem::Of(engine);
        engine::GameObject* cameraObject = engine.scene().CreateObject("Main Camera");
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
        auto dino = engine::Resources::Load("Endless/DinoGame");
        engine::GameObject* root = engine::Resources::Instantiate(*dino, engine.scene());
        auto* game = root->GetComponent<DinoGameController>();
        game->StartGame();
        game->player->gameObject()->SetActive(false);
        game->StartRun();

        engine.RunFrames(kFramesPerMinute);
        const size_t createdAfterMinute = game->objectPoolManager->createdCount();
        bench::FrameAllocations allocations;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 9 * kFramesPerMinute; ++i) allocations.Measure([&] { engine.Frame(); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["us_per_frame"] = seconds * 1e6 / (9 * kFramesPerMinute);
        state.counters["created_after_1min"] = static_cast<double>(createdAfterMinute);
        state.counters["created_after_10min"] =
            static_cast<double>(game->objectPoolManager->createdCount());
        allocations.Report(state, "steady_");
        state.counters["final_speed"] = game->GameSpeed();
        engine.scene().DestroyAll();
        engine::prefs::Install(nullptr);
    }
}
BENCHMARK(BM_RunnerTenMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
