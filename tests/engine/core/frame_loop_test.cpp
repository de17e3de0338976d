// Frame loop: time keeping, fixed steps and the order of phases.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/test_support.h"

namespace engine {
namespace {

using testing::EngineTest;

struct PhaseSystem : System {
    // Borrowed from the test and shared with the component, so one list shows how both interleave.
    // It must be alive whenever a frame runs.
    std::vector<std::string>* journal;
    explicit PhaseSystem(std::vector<std::string>* j) : journal(j) {}
    void BeginFrame() override { journal->push_back("sys.Begin"); }
    void FixedStep(float) override { journal->push_back("sys.Fixed"); }
    void Update() override { journal->push_back("sys.Update"); }
    void LateUpdate() override { journal->push_back("sys.Late"); }
    void Render() override { journal->push_back("sys.Render"); }
};

struct PhaseComponent : Component {
    // Null until the test sets it, because the component is added without arguments; it must be
    // set before the first frame.
    std::vector<std::string>* journal = nullptr;
    void FixedUpdate() override { journal->push_back("c.Fixed"); }
    void Update() override { journal->push_back("c.Update"); }
    void LateUpdate() override { journal->push_back("c.Late"); }
};

TEST_F(EngineTest, FramePhasesRunInDocumentedOrder) {
    std::vector<std::string> j;
    engine.AddSystem<PhaseSystem>(0, &j);
    auto* c = Make()->AddComponent<PhaseComponent>();
    c->journal = &j;
    engine.Frame();  // starts c: no fixed update before Start
    // The first frame lacks the component's fixed update, so its entries are dropped and the next,
    // complete frame is compared.
    j.clear();
    engine.Frame();
    // In each phase that both take part in, components come before systems, and the fixed steps
    // come before Update.
    EXPECT_EQ(j, (std::vector<std::string>{"sys.Begin", "c.Fixed", "sys.Fixed", "c.Update",
                                           "sys.Update", "c.Late", "sys.Late", "sys.Render"}));
}

TEST_F(EngineTest, VirtualClockAdvancesOneFixedStepPerFrame) {
    std::vector<std::string> j;
    engine.AddSystem<PhaseSystem>(0, &j);
    engine.RunFrames(60);
    // The count must be exact: rounding in the summed frame times may neither lose a step nor add
    // one.
    EXPECT_EQ(std::count(j.begin(), j.end(), "sys.Fixed"), 60);
    EXPECT_NEAR(engine.time().time, 1.0, 1e-6);
    EXPECT_EQ(engine.time().frameCount, 60);
}

TEST_F(EngineTest, TimeScaleScalesGameTimeAndFixedSteps) {
    std::vector<std::string> j;
    engine.AddSystem<PhaseSystem>(0, &j);
    engine.time().timeScale = 0.5f;
    engine.RunFrames(60);
    EXPECT_NEAR(engine.time().time, 0.5, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime, 1.0, 1e-6);
    // Each frame adds 1/120 s of game time, half a fixed step, so 60 frames give 30 steps.
    EXPECT_EQ(std::count(j.begin(), j.end(), "sys.Fixed"), 30);
    engine.time().timeScale = 0.0f;
    engine.RunFrames(10);
    EXPECT_NEAR(engine.time().time, 0.5, 1e-6);
    // Frames still run at scale 0, but with a delta of exactly zero, so time stays at the 0.5 s
    // reached before.
    EXPECT_EQ(engine.time().deltaTime, 0.0f);
}

TEST_F(EngineTest, LongFrameIsClampedAndCatchUpIsCapped) {
    std::vector<std::string> j;
    engine.AddSystem<PhaseSystem>(0, &j);
    // An explicit length replaces the virtual clock's step for this frame. Unlimited, 10 s would
    // ask for 600 fixed steps of 1/60 s.
    engine.Frame(10.0f);  // a stall
    EXPECT_NEAR(engine.time().unscaledDeltaTime, engine.time().maximumDeltaTime, 1e-6);
    // Only an upper bound, since the clamped frame time may call for fewer steps than the cap
    // allows.
    EXPECT_LE(std::count(j.begin(), j.end(), "sys.Fixed"), engine.config().maxFixedStepsPerFrame);
}

TEST_F(EngineTest, SystemsRunInOrderOfTheirPriority) {
    struct Named : System {
        std::vector<std::string>* j;
        std::string n;
        Named(std::vector<std::string>* jj, std::string nn) : j(jj), n(std::move(nn)) {}
        void Update() override { j->push_back(n); }
    };
    std::vector<std::string> j;
    // The system that should run last is added first, so the order of adding cannot produce the
    // expected result; the lower number runs first.
    engine.AddSystem<Named>(20, &j, "late");
    engine.AddSystem<Named>(10, &j, "early");
    engine.Frame();
    EXPECT_EQ(j, (std::vector<std::string>{"early", "late"}));
    EXPECT_NE(engine.GetSystem<Named>(), nullptr);
}

TEST(LogTest, CaptureSeesExactErrorLine) {
    log::Capture capture;
    log::Error("level", "Please Add Trap(Script)");
    log::Info("level", "loaded {}", 3);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "Please Add Trap(Script)"));
    // The level is part of the match: the same text under another level does not count.
    EXPECT_FALSE(capture.Contains(log::Level::Warning, "Please Add Trap(Script)"));
    EXPECT_TRUE(capture.Contains(log::Level::Info, "loaded 3"));
}

TEST(LogTest, LevelFiltersLinesAndParsesNames) {
    log::Capture capture;
    log::SetLevel(log::Level::Error);
    log::Warning("x", "dropped");
    // Back to Info so that the raised threshold does not stay in force for what follows.
    log::SetLevel(log::Level::Info);
    EXPECT_EQ(capture.entries().size(), 0u);
    // Has no value until ParseLevel succeeds, so it is read only after the first call; the failing
    // call is judged by its result alone.
    log::Level l;
    EXPECT_TRUE(log::ParseLevel("warning", l));
    EXPECT_EQ(l, log::Level::Warning);
    EXPECT_FALSE(log::ParseLevel("loud", l));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(EngineTest, SystemAddedDuringAPhaseJoinsAtFrameEnd) {
    struct Counter : System {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Adder : System {
        Engine* e;
        explicit Adder(Engine* en) : e(en) {}
        void FixedStep(float) override {
            // The check keeps the next frame's fixed step from adding a second Counter.
            if (!e->GetSystem<Counter>()) e->AddSystem<Counter>(0);
        }
    };
    engine.AddSystem<Adder>(0, &engine);
    engine.Frame();
    Counter* c = engine.GetSystem<Counter>();
    ASSERT_NE(c, nullptr);
    // FixedStep comes before Update in a frame, so a system that joined at once would already have
    // counted 1 here.
    EXPECT_EQ(c->updates, 0);
    engine.Frame();
    // The first full frame after joining gives exactly one update.
    EXPECT_EQ(c->updates, 1);
}

}  // namespace
}  // namespace engine
