// One fixed physics step of a scene of falling, landing and stacking boxes
// and circles on static ground: through the engine (Physics2D with its
// transform sync and contact events) against the same bodies in a bare
// Box2D world with the same settings. BM_StepOverhead runs both side by side
// and reports the ratio; the scene is rebuilt every kCycleSteps steps so the
// figures cover the fall, the landings and the resting stacks.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace {

using engine::Vec2;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kCycleSteps = 240;
constexpr int kColumns = 10;

// Where body `i` starts, and whether it is a box (else a circle).
struct Spawn {
    Vec2 position;
    bool box;
};

Spawn SpawnOf(int i) {
    int column = i % kColumns;
    int row = i / kColumns;
    // Columns of alternating shapes that land on each other; odd rows are
    // nudged sideways so some stacks topple.
    float x = (column - kColumns / 2) * 0.9f + ((row % 2) ? 0.15f : 0.0f);
    return {{x, 1.0f + row * 0.7f}, (i + row) % 2 == 0};
}

// --- The engine's world ---

class EngineScene {
public:
    explicit EngineScene(int bodies) : engine_(std::make_unique<engine::Engine>()) {
        engine::Physics2D& physics = engine::Physics2D::Of(*engine_);
        engine::Scene& scene = engine_->scene();
        engine::GameObject* ground = scene.CreateObject("Ground");
        ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider2D>()->SetSize({40.0f, 1.0f});
        for (int i = 0; i < bodies; ++i) {
            Spawn s = SpawnOf(i);
            engine::GameObject* o = scene.CreateObject("Body");
            o->transform().SetPosition({s.position.x, s.position.y, 0.0f});
            o->AddComponent<engine::Rigidbody2D>();
            if (s.box)
                o->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.5f});
            else
                o->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
        }
        physics_ = &physics;
    }
    void Step() { physics_->FixedStep(kStep); }

private:
    std::unique_ptr<engine::Engine> engine_;
    engine::Physics2D* physics_ = nullptr;
};

// --- Bare Box2D with the same bodies and settings ---

class BareScene {
public:
    explicit BareScene(int bodies) : world_(b2Vec2(0.0f, -9.81f)) {
        b2BodyDef groundDef;
        groundDef.position.Set(0.0f, -0.5f);
        b2Body* ground = world_.CreateBody(&groundDef);
        b2PolygonShape groundBox;
        groundBox.SetAsBox(20.0f, 0.5f);
        AddFixture(ground, groundBox);
        for (int i = 0; i < bodies; ++i) {
            Spawn s = SpawnOf(i);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(s.position.x, s.position.y);
            def.angularDamping = 0.05f;  // the engine's default angular drag
            b2Body* body = world_.CreateBody(&def);
            if (s.box) {
                b2PolygonShape box;
                box.SetAsBox(0.25f, 0.25f);
                AddFixture(body, box);
            } else {
                b2CircleShape circle;
                circle.m_radius = 0.25f;
                AddFixture(body, circle);
            }
            // The engine gives every body a mass of 1 kg by default.
            b2MassData mass;
            body->GetMassData(&mass);
            mass.I *= 1.0f / mass.mass;
            mass.mass = 1.0f;
            body->SetMassData(&mass);
        }
    }
    void Step() { world_.Step(kStep, 8, 3); }

private:
    static void AddFixture(b2Body* body, const b2Shape& shape) {
        b2FixtureDef def;
        def.shape = &shape;
        def.density = 1.0f;
        def.friction = 0.4f;
        body->CreateFixture(&def);
    }
    b2World world_;
};

template <typename SceneT>
void BM_Step(benchmark::State& state) {
    engine::log::SetLevel(engine::log::Level::Error);
    int bodies = static_cast<int>(state.range(0));
    auto scene = std::make_unique<SceneT>(bodies);
    int steps = 0;
    for (auto _ : state) {
        if (++steps == kCycleSteps) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<SceneT>(bodies);
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
    }
    state.SetLabel(std::to_string(bodies) + " bodies");
}

void BM_StepOverhead(benchmark::State& state) {
    engine::log::SetLevel(engine::log::Level::Error);
    using Clock = std::chrono::steady_clock;
    int bodies = static_cast<int>(state.range(0));
    auto withEngine = std::make_unique<EngineScene>(bodies);
    auto bare = std::make_unique<BareScene>(bodies);
    double engineSeconds = 0.0, bareSeconds = 0.0;
    int steps = 0;
    int64_t measured = 0;
    for (auto _ : state) {
        if (++steps == kCycleSteps) {
            withEngine = std::make_unique<EngineScene>(bodies);
            bare = std::make_unique<BareScene>(bodies);
            steps = 0;
        }
        // Alternate which world goes first so neither always finds a warm cache.
        auto t0 = Clock::now();
        if (steps % 2)
            withEngine->Step();
        else
            bare->Step();
        auto t1 = Clock::now();
        if (steps % 2)
            bare->Step();
        else
            withEngine->Step();
        auto t2 = Clock::now();
        double first = std::chrono::duration<double>(t1 - t0).count();
        double second = std::chrono::duration<double>(t2 - t1).count();
        engineSeconds += steps % 2 ? first : second;
        bareSeconds += steps % 2 ? second : first;
        state.SetIterationTime(first + second);
        ++measured;
    }
    double n = static_cast<double>(measured);
    state.counters["engine_us"] = engineSeconds / n * 1e6;
    state.counters["box2d_us"] = bareSeconds / n * 1e6;
    state.counters["ratio"] = bareSeconds > 0.0 ? engineSeconds / bareSeconds : 0.0;
    state.SetLabel(std::to_string(bodies) + " bodies, engine/bare");
}

BENCHMARK_TEMPLATE(BM_Step, EngineScene)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Step, BareScene)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepOverhead)
    ->Arg(50)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(4 * kCycleSteps)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
