// Hazard behaviour a player sees and hears, with the figures the design
// gives: each timed trap's period and sound, the falling ice put back before
// each fall, the moving box's rest, the cannon's push and its idle, the
// contact jet's clean start, and the lose type each shipped level's traps give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/skeleton_component.h"
#include "engine/audio/audio.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/resources/resource_paths.h"
#include "engine/tween/tween_animation.h"
#include "game/events/game_events.h"
#include "game/hazards/attempt_traps.h"
#include "game/hazards/cannon.h"
#include "game/hazards/timed_traps.h"
#include "game/level_play/character_collision.h"
#include "tests/game/hazards/hazards_fixture.h"
#include "tests/support/test_support.h"

namespace hazardstest {
namespace {

constexpr const char* kClip = "Audio/Effects/test_trap";

// A short silent WAV at `kClip` in a resource root of the test's own.
class HazardSoundTest : public HazardsTest {
protected:
    void SetUp() override {
        HazardsTest::SetUp();
        root_ = engine::testing::ScratchPath("hazard_sounds");
        std::filesystem::create_directories(root_ / "Audio" / "Effects");
        WriteSilentWav(root_ / "Audio" / "Effects" / "test_trap.wav");
        engine::ResourcePaths::PrependRoot(root_);
    }
    void TearDown() override {
        HazardsTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    static void WriteSilentWav(const std::filesystem::path& file) {
        const uint32_t rate = 8000, samples = 800;  // 0.1 s, 16-bit mono
        std::ofstream out(file, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + samples * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(samples * 2);
        out.write(std::string(samples * 2, '\0').data(), samples * 2);
    }
    int Sounded() {
        int n = 0;
        for (const std::string& clip : engine::Audio::Of(engine).RecordedClips())
            if (clip.find("test_trap") != std::string::npos) ++n;
        return n;
    }

    std::filesystem::path root_;
};

std::string TrapJson(const std::string& type, const std::string& skeleton,
                     const std::string& extra = "", bool animOnChild = true) {
    return R"({"name": "T", "components": [{"type": ")" + type +
           R"(", "anim": {"ref": "Anim", "index": 0}, "audioClip": ")" + kClip + "\"" + extra +
           R"(}], "children": [{"name": "Anim", "active": )" + (animOnChild ? "true" : "false") +
           R"(, "components": [{"type": "SkeletonAnimation", "skeletonData": "Levels/Skeletons/)" +
           skeleton + R"("}]}, {"name": "Lethal", "active": false, "tag": "Trap"}]})";
}

// Each timed trap starts its cycle at once and again every period; each
// start plays its sound. The periods are the design's: 7.2 s for the fire
// and the dragon, 7 s (3 on, 4 off) for the burner, 6 s (3 + 3) for the
// arc, 7.3 s for the water burst.
TEST_F(HazardSoundTest, EachTimedTrapRestartsAtItsPeriodWithItsSound) {
    struct Case {
        const char* type;
        const char* skeleton;
        const char* animation;  // the one a cycle starts with
        double period;
        const char* extra;
    };
    const Case cases[] = {
        {"TrapFire", "trap_fire", "fire-on", 7.2, ""},
        {"TrapDragon", "trap_dragon", "fire-on", 7.2, ""},
        {"TrapFire119", "trap_burner", "fire-on", 7.0, R"(, "boxFire": {"ref": "Lethal"})"},
        {"TrapElectric", "trap_electric", "animation", 6.0,
         R"(, "boxElectric": {"ref": "Lethal"})"},
        {"TrapWater88", "trap_water", "water-1", 7.3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        engine::Audio::Of(engine).ClearRecorded();
        engine::GameObject* trap = Place(TrapJson(c.type, c.skeleton, c.extra), "T");
        engine::GameObject* anim = trap->transform().Find("Anim")->gameObject();
        engine.Frame();
        const double start = Now();
        std::vector<double> starts;
        const engine::TrackEntry* last = nullptr;
        while (Now() - start < 3 * c.period + 0.5) {
            auto* skeleton = anim->GetComponent<engine::SkeletonAnimation>();
            auto entry = skeleton->state().GetCurrent(0);
            if (entry && entry.get() != last && entry->animationName() == c.animation)
                starts.push_back(Now() - start);
            last = entry.get();
            engine.Frame();
        }
        ASSERT_EQ(starts.size(), 4u);
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(starts[i], static_cast<double>(i) * c.period, 1.5 * kFrame) << i;
        EXPECT_EQ(Sounded(), 4);
        scene().DestroyImmediate(trap);
    }
}

TEST_F(HazardSoundTest, TheContactJetSoundsAndStartsFromACleanTrack) {
    engine::GameObject* trap = Place(R"({"name": "Burst", "components": [
      {"type": "BoxCollider2D", "size": [1, 3], "isTrigger": true},
      {"type": "TrapFire75", "anim": {"ref": "Anim", "index": 0}, "audioClip": ")" +
                                         std::string(kClip) + R"("}],
     "children": [{"name": "Anim", "components": [{"type": "SkeletonAnimation",
       "skeletonData": "Levels/Skeletons/trap_fire75"}]}]})",
                                     "Burst");
    engine.Frame();
    engine::Audio::Of(engine).ClearRecorded();
    auto* fire = trap->GetComponent<TrapFire75>();
    auto& state = trap->transform()
                      .Find("Anim")
                      ->gameObject()
                      ->GetComponent<engine::SkeletonAnimation>()
                      ->state();
    // With a blend between any two animations, replacing the playing one
    // would fade the jet in from it; clearing the track first starts it clean.
    state.SetDefaultMix(0.4f);
    engine::Collider2D* body =
        rig()->transform().Find("Body")->gameObject()->GetComponent<engine::Collider2D>();
    fire->OnTriggerEnter2D(*body);
    EXPECT_EQ(Sounded(), 1);
    auto first = state.GetCurrent(0);
    ASSERT_TRUE(first);
    RunFor(first->duration() + 2 * kFrame);  // "fire-off" plays now
    ASSERT_EQ(Playing(trap->transform().Find("Anim")->gameObject()), "fire-off");
    fire->OnTriggerEnter2D(*body);
    auto again = state.GetCurrent(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->animationName(), "fire-on");
    EXPECT_EQ(again->mixDuration(), 0.0f) << "the jet faded in from the animation before it";
    EXPECT_EQ(Sounded(), 2);
}

// The ice is put back at its local origin, unturned, before every fall:
// without it, a second icicle that fell away would reappear where it landed.
TEST_F(HazardsTest, TheIceIsPutBackUnturnedAtItsPlaceBeforeEachFall) {
    engine::GameObject* trap = Place(R"({"name": "IceTrap", "transform": {"position": [3, 6]},
      "components": [{"type": "TrapIce135", "ice": {"ref": "Ice"}}],
      "children": [{"name": "Ice", "active": false, "tag": "Trap",
        "transform": {"position": [0.7, -0.4], "rotation": 30}, "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic"},
        {"type": "BoxCollider2D", "size": [0.4, 0.8]}]}]})",
                                     "IceTrap");
    engine::GameObject* ice = trap->transform().Find("Ice")->gameObject();
    engine.Frame();
    const double start = Now();
    for (int fall = 0; fall < 2; ++fall) {
        SCOPED_TRACE(fall);
        // Hidden until 2 s into each 4 s cycle, then shown where it belongs.
        while (!ice->activeSelf() && Now() - start < 4.0 * fall + 3.0) engine.Frame();
        ASSERT_TRUE(ice->activeSelf());
        EXPECT_NEAR(Now() - start, 4.0 * fall + 2.0, 1.5 * kFrame);
        const engine::Vec3 at = ice->transform().localPosition();
        EXPECT_NEAR(at.x, 0.0f, 1e-3f);
        EXPECT_NEAR(at.y, 0.0f, 0.05f);  // at most a frame of falling
        EXPECT_NEAR(ice->transform().localEulerAngles().z, 0.0f, 1e-3f);
        RunFor(1.9f);
        EXPECT_LT(ice->transform().localPosition().y, -1.0f) << "it fell";
        RunFor(0.2f);
    }
}

TEST_F(HazardsTest, BoxMove46MovesThreeSecondsAndRestsThree) {
    engine::GameObject* mover = Place(R"({"name": "Box46", "components": [
      {"type": "TweenAnimation", "animationType": "LocalMove", "endValue": [20, 0],
       "isRelative": true, "duration": 20, "ease": "Linear", "autoPlay": false},
      {"type": "BoxMove46", "box": {"ref": "", "index": 0}}]})",
                                      "Box46");
    engine.Frame();
    const double start = Now();
    auto x = [&] { return mover->transform().localPosition().x; };
    struct Sample {
        double at;
        bool moving;
    };
    // Moving in [0, 3), resting in [3, 6), moving in [6, 9), resting in [9, 12).
    const Sample samples[] = {{0.5, true}, {2.5, true}, {3.5, false}, {5.5, false},
                              {6.5, true}, {8.5, true}, {9.5, false}, {11.5, false}};
    for (const Sample& s : samples) {
        RunFor(static_cast<float>(start + s.at - Now()));
        SCOPED_TRACE(s.at);
        const float before = x();
        RunFor(0.25f);
        if (s.moving) {
            EXPECT_NEAR(x() - before, 0.25f, 0.05f);  // 1 unit a second
        } else {
            EXPECT_EQ(x(), before);
        }
    }
}

// Shot() adds the push once as a force: it acts for one physics step, so
// the bullet leaves at force / mass * step, aimed at the body. An impulse
// would send it sixty times as fast.
TEST_F(HazardsTest, TheCannonPushesItsBulletTowardTheBodyAsAForceThenIdlesInALoop) {
    engine::GameObject* cannon = Place(R"({"name": "Cannon", "transform": {"position": [2, -2]},
      "components": [{"type": "BoxCollider2D", "size": [8, 8], "isTrigger": true},
        {"type": "Cannon", "anim": {"ref": "Anim", "index": 0}, "bullet": {"ref": "Bullet", "index": 0}}],
      "children": [
        {"name": "Anim", "components": [{"type": "SkeletonAnimation", "skeletonData": "Levels/Skeletons/cannon",
          "animation": "idle"}]},
        {"name": "Bullet", "tag": "Trap", "transform": {"position": [1, 0]}, "components": [
          {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 20, "gravityScale": 0},
          {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true},
          {"type": "SpriteRenderer", "enabled": false}]}]})",
                                       "Cannon");
    engine.Frame();
    auto* gun = cannon->GetComponent<Cannon>();
    engine::Rigidbody2D* bullet = gun->bulletBody();
    ASSERT_NE(bullet, nullptr);
    auto* body = rig()->transform().Find("Body")->gameObject()->GetComponent<engine::Collider2D>();
    bool fired = false;
    engine::ScopedConnection watch(
        game_events::cannonFired.Connect([&](const game_events::CannonFired&) { fired = true; }));
    gun->OnTriggerEnter2D(*body);
    const engine::Vec2 target = gun->target().xy();
    while (!fired && Now() < 10.0) engine.Frame();
    ASSERT_TRUE(fired);
    // The push as designed, from where the bullet was when it fired.
    const engine::Vec2 from = bullet->transform().position().xy();
    const engine::Vec2 d = target - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const engine::Vec2 n{d.x / length, d.y / length};
    const engine::Vec2 force{n.x * 20000.0f, n.y * (n.y >= 0 ? 1.5f : -0.75f) * 20000.0f};
    engine.Frame();
    engine.Frame();
    const engine::Vec2 v = bullet->velocity();
    const float step = engine.time().fixedDeltaTime;
    const engine::Vec2 expected{force.x / 20.0f * step, force.y / 20.0f * step};
    EXPECT_NEAR(v.x, expected.x, 0.1f * std::fabs(expected.x) + 0.05f);
    EXPECT_NEAR(v.y, expected.y, 0.1f * std::fabs(expected.y) + 0.05f);
    // Aimed at the body: the bullet heads to its side of the cannon.
    EXPECT_GT(v.x * d.x, 0.0f);

    const auto& state = cannon->transform()
                            .Find("Anim")
                            ->gameObject()
                            ->GetComponent<engine::SkeletonAnimation>()
                            ->state();
    RunFor(3.0f);
    auto idle = state.GetCurrent(0);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->animationName(), "idle");
    EXPECT_TRUE(idle->loop());
}

TEST_F(HazardsTest, ObjMovementWithoutChangeDirectionNeverFlips) {
    engine::GameObject* obj = Place(R"({"name": "Swing", "transform": {"position": [1, 1]},
      "components": [{"type": "ObjMovement", "moveType": "Horizontal",
        "range": -2, "speed": 1, "changeDirection": false}]})",
                                    "Swing");
    engine.Frame();
    const double start = Now();
    // Out 2 units left in 2 s, back in 2 s: the ends are at 2 s and 4 s.
    for (double at : {1.0, 2.05, 3.0, 4.05, 5.0, 6.05}) {
        RunFor(static_cast<float>(start + at - Now()));
        SCOPED_TRACE(at);
        EXPECT_EQ(obj->transform().localScale().x, 1.0f);
        EXPECT_EQ(obj->transform().localScale().y, 1.0f);
    }
    EXPECT_NEAR(obj->transform().position().x, -0.95f, 0.05f);  // just past the far end again
}

// What each shipped level's traps do to the character, whatever the
// designers change: every arc an electric trap switches electrocutes,
// every cannon ball and every mine blows up.
TEST_F(HazardsTest, EveryShippedTrapGivesTheLoseTypeOfItsKind) {
    // The shipped levels, not this fixture's stand-ins of the same numbers.
    const char* shipped = std::getenv("INKWAY_RESOURCES");
    ASSERT_NE(shipped, nullptr) << "INKWAY_RESOURCES names the shipped resources";
    const std::filesystem::path levels = std::filesystem::path(shipped) / "Levels";
    int checked = 0;
    for (int n = 1; std::filesystem::exists(levels / ("Level_" + std::to_string(n) + ".json"));
         ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        std::ifstream in(levels / ("Level_" + std::to_string(n) + ".json"));
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        engine::GameObject* level = engine::Resources::InstantiateFromJson(
            text, "Levels/Level_" + std::to_string(n), nullptr);
        ASSERT_NE(level, nullptr);
        auto expect = [&](engine::GameObject* part, LoseType type, const char* kind) {
            std::vector<Trap*> found;
            if (part) found = part->GetComponentsInChildren<Trap>(true);
            EXPECT_FALSE(found.empty())
                << kind << " " << (part ? part->name() : "(none)") << " has no Trap";
            for (Trap* trap : found) {
                EXPECT_EQ(trap->trapType, type) << kind << " " << trap->gameObject()->name();
                ++checked;
            }
        };
        for (auto* arc : level->GetComponentsInChildren<TrapElectric>(true))
            expect(arc->lethalPart(), LoseType::Electrocution, "electric arc");
        for (auto* gun : level->GetComponentsInChildren<Cannon>(true))
            expect(gun->bulletBody() ? gun->bulletBody()->gameObject() : nullptr, LoseType::Boom,
                   "cannon ball");
        for (Trap* trap : level->GetComponentsInChildren<Trap>(true))
            if (trap->gameObject()->name().rfind("Mine", 0) == 0)
                expect(trap->gameObject(), LoseType::Boom, "mine");
        scene().DestroyImmediate(level);
    }
    EXPECT_GT(checked, 0) << "no shipped level has an arc, a cannon or a mine";
}

}  // namespace
}  // namespace hazardstest
