// Particle playback: rate and bursts, looping and duration, Stop with and
// without clearing, children, the pool limit, seeds, motion and presets.
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/particle_presets.h"
#include "tests/engine/render/render_test_support.h"

namespace rendertest {
namespace {

using engine::ParticleSettings;
using engine::ParticleStopBehavior;
using engine::ParticleSystem;
using engine::SimulationSpace;

// The expected counts below follow from this step: 30 particles a second come to half a particle a
// step, and a 1 s cycle is 60 steps.
constexpr float kFrame = 1.0f / 60.0f;

class ParticleTest : public RenderTest {
protected:
    /// A system that wakes with `settings` (built inactive, then activated).
    ParticleSystem* Spawn(const ParticleSettings& settings, engine::Transform* parent = nullptr,
                          const std::string& name = "Particles") {
        // The object starts inactive because playOnAwake is read when the system is enabled. The
        // settings must be in place before SetActive(true), or the system would start with its
        // defaults.
        auto* object = Make(name, parent, false);
        auto* system = object->AddComponent<ParticleSystem>();
        system->settings() = settings;
        object->SetActive(true);
        return system;
    }
    /// Long-lived particles that stay put: counts only change by emission.
    static ParticleSettings Counting() {
        ParticleSettings s;
        s.startLifetime = 100.0f;
        s.startSpeed = 0.0f;
        s.rateOverTime = 0.0f;
        // One cycle is 60 steps of kFrame. Looping keeps its default, so runs longer than a second
        // start a new cycle and repeat their bursts.
        s.duration = 1.0f;
        s.useAutoRandomSeed = false;
        s.randomSeed = 7;
        return s;
    }
    static void Step(ParticleSystem* system, float seconds) {
        // A remainder is rounded up to a whole step. The small slack keeps rounding in the summed
        // t from adding a step when it ends just short of `seconds`; 0.25 s is meant to give 15
        // steps.
        for (float t = 0; t < seconds - 1e-6f; t += kFrame) system->Simulate(kFrame);
    }
};

TEST_F(ParticleTest, RateAndBurstsEmitOnTheCycleClock) {
    ParticleSettings s = Counting();
    s.rateOverTime = 30.0f;
    s.bursts = {{0.0f, 25}, {0.5f, 5}};
    ParticleSystem* system = Spawn(s);
    EXPECT_TRUE(system->isPlaying());
    EXPECT_EQ(system->particleCount(), 0);  // nothing before the first step

    system->Simulate(kFrame);
    EXPECT_EQ(system->particleCount(), 25);  // the burst at 0; the rate owes half a particle
    Step(system, 0.5f);
    // 31 steps have passed, about 0.517 s. The rate gives 30 * 0.517 = 15.5 particles, and the
    // burst at 0.5 s has just come. The tolerance of 1 covers the half particle and rounding.
    EXPECT_NEAR(system->particleCount(), 25 + 5 + 16, 1);
    // This brings the clock to 61 steps, about 1.017 s, just past the duration. The burst at 0 has
    // then come twice and the one at 0.5 once, while the rate has given 30.5.
    Step(system, 0.5f);
    // A new cycle: the bursts come again.
    EXPECT_NEAR(system->particleCount(), 2 * 25 + 5 + 31, 1);
}

TEST_F(ParticleTest, WithoutLoopingEmissionEndsAndPlayingEndsWithTheLastParticle) {
    ParticleSettings s = Counting();
    s.looping = false;
    s.duration = 0.5f;
    s.rateOverTime = 20.0f;
    s.startLifetime = 0.25f;
    ParticleSystem* system = Spawn(s);
    // At 0.55 s emission has been over since 0.5 s, but particles born after 0.3 s are still
    // within their 0.25 s life. That gap is where playing and emitting differ.
    Step(system, 0.55f);
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying());
    EXPECT_GT(system->particleCount(), 0);
    // The clock reaches 0.85 s. The last particle was born by 0.5 s, so it is dead by about 0.75
    // s.
    Step(system, 0.3f);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
    EXPECT_TRUE(system->isStopped());
}

TEST_F(ParticleTest, StopLetsParticlesFinishOrClearsThem) {
    ParticleSettings s = Counting();
    s.rateOverTime = 60.0f;
    s.startLifetime = 0.5f;
    ParticleSystem* system = Spawn(s);
    Step(system, 0.25f);
    const int alive = system->particleCount();
    // 60 a second for 0.25 s makes about 15 particles, all too young to have expired. Without
    // enough of them the checks after Stop would prove nothing.
    ASSERT_GT(alive, 10);

    system->Stop();
    EXPECT_FALSE(system->isPlaying());  // at once, while particles live on
    // isStopped waits for the last particle, so between Stop and that moment both flags are false.
    // Code that waits for an effect to vanish has to ask isStopped.
    EXPECT_FALSE(system->isStopped());
    system->Simulate(kFrame);
    EXPECT_LE(system->particleCount(), alive);
    // With the single step above this makes 31 steps, a little more than the 0.5 s life of even
    // the newest particle.
    Step(system, 0.5f);
    EXPECT_TRUE(system->isStopped());

    system->Play();
    Step(system, 0.25f);
    EXPECT_GT(system->particleCount(), 0);
    system->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_TRUE(system->isStopped());
}

TEST_F(ParticleTest, PlayAndStopReachChildrenUnlessToldOtherwise) {
    ParticleSettings s = Counting();
    // With this off, a system plays here only because a Play call reached it.
    s.playOnAwake = false;
    ParticleSystem* parent = Spawn(s, nullptr, "Parent");
    ParticleSystem* child = Spawn(s, &parent->transform(), "Child");
    ParticleSystem* grandchild = Spawn(s, &child->transform(), "Grandchild");
    EXPECT_FALSE(parent->isPlaying());

    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandchild->isPlaying());
    parent->Stop(false);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    // The parent is already stopped by Stop(false), yet this call must still go down to the
    // descendants. An early return for a stopped system would leave the grandchild playing.
    parent->Stop();
    EXPECT_FALSE(grandchild->isPlaying());
    child->Play(false);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_FALSE(grandchild->isPlaying());
}

TEST_F(ParticleTest, ThePoolNeverGrowsPastMaxParticles) {
    ParticleSettings s = Counting();
    s.maxParticles = 50;
    s.bursts = {{0.0f, 200}};
    s.rateOverTime = 1000.0f;
    ParticleSystem* system = Spawn(s);
    system->Simulate(kFrame);
    EXPECT_EQ(system->particleCount(), 50);
    // Taken once the pool is full, so an equal capacity later means that the storage was not
    // reallocated.
    const size_t capacity = system->particles().capacity();
    // Two seconds cross the end of a cycle, so the burst of 200 comes again while the pool is
    // full. With a life of 100 s no particle dies to make room.
    Step(system, 2.0f);
    system->Emit(10);
    EXPECT_EQ(system->particleCount(), 50);
    EXPECT_EQ(system->particles().capacity(), capacity);

    system->settings().maxParticles = 20;  // fewer: the extra particles go
    // The lower limit is applied by the next step, not by writing the setting.
    system->Simulate(kFrame);
    EXPECT_EQ(system->particleCount(), 20);
}

TEST_F(ParticleTest, AFixedSeedReplaysTheSameParticles) {
    ParticleSettings s;
    s.useAutoRandomSeed = false;
    s.randomSeed = 1234;
    s.startSpeed = {1.0f, 4.0f};
    s.startSize = {0.1f, 0.5f};
    s.shape = engine::ParticleShape::Circle;
    s.rateOverTime = 50.0f;
    ParticleSystem* a = Spawn(s);
    ParticleSystem* b = Spawn(s);
    // One system runs its whole half second before the other starts. If they shared a random
    // generator, the second would draw other numbers and the comparison would fail.
    Step(a, 0.5f);
    Step(b, 0.5f);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    ASSERT_GT(a->particleCount(), 0);
    // This has to be a copy: clearing and replaying below changes the system's own list.
    const auto first = a->particles();
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, b->particles()[i].position);
        EXPECT_EQ(first[i].size, b->particles()[i].size);
    }

    // Playing again after a clear must go back to the start of the seeded sequence instead of
    // drawing on from where it was.
    a->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    a->Play();
    Step(a, 0.5f);
    ASSERT_EQ(a->particleCount(), static_cast<int>(first.size()));
    EXPECT_EQ(a->particles()[0].position, first[0].position);
}

TEST_F(ParticleTest, WorldParticlesStayBehindAMovingEmitterLocalOnesFollowIt) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        ParticleSettings s = Counting();
        s.simulationSpace = space;
        s.shape = engine::ParticleShape::Point;
        s.bursts = {{0.0f, 1}};
        ParticleSystem* system = Spawn(s);
        // The emitter moves before its first step, and a Point shape with no speed puts the
        // particle exactly on it. Later changes of position can then come only from the simulation
        // space.
        system->transform().SetPosition({1, 0, 0});
        system->Simulate(kFrame);
        ASSERT_EQ(system->particleCount(), 1);
        system->transform().SetPosition({5, 0, 0});
        system->Simulate(kFrame);
        const Vec2 p = system->particles()[0].position;
        if (space == SimulationSpace::World)
            EXPECT_EQ(p, (Vec2{1, 0}));  // stored in world units where it was born
        else
            EXPECT_EQ(p,
                      (Vec2{0, 0}));  // stored relative to the emitter, drawn through its transform
    }
}

TEST_F(ParticleTest, AMovingEmitterSpreadsAFramesParticlesAlongItsWay) {
    ParticleSettings s = Counting();
    s.simulationSpace = SimulationSpace::World;
    s.shape = engine::ParticleShape::Point;
    s.rateOverTime = 600.0f;  // ten a frame
    ParticleSystem* system = Spawn(s);
    // This step, the clear and Play put the system through a restart, so the following step counts
    // as a first one again.
    system->Simulate(kFrame);
    system->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    system->Play();
    system->Simulate(kFrame);  // first step after Play: all at the emitter
    system->transform().SetPosition({1, 0, 0});
    system->Simulate(kFrame);
    // About ten particles come from the step at x = 0 and ten from the step after the move. One
    // fewer is allowed because the summed rate can round to just under a whole particle.
    ASSERT_GE(system->particleCount(), 19);
    float minX = 10, maxX = -10;
    // Particles at x = 0 belong to the step before the move and are left out. Ten spread evenly
    // over one unit lie about 0.1 apart, so the first should be below 0.2 and the last at the
    // emitter's new place.
    for (const auto& p : system->particles())
        if (p.position.x > 0.0f)
            minX = std::min(minX, p.position.x), maxX = std::max(maxX, p.position.x);
    EXPECT_LT(minX, 0.2f);
    EXPECT_FLOAT_EQ(maxX, 1.0f);
}

TEST_F(ParticleTest, GravityDragAndSpinMoveParticles) {
    ParticleSettings s = Counting();
    s.simulationSpace = SimulationSpace::World;
    s.bursts = {{0.0f, 1}};
    s.gravityModifier = 1.0f;
    s.rotationSpeed = 90.0f;
    ParticleSystem* system = Spawn(s);
    system->Simulate(kFrame);
    Step(system, 1.0f);
    // The 1 s cycle starts over during the run and its burst adds a second particle, so these
    // checks rely on index 0 still being the first one born.
    const auto& p = system->particles()[0];
    // One step of gravity is 9.81 / 60, about 0.16, so a tolerance of 0.2 allows for one step more
    // or less.
    EXPECT_NEAR(p.velocity.y, -9.81f, 0.2f);
    EXPECT_NEAR(p.position.y, -9.81f / 2.0f, 0.2f);
    EXPECT_NEAR(p.rotation, 90.0f, 2.0f);

    s.gravityModifier = 0.0f;
    s.drag = 2.0f;
    s.startSpeed = 10.0f;
    ParticleSystem* slowed = Spawn(s);
    slowed->Simulate(kFrame);
    Step(slowed, 1.0f);
    // Drag is expected to decay the speed exponentially, and the exponent counts the birth step as
    // well: 10 * exp(-2 * 61 / 60) is about 1.31.
    EXPECT_NEAR(slowed->particles()[0].velocity.Length(), 10.0f * std::exp(-2.0f * (1.0f + kFrame)),
                0.05f);
}

TEST_F(ParticleTest, PlayOnAwakeDecidesWhetherEnablingPlays) {
    ParticleSettings s = Counting();
    ParticleSystem* autoPlay = Spawn(s);
    EXPECT_TRUE(autoPlay->isPlaying());
    s.playOnAwake = false;
    ParticleSystem* manual = Spawn(s);
    EXPECT_FALSE(manual->isPlaying());

    // Deactivating clears; activating plays again when playOnAwake.
    autoPlay->Emit(5);
    // Counting() emits nothing by itself, so the Emit(5) above is what gives the clearing
    // something to remove.
    autoPlay->gameObject()->SetActive(false);
    EXPECT_EQ(autoPlay->particleCount(), 0);
    EXPECT_FALSE(autoPlay->isPlaying());
    autoPlay->gameObject()->SetActive(true);
    EXPECT_TRUE(autoPlay->isPlaying());
}

TEST_F(ParticleTest, TheEngineFrameAdvancesPlayback) {
    ParticleSettings s = Counting();
    s.rateOverTime = 60.0f;
    ParticleSystem* system = Spawn(s);
    // Nothing calls Simulate here; the engine's frames must do it. Thirty particles at 60 a second
    // also means that a frame advances the clock by 1/60 s.
    engine.RunFrames(30);
    EXPECT_NEAR(system->particleCount(), 30, 1);
    engine.time().timeScale = 0.0f;  // paused game: particles hold still
    engine.RunFrames(30);
    EXPECT_NEAR(system->particleCount(), 30, 1);
}

TEST_F(ParticleTest, PresetsAreFoundByNameAndMakePlayingEffects) {
    for (const char* name : {"Confetti", "Sparkle", "Smoke", "Splash"}) {
        SCOPED_TRACE(name);
        const auto preset = engine::FindParticlePreset(name);
        ASSERT_TRUE(preset.has_value());
        ParticleSystem* effect = engine::CreateParticleEffect(scene(), *preset, {1, 2, 0});
        EXPECT_EQ(effect->gameObject()->name(), name);
        EXPECT_EQ(effect->transform().position(), (Vec3{1, 2, 0}));
        EXPECT_TRUE(effect->isPlaying());
        EXPECT_NE(effect->sprite(), nullptr);
        // Long enough for each preset to emit something, and short enough that an effect that does
        // not loop still has particles to count.
        engine.RunFrames(10);
        EXPECT_GT(effect->particleCount(), 0);
        EXPECT_LE(effect->particleCount(), effect->settings().maxParticles);
    }
    EXPECT_FALSE(engine::FindParticlePreset("Fireworks").has_value());
}

}  // namespace
}  // namespace rendertest
