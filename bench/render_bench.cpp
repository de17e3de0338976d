// Rendering cost of a demo-like frame at 540 x 960: a background of tiles,
// about 30 sprites (the character rig on its balloon, tiles, hazards, goal,
// pickups, cursors), a 100-point drawn line and 200 live particles.
//
//   BM_DemoFrameOffscreen  a whole engine frame drawn by the offscreen (software) back end
//   BM_DemoFramePrepare    the same with a back end that only takes the triangles: the
//                          engine's own work (sorting, transforms, meshes, batching)
//   BM_DemoFrameNull       the same headless (null back end): no drawing work at all
//   BM_LineMeshRebuild     triangulating the 100-point line (done when a point is added)
//   BM_ParticleStep        one simulation step of 200 particles
//
// Operator new is counted process-wide: "allocs/frame" should read 0.
// Set INKWAY_BENCH_SCREENSHOT=<file.png> to save the offscreen frame.
// Sprites come from <build>/resources (target `sprites`); missing ones draw as placeholders.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/alloc_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/particle_presets.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resource_paths.h"

namespace {

using namespace engine;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Takes the triangles and maps them to pixels, as a GPU back end would
// before its driver call, without rasterising.
class CountingRenderer final : public Renderer {
public:
    int width() const override { return kWidth; }
    int height() const override { return kHeight; }
    std::string_view backendName() const override { return "counting"; }

protected:
    void OnBeginFrame(Color) override { pixels_.clear(); }
    void OnEndFrame(RenderStats& stats) override { ++stats.drawCalls; }
    TextureHandle Upload(const Image&, TextureFilter, std::string&) override {
        return ++lastHandle_;
    }
    void Release(TextureHandle) override {}
    void Submit(std::span<const Vertex> vertices, std::span<const uint32_t> indices, TextureHandle,
                const Affine2D& m, RenderStats& stats) override {
        for (const Vertex& v : vertices)
            pixels_.push_back(m.TransformPoint({v.position.x, v.position.y}).xy());
        benchmark::DoNotOptimize(pixels_.data());
        stats.vertices += static_cast<int>(vertices.size());
        stats.triangles += static_cast<int>(indices.size() / 3);
    }

private:
    std::vector<Vec2> pixels_;
    TextureHandle lastHandle_ = 0;
};

void UseBuildResources() {
    static const bool done = [] {
        if (char* base = SDL_GetBasePath()) {
            ResourcePaths::PrependRoot(
                (std::filesystem::path(base) / ".." / "resources").lexically_normal());
            SDL_free(base);
        }
        log::SetLevel(log::Level::Error);
        return true;
    }();
    (void)done;
}

SpriteRenderer* Put(Scene& scene, const char* sprite, Vec3 position, float rotation = 0.0f,
                    int order = 0, Transform* parent = nullptr) {
    GameObject* object = scene.CreateObject(sprite, parent);
    object->transform().SetLocalPosition(position);
    object->transform().SetLocalRotation(rotation);
    auto* renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(Sprite::Load(std::string("Sprites/") + sprite));
    renderer->SetSortingOrder(order);
    return renderer;
}

struct DemoScene {
    LineRenderer* line = nullptr;
    ParticleSystem* particles = nullptr;
    int sprites = 0;
};

// The stage of a level: 32 sprites, the line, the particles; 10 world units
// wide on a 540 x 960 display (orthographic size 9.6 shows 19.2 units of height).
DemoScene BuildDemo(Engine& engine) {
    UseBuildResources();
    Screen::SetSize(kWidth, kHeight);
    Scene& scene = engine.scene();
    DemoScene demo;
    GameObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->SetOrthographicSize(9.6f);
    camera->SetBackgroundColor({0.72f, 0.9f, 1.0f, 1.0f});

    auto put = [&](const char* sprite, Vec3 p, float rotation = 0.0f, int order = 0,
                   Transform* parent = nullptr) {
        ++demo.sprites;
        return Put(scene, sprite, p, rotation, order, parent);
    };
    for (int i = 0; i < 6; ++i) put("tile_wall", {-4.5f + i * 1.0f, -9.1f, 0});
    for (int i = 0; i < 5; ++i) put("tile_wall", {-4.5f, -8.1f + i * 1.0f, 0});
    for (int i = 0; i < 3; ++i) put("tile_platform", {-1.0f + i * 2.0f, -1.5f, 0});
    for (int i = 0; i < 3; ++i) put("spike", {-3.5f + i * 1.0f, -8.3f, 0});
    for (int i = 0; i < 2; ++i) put("water", {2.5f + i * 2.0f, -8.8f, 0});
    put("goal_zone", {3.0f, -0.9f, 0});
    for (int i = 0; i < 3; ++i) put("collectible_star", {-1.0f + i * 1.5f, 2.5f + 0.4f * i, 0});

    GameObject* rig = scene.CreateObject("Character");
    rig->transform().SetPosition({-2.5f, 5.0f, 0});
    Transform* r = &rig->transform();
    put("character_leg", {-0.2f, -0.42f, 0}, -4.0f, 0, r);
    put("character_leg", {0.2f, -0.42f, 0}, 4.0f, 0, r);
    put("character_arm", {-0.3f, 0.38f, 0}, 200.0f, 0, r);
    put("character_arm", {0.3f, 0.38f, 0}, 160.0f, 0, r);
    put("character_body", {0, 0, 0}, 0.0f, 1, r);
    put("character_head", {0, 0.88f, 0}, 0.0f, 2, r);
    put("swing_balloon", {-0.4f, 1.32f, 0}, 0.0f, -1, r);
    put("cursor_pencil", {2.2f, -0.2f, 0}, 0.0f, 5);
    put("cursor_hand", {3.6f, 4.0f, 0}, 0.0f, 5);

    demo.line = scene.CreateObject("Line")->AddComponent<LineRenderer>();
    std::vector<Vec3> points;
    for (int i = 0; i < 100; ++i) {
        const float t = float(i) / 99.0f;
        points.push_back({-2.5f + 4.7f * t, 4.6f - 4.8f * t + 1.5f * std::sin(t * 7.0f), 0});
    }
    demo.line->SetPositions(points);
    demo.line->SetWidth(0.22f);
    demo.line->SetColorGradient(Gradient::TwoColor({0.36f, 0.3f, 0.95f, 1}, {1, 0.36f, 0.6f, 1}));
    demo.line->SetSortingOrder(4);

    // 100 a second living 2 s: a steady 200 (the pool's size).
    demo.particles = CreateParticleEffect(scene, ParticlePreset::Sparkle, {2.2f, -0.2f, 0});
    ParticleSettings& s = demo.particles->settings();
    s.rateOverTime = 100.0f;
    s.startLifetime = 2.0f;
    s.startSize = {0.15f, 0.3f};
    s.sizeOverLifetime = {};
    s.maxParticles = 200;
    engine.RunFrames(150);  // fill the pool and upload every texture
    return demo;
}

void RunDemo(benchmark::State& state, std::unique_ptr<Renderer> renderer,
             OffscreenRenderer* offscreen = nullptr) {
    Engine engine;
    RenderSystem::Of(engine).SetRenderer(std::move(renderer));  // null: the null back end
    const Renderer* r = &RenderSystem::Of(engine).renderer();
    DemoScene demo = BuildDemo(engine);
    const bench::AllocationMeter allocations;
    for (auto _ : state) engine.Frame();
    allocations.Report(state);
    state.counters["sprites"] = demo.sprites;
    state.counters["particles"] = demo.particles->particleCount();
    state.counters["triangles"] = r->stats().triangles;
    state.counters["batches"] = r->stats().drawCalls;
    if (const char* file = std::getenv("INKWAY_BENCH_SCREENSHOT"); file && offscreen) {
        std::string error;
        if (!offscreen->SavePng(file, error)) state.SkipWithError(error.c_str());
    }
    Screen::ResetToDefault();
}

void BM_DemoFrameOffscreen(benchmark::State& state) {
    std::string error;
    auto offscreen = OffscreenRenderer::Create(kWidth, kHeight, error);
    if (!offscreen) {
        state.SkipWithError(error.c_str());
        return;
    }
    OffscreenRenderer* target = offscreen.get();
    RunDemo(state, std::move(offscreen), target);
}
BENCHMARK(BM_DemoFrameOffscreen)->Unit(benchmark::kMicrosecond);

void BM_DemoFramePrepare(benchmark::State& state) {
    RunDemo(state, std::make_unique<CountingRenderer>());
}
BENCHMARK(BM_DemoFramePrepare)->Unit(benchmark::kMicrosecond);

void BM_DemoFrameNull(benchmark::State& state) { RunDemo(state, nullptr); }
BENCHMARK(BM_DemoFrameNull)->Unit(benchmark::kMicrosecond);

void BM_LineMeshRebuild(benchmark::State& state) {
    std::vector<Vec2> points;
    for (int i = 0; i < 100; ++i) {
        const float t = float(i) / 99.0f;
        points.push_back({4.7f * t, 1.5f * std::sin(t * 7.0f)});
    }
    LineStyle style;
    style.startWidth = style.endWidth = 0.22f;
    style.feather = 0.02f;
    LineMesh mesh;
    BuildLineMesh(points, style, mesh);
    const bench::AllocationMeter allocations;
    for (auto _ : state) {
        BuildLineMesh(points, style, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    allocations.Report(state, "allocs/build");
    state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
}
BENCHMARK(BM_LineMeshRebuild)->Unit(benchmark::kMicrosecond);

void BM_ParticleStep(benchmark::State& state) {
    Engine engine;
    RenderSystem::Of(engine);
    ParticleSystem* particles =
        CreateParticleEffect(engine.scene(), ParticlePreset::Sparkle, {0, 0, 0});
    ParticleSettings& s = particles->settings();
    s.rateOverTime = 100.0f;
    s.startLifetime = 2.0f;
    s.maxParticles = 200;
    for (int i = 0; i < 150; ++i) particles->Simulate(1.0f / 60.0f);
    const bench::AllocationMeter allocations;
    for (auto _ : state) particles->Simulate(1.0f / 60.0f);
    allocations.Report(state, "allocs/step");
    state.counters["particles"] = particles->particleCount();
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

}  // namespace
