// One frame of the screen demo (samples/screen_demo, Scenes/Demo: the world demo under the UI
// canvas of the main menu, its logo skeleton, coin counter and buttons) at
// 540 x 960, once the logo has settled into its idle loop.
//
//   BM_DemoScreenFrameNull        headless (null back end): game, UI and world work only
//   BM_DemoScreenFrameOffscreen   drawn by the offscreen (software) back end
//   BM_DemoPopupFrameOffscreen    the same with the gift popup open over the screen
//   BM_DemoScreenChange           a whole screen change: the fade out, the swap and the fade in
//
// Operator new is counted process-wide: "allocs/frame" is the steady cost.
// Sprites and sounds come from <build>/resources (targets `sprites` and
// `audio_clips`), templates from the source tree's resources.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/alloc_counter.h"
#include "bench/support/game_resources.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_2d.h"
#include "engine/platform/input.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "game/game_types.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_game_types.h"
#include "samples/screen_demo/demo_components.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// The demo scene on a fresh engine with the tour stopped.
struct DemoScreen {
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::InMemory();
    engine::Engine engine;
    DemoController* demo = nullptr;

    explicit DemoScreen(std::unique_ptr<engine::Renderer> renderer) {
        bench::UseGameResources();
        static const bool demoTypes = [] {
            engine::ResourcePaths::PrependRoot(INKWAY_SCREEN_DEMO_RESOURCES);
            RegisterDemoTypes();
            return true;
        }();
        (void)demoTypes;
        engine::prefs::Install(store.get());
        engine::Screen::SetSize(kWidth, kHeight);
        engine::TweenManager::Of(engine);
        engine::Input::Of(engine);
        engine::Physics2D::Of(engine);
        engine::EventSystem::Of(engine);  // with the UI and render systems
        engine::Audio::Of(engine).UseBackend(engine::AudioBackendKind::Null);
        engine::RenderSystem::Of(engine).SetRenderer(std::move(renderer));
        std::string error;
        auto scene = engine::Resources::Load("Scenes/Demo", error);
        if (!scene || !engine::Resources::Instantiate(*scene, engine.scene(), nullptr, error)) {
            engine::log::Error("bench", "demo scene: {}", error);
            return;
        }
        engine.Frame();
        if (UIController::instance)
            demo = UIController::instance->gameObject()->GetComponent<DemoController>();
        if (demo) demo->StopAllTasks();
        engine.RunFrames(150);  // the logo's entrance is over; every texture is uploaded
    }
    ~DemoScreen() {
        engine.scene().DestroyAll();
        engine::prefs::Install(nullptr);
        engine::Screen::ResetToDefault();
    }
};

void Measure(benchmark::State& state, DemoScreen& screen) {
    if (!screen.demo) {
        state.SkipWithError("the demo scene did not build");
        return;
    }
    const bench::AllocationMeter allocations;
    for (auto _ : state) screen.engine.Frame();
    allocations.Report(state);
    const auto& stats = engine::RenderSystem::Of(screen.engine).renderer().stats();
    state.counters["triangles"] = stats.triangles;
    state.counters["batches"] = stats.drawCalls;
}

std::unique_ptr<engine::Renderer> Offscreen(benchmark::State& state) {
    std::string error;
    auto offscreen = engine::OffscreenRenderer::Create(kWidth, kHeight, error);
    if (!offscreen) state.SkipWithError(error.c_str());
    return offscreen;
}

void BM_DemoScreenFrameNull(benchmark::State& state) {
    DemoScreen screen(nullptr);
    Measure(state, screen);
}
BENCHMARK(BM_DemoScreenFrameNull)->Unit(benchmark::kMicrosecond);

void BM_DemoScreenFrameOffscreen(benchmark::State& state) {
    auto renderer = Offscreen(state);
    if (!renderer) return;
    DemoScreen screen(std::move(renderer));
    Measure(state, screen);
}
BENCHMARK(BM_DemoScreenFrameOffscreen)->Unit(benchmark::kMicrosecond);

void BM_DemoPopupFrameOffscreen(benchmark::State& state) {
    auto renderer = Offscreen(state);
    if (!renderer) return;
    DemoScreen screen(std::move(renderer));
    if (screen.demo && screen.demo->popup) {
        screen.demo->popup->OnOpen();
        screen.engine.RunFrames(40);
    }
    Measure(state, screen);
}
BENCHMARK(BM_DemoPopupFrameOffscreen)->Unit(benchmark::kMicrosecond);

void BM_DemoScreenChange(benchmark::State& state) {
    DemoScreen screen(nullptr);
    if (!screen.demo) {
        state.SkipWithError("the demo scene did not build");
        return;
    }
    // Each iteration is one swap: 0.9 s of fade frames, headless.
    const int frames = static_cast<int>(2.0f * UIController::kFadeSeconds * 60.0f) + 2;
    for (auto _ : state) {
        screen.demo->SwapScreens();
        screen.engine.RunFrames(frames);
    }
    state.counters["frames/change"] = frames;
}
BENCHMARK(BM_DemoScreenChange)->Unit(benchmark::kMillisecond);

}  // namespace
