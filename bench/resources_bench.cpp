// Templates: parsing a 200-object level-sized template, and building plus
// destroying an instance of it (the cost of one LoadLevel / retry); and one
// object holding the same component N times, whose cost per component must
// not grow with N.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"

namespace {

// The reflected fields cover the value kinds the bench template sets: a number, a vector and a
// reference to another object. The strings given to Field are the JSON keys that MakeTemplateText
// writes, so a rename has to be made in both places.
class BenchBody : public engine::Component {
public:
    static void Reflect(engine::ComponentType<BenchBody>& t) {
        t.Field("speed", &BenchBody::speed)
            .Field("offset", &BenchBody::offset)
            .Field("target", &BenchBody::target);
    }
    float speed = 1;
    engine::Vec2 offset;
    engine::Ref<engine::GameObject> target;
};

// Unlike BenchBody's reference to a GameObject, partner refers to a component, although the
// template names its target in the same "ref" form.
class BenchLink : public engine::Component {
public:
    static void Reflect(engine::ComponentType<BenchLink>& t) {
        t.Field("partner", &BenchLink::partner)
            .Field("count", &BenchLink::count)
            .Field("tint", &BenchLink::tint);
    }
    engine::Ref<BenchBody> partner;
    int count = 0;
    engine::Color tint;
};

constexpr int kGroups = 10;
constexpr int kLeaves = 189;  // with the root and the groups: 200 objects

// Every object has a transform and a BenchBody with a reference; every
// other one also has a BenchLink referring to its group's BenchBody.
std::string MakeTemplateText() {
    // Builds the JSON text of one object, with its numbers derived from i; children is finished
    // text, so callers build from the leaves up. Leaf_12, for example, gets speed 6, offset (12,
    // 1), position (12, -12, 0) and rotation 12. Doubled braces come out of fmt as single ones,
    // and braces inside an argument are not parsed again.
    auto object = [](const std::string& name, int i, const std::string& ref,
                     const std::string& children) {
        std::string components = fmt::format(
            R"({{"type": "BenchBody", "speed": {}, "offset": [{}, 1], "target": {{"ref": "{}"}}}})",
            i * 0.5, i, ref);
        // Leaf indices step by kGroups, an even number, so a leaf has the parity of its group.
        // Links therefore sit on the root, the five even groups and their 95 leaves: 101 in all.
        if (i % 2 == 0)
            components += fmt::format(
                R"(, {{"type": "BenchLink", "partner": {{"ref": "{}"}}, "count": {}, "tint": "#336699"}})",
                ref, i);
        return fmt::format(
            R"({{"name": "{}", "transform": {{"position": [{}, {}, 0], "rotation": {}}},
                               "components": [{}]{}}})",
            name, i, -i, i % 360, components,
            children.empty() ? "" : R"(, "children": [)" + children + "]");
    };
    std::string groups;
    for (int g = 0; g < kGroups; ++g) {
        std::string leaves;
        // Deals the leaves out round-robin: group 2 takes 2, 12, 22 and so on up to 182. Groups 0
        // to 8 get 19 leaves and group 9 gets 18, which makes 189.
        for (int i = g; i < kLeaves; i += kGroups)
            leaves += (leaves.empty() ? "" : ",") +
                      object(fmt::format("Leaf_{}", i), i, fmt::format("Group_{}", g), "");
        groups += (groups.empty() ? "" : ",") + object(fmt::format("Group_{}", g), g, "", leaves);
    }
    return object("Level", 0, "", groups);
}

// Runs at the start of each benchmark here, before parsing, because the templates name component
// types by these strings. The library may call a benchmark function several times, so the same
// names are registered repeatedly in one process.
void RegisterBenchTypes() {
    engine::TypeRegistry::Instance().Register<BenchBody>("BenchBody");
    engine::TypeRegistry::Instance().Register<BenchLink>("BenchLink");
}

void BM_ParseTemplateText(benchmark::State& state) {
    RegisterBenchTypes();
    const std::string text = MakeTemplateText();
    for (auto _ : state) {
        std::string error;
        auto t = engine::Resources::ParseTemplate(text, "Levels/Bench", error);
        if (!t) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseTemplateText)->Unit(benchmark::kMicrosecond);

// Validation alone, from already parsed JSON.
void BM_ValidateTemplateJson(benchmark::State& state) {
    RegisterBenchTypes();
    // Parsed outside the loop, so reading the JSON text is not timed.
    const nlohmann::json json = nlohmann::json::parse(MakeTemplateText());
    for (auto _ : state) {
        std::string error;
        auto t = engine::Resources::ParseTemplateJson(json, "Levels/Bench", error);
        if (!t) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ValidateTemplateJson)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    RegisterBenchTypes();
    std::string error;
    auto t = engine::Resources::ParseTemplate(MakeTemplateText(), "Levels/Bench", error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Declared after the template, so the engine and its scene are destroyed before it.
    engine::Engine engine;
    engine::Scene& scene = engine.scene();
    for (auto _ : state) {
        engine::GameObject* root = engine::Resources::Instantiate(*t, scene);
        benchmark::DoNotOptimize(root);
        // Teardown stays inside the timed loop, and the flush completes it before the next
        // instance is built.
        scene.DestroyImmediate(root);
        scene.FlushDestroys();
    }
    state.counters["objects"] = static_cast<double>(t->objectCount());
    state.counters["objects/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * t->objectCount()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

// Looks up a sibling when it wakes and on every frame, as most components do.
class BenchLooker : public engine::Component {
public:
    void Awake() override { body = gameObject()->GetComponent<BenchBody>(); }
    void Update() override { body = gameObject()->GetComponent<BenchBody>(); }
    BenchBody* body = nullptr;
};

void BM_RepeatedComponent(benchmark::State& state) {
    RegisterBenchTypes();
    engine::TypeRegistry::Instance().Register<BenchLooker>("BenchLooker");
    const auto copies = static_cast<int>(state.range(0));
    std::string components = R"({"type": "BenchBody"})";
    // The BenchBody comes first and is not counted in copies, so 999 copies make an object of 1000
    // components.
    for (int i = 0; i < copies; ++i)
        components += R"(, {"type": "BenchLooker"})";  // up to the limit
    std::string error;
    auto t = engine::Resources::ParseTemplate(R"({"components": [)" + components + "]}",
                                              "Levels/Repeated", error);
    if (!t) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Engine engine;
    engine::Scene& scene = engine.scene();
    // With one lookup in Awake and one per Update, ten frames give about eleven lookups per copy,
    // so lookup cost weighs in the result beside building and destroying.
    constexpr int kFrames = 10;
    for (auto _ : state) {
        engine::GameObject* root = engine::Resources::Instantiate(*t, scene);
        for (int f = 0; f < kFrames; ++f) engine.Frame();
        scene.DestroyImmediate(root);
        scene.FlushDestroys();
    }
    // Rate plus invert gives elapsed time divided by iterations * copies, in seconds, which the
    // console prints with an SI suffix. The figure covers a copy's share of building, ten frames
    // and teardown; it stays level across the three sizes when cost per component does not grow.
    state.counters["ns/component"] =
        benchmark::Counter(static_cast<double>(state.iterations() * copies),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RepeatedComponent)->Arg(100)->Arg(300)->Arg(999)->Unit(benchmark::kMicrosecond);

}  // namespace
