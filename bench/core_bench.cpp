// Frame loop cost: 1,000 objects each with one updating component, on the
// virtual clock with no systems (the engine's own overhead per frame).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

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

}  // namespace
