// The cannon's single shot and the objects that move by themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/sprite_renderer.h"
#include "game/events/game_events.h"
#include "game/hazards/cannon.h"
#include "game/hazards/moving_objects.h"
#include "tests/game/hazards/hazards_fixture.h"

namespace hazardstest {
namespace {

TEST(CannonShotForce, PushesHarderUpAndStillLobsDownwardShots) {
    struct Case {
        engine::Vec3 to;
        engine::Vec2 force;
    };
    const Case cases[] = {
        {{0, 5, 0}, {0, 30000}},                  // straight above: 1.5 x up
        {{0, -5, 0}, {0, 15000}},                 // straight below: still 0.75 x up
        {{4, 0, 0}, {20000, 0}},                  // level: no vertical part
        {{-3, 3, 0}, {-14142.136f, 21213.203f}},  // up-left
        {{0, 0, 0}, {0, 0}},                      // at the bullet: no push
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        // A target at the bullet has no direction to normalise; the result must still be a plain
        // zero, since NaN would fail both comparisons.
        const engine::Vec2 f = Cannon::ShotForce({0, 0, 0}, c.to);
        EXPECT_NEAR(f.x, c.force.x, 0.5f);
        EXPECT_NEAR(f.y, c.force.y, 0.5f);
    }
}

// Calls the trigger handler directly, so the test decides when an entry happens and with which
// collider. It then follows the shot through the "atk" animation: the entry only starts the
// animation, and the bullet leaves later, at an event inside it.
TEST_F(HazardsTest, CannonFiresOnceAtTheFirstEntryOfTheCharacter) {
    int shots = 0;
    // Disconnects when the test ends, which matters because the handler holds a reference to the
    // local counter.
    engine::ScopedConnection watch(
        game_events::cannonFired.Connect([&](const game_events::CannonFired& e) {
            ++shots;
            EXPECT_GT(e.forceY, 0.0f);  // the body hangs above the bullet
        }));
    // The bullet starts hidden and kinematic, so the checks after the shot can tell that firing
    // changed both.
    engine::GameObject* cannon = Place(R"({"name": "Cannon", "transform": {"position": [2, 0]},
      "components": [{"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
        {"type": "Cannon", "anim": {"ref": "Anim", "index": 0}, "bullet": {"ref": "Bullet", "index": 0}}],
      "children": [
        {"name": "Anim", "components": [{"type": "SkeletonAnimation", "skeletonData": "Levels/Skeletons/cannon",
          "animation": "idle"}]},
        {"name": "Bullet", "tag": "Trap", "transform": {"position": [1, 0.3]}, "components": [
          {"type": "Rigidbody2D", "bodyType": "Kinematic", "mass": 20},
          {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true},
          {"type": "SpriteRenderer", "enabled": false}]}]})",
                                       "Cannon");
    engine.Frame();
    auto* gun = cannon->GetComponent<Cannon>();
    engine::GameObject* bullet = cannon->transform().Find("Bullet")->gameObject();
    engine::GameObject* anim = cannon->transform().Find("Anim")->gameObject();
    auto* body = rig()->transform().Find("Body")->gameObject()->GetComponent<engine::Collider2D>();

    gun->OnTriggerEnter2D(*cannon->GetComponent<engine::Collider2D>());  // not the character
    EXPECT_FALSE(gun->isDetected());
    gun->OnTriggerEnter2D(*body);
    EXPECT_TRUE(gun->isDetected());
    EXPECT_EQ(Playing(anim), "atk");
    EXPECT_EQ(gun->target().z, 0.0f);
    // Keeps the track entry itself, not just its name: a restarted "atk" would have the same name
    // but be a different entry.
    const auto atk = anim->GetComponent<engine::SkeletonAnimation>()->state().GetCurrent(0);
    RunFor(0.2f);
    gun->OnTriggerEnter2D(*body);  // a later entry changes nothing
    EXPECT_EQ(anim->GetComponent<engine::SkeletonAnimation>()->state().GetCurrent(0), atk);
    EXPECT_FALSE(bullet->GetComponent<engine::SpriteRenderer>()->enabled());
    EXPECT_EQ(shots, 0);

    RunFor(atk->duration() + 3 * kFrame);  // past "bullet-out" and the end of "atk"
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(bullet->GetComponent<engine::SpriteRenderer>()->enabled());
    // A kinematic body does not respond to forces, so the shot needs a dynamic one.
    EXPECT_EQ(bullet->GetComponent<engine::Rigidbody2D>()->bodyType(), engine::BodyType2D::Dynamic);
    EXPECT_EQ(Playing(anim), "idle");
    // An entry after the shot must neither replay "atk" nor fire again, even with two more seconds
    // to do so.
    gun->OnTriggerEnter2D(*body);
    RunFor(2.0f);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(Playing(anim), "idle");
}

// Watches the box every frame over 12 seconds. It starts off the line between the ends, at (0, 0),
// and must first travel to A before it runs along the segment.
TEST_F(HazardsTest, BoxMoveReversesAtEachEndAndNeverPassesIt) {
    engine::GameObject* mover = Place(R"({"name": "Mover", "components": [
      {"type": "BoxMove", "box": {"ref": "Box"}, "pos_1": {"ref": "A"}, "pos_2": {"ref": "B"}, "speed": 1.3}],
      "children": [{"name": "Box", "transform": {"position": [0, 0]}},
                   {"name": "A", "transform": {"position": [-1, 0.5]}},
                   {"name": "B", "transform": {"position": [2, 0.5]}}]})",
                                      "Mover");
    engine::GameObject* box = mover->transform().Find("Box")->gameObject();
    auto* move = mover->GetComponent<BoxMove>();
    const engine::Vec2 a = mover->transform().Find("A")->position().xy();
    const engine::Vec2 b = mover->transform().Find("B")->position().xy();
    engine.Frame();
    int reversals = 0;
    engine::GameObject* aimed = move->target();
    EXPECT_EQ(aimed->name(), "A");
    for (int frame = 0; frame < 60 * 12; ++frame) {
        engine.Frame();
        const engine::Vec2 p = box->transform().position().xy();
        EXPECT_EQ(box->transform().position().z, 0.0f);
        // Reaching A takes sqrt(1 + 0.25) / 1.3 = 0.86 s, so after 60 frames the box is on the
        // segment.
        if (frame > 60) {  // on the segment once it has reached it: never beyond an end
            ASSERT_GE(p.x, a.x - 1e-4f) << frame;
            ASSERT_LE(p.x, b.x + 1e-4f) << frame;
        }
        // The old target is still in aimed here, so the distance is measured to the end just
        // reached, before aimed moves on to the next one.
        if (move->target() != aimed) {
            ++reversals;
            // It turned exactly at the end it had been aiming at.
            EXPECT_LE(engine::Vec2::Distance(p, aimed->transform().position().xy()),
                      BoxMove::kArrive);
            aimed = move->target();
        }
    }
    // 3 units at 1.3 u/s: about 2.3 s a leg, after about 0.9 s to reach A.
    EXPECT_GE(reversals, 4);
}

// A range of -2 at speed 1 makes each leg 2 seconds long, from 1 down to -1 and back. The scale on
// the moving axis flips sign at each end.
TEST_F(HazardsTest, ObjMovementSwingsOutAndBackTurningAtEachEndUntilDecided) {
    struct Case {
        const char* type;
        bool horizontal;
    };
    for (const Case& c : {Case{"Horizontal", true}, Case{"Vertical", false}}) {
        SCOPED_TRACE(c.type);
        engine::GameObject* obj =
            Place(std::string(R"({"name": "Swing", "transform": {"position": [1, 1]},
          "components": [{"type": "ObjMovement", "moveType": ")") +
                      c.type + R"(",
            "range": -2, "speed": 1, "changeDirection": true}]})",
                  "Swing");
        auto axis = [&] {
            return c.horizontal ? obj->transform().position().x : obj->transform().position().y;
        };
        auto scale = [&] {
            return c.horizontal ? obj->transform().localScale().x : obj->transform().localScale().y;
        };
        engine.Frame();  // starts: the tween runs from this frame's tween phase
        const double start = Now();
        struct Sample {
            double at;
            float position, scale;
        };
        // The samples at 1.95 and 2.05 share a position, one just before the turn and one just
        // after, so only the scale tells them apart.
        const Sample samples[] = {{1.0, 0.0f, 1},  {1.95, -0.95f, 1}, {2.05, -0.95f, -1},
                                  {3.0, 0.0f, -1}, {4.05, 0.95f, 1},  {5.0, 0.0f, 1}};
        for (const Sample& s : samples) {
            // Each wait is worked out from the common start, so frame rounding does not add up
            // from sample to sample.
            RunFor(static_cast<float>(start + s.at - Now()));
            SCOPED_TRACE(s.at);
            EXPECT_NEAR(axis(), s.position, 0.03f);
            EXPECT_EQ(scale(), s.scale);
        }
        level()->isWin = true;  // decided as GameController decides it
        engine.Frame();
        const float frozen = axis();
        RunFor(1.0f);
        EXPECT_EQ(axis(), frozen);
        // Both cases share one level, so the decision is taken back before the next object is
        // placed.
        level()->isWin = false;
        scene().DestroyImmediate(obj);
    }
}

}  // namespace
}  // namespace hazardstest
