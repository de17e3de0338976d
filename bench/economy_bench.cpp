// The economy screens of the main scene, headless (null back end) and drawn
// offscreen, at 540 x 960:
//
//   BM_LevelSelectFling          frames of a fling through all 150 levels
//                                (flung again from the top whenever it stops)
//   BM_LevelSelectSteadyScroll   frames of a steady scroll, 6 canvas units a frame,
//                                top to bottom and round again: "allocs/frame"
//   BM_LevelSelectScrollDrawn    the same, drawn by the offscreen back end
//   BM_OpenStore                 opening the store: the refresh of every cell and
//                                the 0.5 s of the opening animation
//
// Operator new is counted process-wide: "allocs/frame" is the steady cost.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/alloc_counter.h"
#include "bench/support/game_resources.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/scroll_list.h"
#include "game/game_types.h"
#include "game/progress/local_storage.h"
#include "game/ui/select_level.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// The main scene on the main menu (not a first start), stored progress at level 75.
struct MainScene {
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Engine engine;
    UIController* ui = nullptr;

    explicit MainScene(std::unique_ptr<engine::Renderer> renderer) {
        bench::UseGameResources();
        engine::prefs::Install(store.get());
        LocalStorage::SetFirstOpen(false);
        LocalStorage::SetCurrentLevelID(75);
        engine::Screen::SetSize(kWidth, kHeight);
        engine::TweenManager::Of(engine);
        engine::Input::Of(engine);
        engine::Physics2D::Of(engine);
        engine::EventSystem::Of(engine);  // with the UI and render systems
        engine::Audio::Of(engine).UseBackend(engine::AudioBackendKind::Null);
        engine::RenderSystem::Of(engine).SetRenderer(std::move(renderer));
        std::string error;
        auto scene = engine::Resources::Load("Scenes/Main", error);
        if (!scene || !engine::Resources::Instantiate(*scene, engine.scene(), nullptr, error)) {
            engine::log::Error("bench", "main scene: {}", error);
            return;
        }
        engine.RunFrames(60);
        ui = UIController::instance.get();
    }
    ~MainScene() {
        engine.scene().DestroyAll();
        engine::prefs::Install(nullptr);
        engine::Screen::ResetToDefault();
    }
    SelectLevel* OpenLevelSelect() {
        auto* select = ui ? dynamic_cast<SelectLevel*>(ui->selectLevel.get()) : nullptr;
        if (!select || !select->scroller) return nullptr;
        if (ui->mainMenu) ui->mainMenu->OnClose();
        select->OnOpen();
        engine.RunFrames(30);
        return select;
    }
};

std::unique_ptr<engine::Renderer> Offscreen(benchmark::State& state) {
    std::string error;
    auto offscreen = engine::OffscreenRenderer::Create(kWidth, kHeight, error);
    if (!offscreen) state.SkipWithError(error.c_str());
    return offscreen;
}

void BM_LevelSelectFling(benchmark::State& state) {
    MainScene scene(nullptr);
    SelectLevel* select = scene.OpenLevelSelect();
    if (!select) {
        state.SkipWithError("no level select in the main scene");
        return;
    }
    engine::RecyclingScrollList& list = *select->scroller;
    int flings = 0;
    const bench::AllocationMeter allocations;
    for (auto _ : state) {
        if (list.velocity() == 0.0f) {
            list.SetScrollPosition(0.0f);
            list.Fling(list.ScrollSize() * 2.0f);  // enough to reach the bottom
            ++flings;
        }
        scene.engine.Frame();
    }
    allocations.Report(state);
    state.counters["flings"] = flings;
    state.counters["views"] = static_cast<double>(list.activeCellViews().size()) +
                              static_cast<double>(list.pooledCellViews());
}
BENCHMARK(BM_LevelSelectFling)->Unit(benchmark::kMicrosecond);

void SteadyScroll(benchmark::State& state, MainScene& scene) {
    SelectLevel* select = scene.OpenLevelSelect();
    if (!select) {
        state.SkipWithError("no level select in the main scene");
        return;
    }
    engine::RecyclingScrollList& list = *select->scroller;
    // One full pass first, so every text and view a pass needs exists.
    for (float y = 0.0f; y <= list.ScrollSize(); y += 6.0f) {
        list.SetScrollPosition(y);
        scene.engine.Frame();
    }
    list.SetScrollPosition(0.0f);
    const bench::AllocationMeter allocations;
    for (auto _ : state) {
        const float next = list.scrollPosition() + 6.0f;
        list.SetScrollPosition(next > list.ScrollSize() ? 0.0f : next);
        scene.engine.Frame();
    }
    allocations.Report(state);
}

void BM_LevelSelectSteadyScroll(benchmark::State& state) {
    MainScene scene(nullptr);
    SteadyScroll(state, scene);
}
BENCHMARK(BM_LevelSelectSteadyScroll)->Unit(benchmark::kMicrosecond);

void BM_LevelSelectScrollDrawn(benchmark::State& state) {
    auto renderer = Offscreen(state);
    if (!renderer) return;
    MainScene scene(std::move(renderer));
    SteadyScroll(state, scene);
}
BENCHMARK(BM_LevelSelectScrollDrawn)->Unit(benchmark::kMicrosecond);

void BM_OpenStore(benchmark::State& state) {
    MainScene scene(nullptr);
    StorePopup* store = scene.ui ? scene.ui->storePopup.get() : nullptr;
    if (!store) {
        state.SkipWithError("no store in the main scene");
        return;
    }
    const int openFrames = static_cast<int>(BasePopup::kOpenSeconds * 60.0f) + 1;
    for (auto _ : state) {
        store->OnOpen(true);
        scene.engine.RunFrames(openFrames);
        state.PauseTiming();
        store->OnClose();
        scene.engine.RunFrames(20);
        state.ResumeTiming();
    }
    state.counters["frames/open"] = openFrames;
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

}  // namespace
