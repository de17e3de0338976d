// UI costs on a screen of 200 buttons in 10 panels (a level-select grid):
// a raycast at the pointer, the layout of the whole tree after a display
// change, an idle frame with the UI (nothing to lay out), a frame with the
// pointer dragging across the grid, and preparing one frame's UI draws.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"

namespace {

using namespace engine;

constexpr int kPanels = 10;
constexpr int kButtonsPerPanel = 20;

// A renderer that takes every draw and submits nothing: what is left is the
// UI's own work of walking the tree and building quads.
class DiscardRenderer final : public Renderer {
public:
    int width() const override { return 1080; }
    int height() const override { return 1920; }
    std::string_view backendName() const override { return "discard"; }

protected:
    void OnBeginFrame(Color) override {}
    void OnEndFrame(RenderStats&) override {}
    TextureHandle Upload(const Image&, TextureFilter, std::string&) override { return ++last_; }
    void Release(TextureHandle) override {}
    void Submit(std::span<const Vertex>, std::span<const uint32_t>, TextureHandle, const Affine2D&,
                RenderStats& stats) override {
        ++stats.drawCalls;
    }

private:
    TextureHandle last_ = 0;
};

// Ten stretched panels in a column, each a 4 x 5 grid of buttons anchored by
// fractions of the panel, so a display change resizes every element.
struct GridScreen {
    Engine engine;
    Canvas* canvas = nullptr;
    int elements = 0;

    GridScreen() {
        Screen::SetSize(1080, 1920);
        RegisterUiTypes();
        Input::Of(engine);
        EventSystem::Of(engine);  // with the UI and render systems
        GameObject* cam = engine.scene().CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->SetOrthographicSize(9.6f);
        GameObject* root = engine.scene().CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>();
        for (int p = 0; p < kPanels; ++p) {
            GameObject* panel =
                CreateUiObject(engine.scene(), "Panel" + std::to_string(p), &root->transform());
            auto& prt = RectTransform::Of(*panel);
            prt.SetAnchors({0.05f, 1.0f - (p + 1) * 0.1f}, {0.95f, 1.0f - p * 0.1f});
            prt.SetSizeDelta({0, -10});
            panel->AddComponent<UiImage>();
            ++elements;
            for (int b = 0; b < kButtonsPerPanel; ++b) {
                GameObject* cell =
                    CreateUiObject(engine.scene(), "Cell" + std::to_string(b), &panel->transform());
                auto& rt = RectTransform::Of(*cell);
                int col = b % 5, row = b / 5;
                rt.SetAnchors({col * 0.2f, 1.0f - (row + 1) * 0.25f},
                              {(col + 1) * 0.2f, 1.0f - row * 0.25f});
                rt.SetSizeDelta({-8, -8});
                cell->AddComponent<UiImage>();
                cell->AddComponent<Button>()->AddListener([] {});
                ++elements;
            }
        }
        engine.RunFrames(2);
    }
    ~GridScreen() { Screen::ResetToDefault(); }
    // The middle of button `b` of panel `p`, in display pixels.
    static Vec2 CellCentre(int p, int b) {
        float panelTop = 1920.0f * (p * 0.1f), panelHeight = 192.0f - 10.0f;
        float width = 1080.0f * 0.9f;
        int col = b % 5, row = b / 5;
        return {54.0f + width * (col + 0.5f) * 0.2f,
                panelTop + 5.0f + panelHeight * (row + 0.5f) * 0.25f};
    }
};

void BM_RaycastAll(benchmark::State& state) {
    GridScreen screen;
    EventSystem& events = EventSystem::Of(screen.engine);
    Vec2 at = GridScreen::CellCentre(6, 12);
    size_t hits = 0;
    for (auto _ : state) {
        auto results = events.RaycastAll(at);
        hits = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["elements"] = screen.elements;
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RaycastAll);

void BM_IsPointOverUI(benchmark::State& state) {
    GridScreen screen;
    EventSystem& events = EventSystem::Of(screen.engine);
    Vec2 at = GridScreen::CellCentre(9, 19);
    for (auto _ : state) benchmark::DoNotOptimize(events.IsPointOverUI(at));
    state.counters["elements"] = screen.elements;
}
BENCHMARK(BM_IsPointOverUI);

void BM_LayoutAfterDisplayChange(benchmark::State& state) {
    GridScreen screen;
    bool tall = false;
    for (auto _ : state) {
        tall = !tall;
        Screen::SetSize(1080, tall ? 2160 : 1920);
        screen.canvas->Refresh();
    }
    state.counters["elements"] = screen.elements;
}
BENCHMARK(BM_LayoutAfterDisplayChange);

void BM_IdleFrameWithUi(benchmark::State& state) {
    GridScreen screen;
    for (auto _ : state) screen.engine.Frame();
    state.counters["elements"] = screen.elements;
}
BENCHMARK(BM_IdleFrameWithUi);

void BM_FrameDraggingAcrossTheGrid(benchmark::State& state) {
    GridScreen screen;
    Input& input = Input::Of(screen.engine);
    input.QueuePress(GridScreen::CellCentre(0, 0));
    screen.engine.Frame();
    int step = 0;
    for (auto _ : state) {
        input.QueueMove(GridScreen::CellCentre(step % kPanels, step % kButtonsPerPanel));
        ++step;
        screen.engine.Frame();
    }
    state.counters["elements"] = screen.elements;
}
BENCHMARK(BM_FrameDraggingAcrossTheGrid);

void BM_PrepareUiDraws(benchmark::State& state) {
    GridScreen screen;
    auto renderer = std::make_unique<DiscardRenderer>();
    DiscardRenderer& r = *renderer;
    UiSystem& ui = UiSystem::Of(screen.engine);
    for (auto _ : state) {
        r.BeginFrame(Color::Black());
        ui.Draw(r);
        r.EndFrame();
    }
    state.counters["quads"] = r.stats().drawCalls;
}
BENCHMARK(BM_PrepareUiDraws);

}  // namespace
