// Frame loop cost: 1,000 objects each with one updating component, on the
// virtual clock with no systems (the engine's own overhead per frame); and
// world values read in a hierarchy, still or under a moving root.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace {

struct Spinner : engine::Component {
    float angle = 0.0f;
    void Update() override {
        angle += 90.0f * time().deltaTime;
        transform().SetLocalRotation(angle);
    }
};

void BM_FrameLoop(benchmark::State& state) {
    engine::Engine e;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) e.scene().CreateObject("Spinner")->AddComponent<Spinner>();
    e.Frame();  // start everything
    for (auto _ : state) e.Frame();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_CreateDestroyObject(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) {
        engine::GameObject* o = e.scene().CreateObject("Temp");
        o->AddComponent<Spinner>();
        e.scene().Destroy(o);
        e.Frame();
    }
}
BENCHMARK(BM_CreateDestroyObject)->Unit(benchmark::kMicrosecond);

// Destroying a parent with many empty children (a level object): each child
// leaves its parent's list; the cost per child must not grow with their number.
void BM_DestroyParentOfManyChildren(benchmark::State& state) {
    engine::Engine e;
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject* parent = e.scene().CreateObject("Level");
        for (int i = 0; i < count; ++i) e.scene().CreateObject("Empty", &parent->transform());
        state.ResumeTiming();
        e.scene().DestroyImmediate(parent);
        state.PauseTiming();
        e.Frame();  // frees the released objects
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyParentOfManyChildren)
    ->Arg(1000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A chain of `depth` objects with 16 leaves under its end: each iteration
// reads every leaf's world position and rotation (what physics and drawing
// do each frame), after moving the root when range(1) is 1.
void BM_WorldValuesOfLeaves(benchmark::State& state) {
    engine::Engine e;
    engine::Transform* parent = nullptr;
    for (int i = 0; i < state.range(0); ++i) {
        engine::Transform& t = e.scene().CreateObject("Link", parent)->transform();
        t.SetLocalPosition({1, 0.5f, 0});
        t.SetLocalRotation(10);
        parent = &t;
    }
    std::vector<engine::Transform*> leaves;
    for (int i = 0; i < 16; ++i)
        leaves.push_back(&e.scene().CreateObject("Leaf", parent)->transform());
    engine::Transform& root = *leaves.front()->root();
    const bool moving = state.range(1) != 0;
    float x = 0.0f;
    for (auto _ : state) {
        if (moving) root.SetLocalPosition({x += 0.01f, 0, 0});
        for (engine::Transform* leaf : leaves) {
            benchmark::DoNotOptimize(leaf->position());
            benchmark::DoNotOptimize(leaf->rotation());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(leaves.size()));
}
BENCHMARK(BM_WorldValuesOfLeaves)->ArgNames({"depth", "moving"})->ArgsProduct({{1, 8}, {0, 1}});

}  // namespace
