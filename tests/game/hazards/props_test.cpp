// Physics and screen props: Balance's shortest turn, the coupled link, the
// ignore-collision group, the display adaptations, and the hazard skeletons'
// animation names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/resources/asset_cache.h"
#include "engine/ui/canvas.h"
#include "game/hazards/physics_props.h"
#include "game/hazards/screen_props.h"
#include "tests/game/hazards/hazards_fixture.h"

namespace hazardstest {
namespace {

// The result lies above -180 and up to 180: a half turn stays +180, while 181 becomes -179. Whole
// turns drop out, so -720 to 30 is a difference of 750, which leaves 30.
TEST(BalanceTurn, TakesTheShortestWayRound) {
    struct Case {
        float from, to, turn;
    };
    const Case cases[] = {{350, 10, 20},  {10, 350, -20}, {0, 180, 180},
                          {0, 181, -179}, {-720, 30, 30}, {90, 90, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Balance::ShortestTurn(c.from, c.to), c.turn) << c.from << " -> " << c.to;
}

// The share turned in one frame is force times the frame time, limited to 1 so that a strong force
// cannot overshoot the target. The body is kinematic, so gravity does not disturb the measurement.
TEST_F(HazardsTest, BalanceTurnsItsBodyByAShareOfTheShortestTurn) {
    struct Case {
        float force;
        float expected;  ///< After one frame from 350 toward 10.
    };
    // force x dt = 0.1: +2 degrees; 120 x dt = 2, clamped to 1: the whole +20.
    for (const Case& c : {Case{6.0f, 352.0f}, Case{120.0f, 370.0f}}) {
        SCOPED_TRACE(c.force);
        engine::GameObject* obj =
            Place(R"({"name": "Plank", "transform": {"position": [3, 0], "rotation": 350},
          "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
            {"type": "BoxCollider2D", "size": [1, 0.2]},
            {"type": "Balance", "targetRotation": 10, "force": )" +
                      std::to_string(c.force) + "}]}",
                  "Plank");
        auto* body = obj->GetComponent<engine::Rigidbody2D>();
        engine.Frame();  // Balance starts; its first Update asks for the turn
        // The turn asked for in one frame shows only after the next physics step, so the starting
        // angle can still be read here.
        const float before = body->rotation();
        // The body may report the same angle as 350 or as -10; adding 360 and taking the remainder
        // accepts both.
        ASSERT_NEAR(std::fmod(before + 360.0f, 360.0f), 350.0f, 1e-3f);
        engine.Frame();  // the physics step carries the turn out
        // Compares the change and not the angle, so it holds whichever way the angle is written.
        // The full turn gives 370 - 350 = 20.
        EXPECT_NEAR(body->rotation() - before, c.expected - 350.0f, 0.05f);
        scene().DestroyImmediate(obj);
    }
}

// Point 0 of the line is the link's own position and point 1 is the target's. Both are checked in
// world space, with the end moved between frames to show that the line is updated as it runs.
TEST_F(HazardsTest, CouplingLinkFollowsItsEndsAndVanishesAtTheDecision) {
    engine::GameObject* link = Place(R"({"name": "Link", "transform": {"position": [-2, 4]},
      "components": [{"type": "LineRenderer"}, {"type": "CouplingDynamic", "targetCoupling": {"ref": "End"}}],
      "children": [{"name": "End", "transform": {"position": [1, -3]}}]})",
                                     "Link");
    auto* line = link->GetComponent<engine::LineRenderer>();
    engine.Frame();
    engine.Frame();
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->positions()[0], link->transform().position());
    engine::GameObject* end = link->transform().Find("End")->gameObject();
    end->transform().SetPosition({2, 1, 0});
    engine.Frame();
    EXPECT_EQ(line->positions()[1], (engine::Vec3{2, 1, 0}));
    level()->isLose = true;  // decided as GameController decides it
    engine.Frame();
    EXPECT_EQ(line->positionCount(), 0);
    // Moving the end again shows that the link has stopped following for good and does not draw
    // its points anew.
    end->transform().SetPosition({0, 0, 0});
    RunFor(1.0f);
    EXPECT_EQ(line->positionCount(), 0);
}

/// Counts the solid contacts its object's body receives.
class ContactCounter : public engine::Component {
public:
    // Solid contacts arrive here, while overlaps with triggers use a separate callback, and a
    // contact that lasts counts once.
    void OnCollisionEnter2D(const engine::Collision2D&) override { ++contacts; }
    int contacts = 0;
};

// Two things are checked: the shelf's active colliders ignore one another from the start, while
// the falling body is ignored only after its first contact has been delivered. An ignore set too
// early would leave the counter at zero, and one never set would leave the ball lying on the
// shelf.
TEST_F(HazardsTest, IgnoreCollisionDeliversTheFirstTouchThenLetsTheCharacterThrough) {
    // A shelf with two loose pieces that overlap each other, clear of a body
    // tagged Player that falls onto the shelf's own collider.
    engine::GameObject* shelf = Place(R"({"name": "Shelf", "transform": {"position": [3, -2]},
      "components": [{"type": "BoxCollider2D", "size": [2, 0.3]}, {"type": "IgnoreCollision"}],
      "children": [
        {"name": "Left", "transform": {"position": [-0.8, 0.1]}, "components": [
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [0.8, 0.3]}]},
        {"name": "Right", "transform": {"position": [-0.7, 0.2]}, "components": [
          {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "size": [0.8, 0.3]}]},
        {"name": "Off", "active": false, "components": [{"type": "BoxCollider2D", "size": [1, 1]}]}]})",
                                      "Shelf");
    engine::GameObject* ball = Make("Ball");
    ball->SetTag("Player");
    ball->transform().SetPosition({3, 0, 0});
    ball->AddComponent<engine::Rigidbody2D>();
    ball->AddComponent<engine::CircleCollider2D>()->SetRadius(0.2f);
    auto* counter = ball->AddComponent<ContactCounter>();
    // IgnoreCollision starts in this frame, so its pairs can be checked only afterwards.
    engine.Frame();

    auto& physics = engine::Physics2D::Of(engine);
    auto collider = [&](const char* path) {
        return shelf->transform().Find(path)->gameObject()->GetComponent<engine::Collider2D>();
    };
    auto* own = shelf->GetComponent<engine::Collider2D>();
    EXPECT_TRUE(physics.GetIgnoreCollision(*own, *collider("Left")));
    EXPECT_TRUE(physics.GetIgnoreCollision(*own, *collider("Right")));
    EXPECT_TRUE(physics.GetIgnoreCollision(*collider("Left"), *collider("Right")));
    EXPECT_FALSE(physics.GetIgnoreCollision(*own, *collider("Off")));  // inactive: left out
    // The loose pieces have no gravity, so a later change from this position would come from a
    // push.
    const engine::Vec3 leftStart = collider("Left")->transform().position();

    // The shelf's top is at -2 + 0.15 = -1.85 and the ball's lowest point at -1.4, so it starts
    // clear. It spans x 2.8 to 3.2, while the loose pieces end at 2.7.
    ball->transform().SetPosition({3, -1.2f, 0});  // above the shelf's own collider only
    RunFor(1.5f);
    EXPECT_GE(counter->contacts, 1);  // the first touch reached the body
    EXPECT_TRUE(physics.GetIgnoreCollision(*own, *ball->GetComponent<engine::Collider2D>()));
    // A ball held up by the shelf would rest near -1.85 + 0.2 = -1.65, well above this limit.
    EXPECT_LT(ball->transform().position().y, -3.0f);  // and then it fell through
    // The overlapping loose pieces never pushed each other apart.
    EXPECT_NEAR(collider("Left")->transform().position().x, leftStart.x, 1e-3f);
}

// The expected values follow from the display's height-to-width ratio divided by the reference's.
// For 1080x2340 that is 1.21875: the camera grows to 5 x 1.21875 = 6.09375 and the ground sinks to
// -4.875, while the high ground would rise to 2.4375 and so stays. For 1536x2048 it is 0.75: the
// high ground drops to 1.5, while the low one would rise to -3 and so stays, and the camera does
// not shrink.
TEST_F(HazardsTest, GroundSinksAndCameraWidensOnlyOnTallerDisplays) {
    struct Case {
        int width, height;
        float groundY;      ///< A ground authored at y -4.
        float cameraSize;   ///< A camera authored at size 5, 9:16 reference.
        float highGroundY;  ///< A ground authored at y +2: it too only ever moves down.
    };
    const Case cases[] = {
        {1080, 1920, -4.0f, 5.0f, 2.0f},        // 9:16: nothing changes
        {1080, 2340, -4.875f, 6.09375f, 2.0f},  // 9:19.5
        {1536, 2048, -4.0f, 5.0f, 1.5f},        // 3:4, wider: only the high one moves, down
    };
    engine::GameObject* canvas = Make("RefCanvas");
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({1080, 1920});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The size has to be set before the objects wake, because they are checked right after
        // waking, with no frame run in between.
        engine::Screen::SetSize(c.width, c.height);
        // Made inactive so that position, camera size and canvas reference are in place before the
        // components wake and read them.
        engine::GameObject* ground = Make("Ground", nullptr, false);
        ground->transform().SetPosition({1.5f, -4.0f, 0.3f});
        ground->AddComponent<GroundDynamic>();
        engine::GameObject* high = Make("High", nullptr, false);
        high->transform().SetPosition({0, 2.0f, 0});
        high->AddComponent<GroundDynamic>();
        engine::GameObject* cam = Make("StageCamera", nullptr, false);
        cam->AddComponent<engine::Camera>()->SetOrthographicSize(5.0f);
        cam->AddComponent<ScaleScreen>()->UICanvas = engine::Ref<engine::CanvasScaler>(scaler);
        for (engine::GameObject* o : {ground, high, cam}) o->SetActive(true);  // they wake

        EXPECT_NEAR(ground->transform().position().y, c.groundY, 1e-4f);
        EXPECT_EQ(ground->transform().position().x, 1.5f);
        // The ground was placed at z 0.3, so this shows that adapting also puts it at depth 0,
        // while x is kept.
        EXPECT_EQ(ground->transform().position().z, 0.0f);
        EXPECT_NEAR(high->transform().position().y, c.highGroundY, 1e-4f);
        EXPECT_NEAR(cam->GetComponent<engine::Camera>()->orthographicSize(), c.cameraSize, 1e-4f);
        for (engine::GameObject* o : {ground, high, cam}) scene().DestroyImmediate(o);
    }
}

// Loads the real skeleton assets and looks up animations by name, so a renamed or dropped
// animation fails here with its path and name.
TEST_F(HazardsTest, SkeletonsCarryTheAnimationsAndEventsTheirComponentsPlay) {
    struct Case {
        const char* path;
        std::vector<const char*> animations;
    };
    const Case cases[] = {
        {"Levels/Skeletons/trap_fire", {"fire-on", "fire-off"}},
        {"Levels/Skeletons/trap_dragon", {"fire-on", "fire-off"}},
        {"Levels/Skeletons/trap_burner", {"fire-on", "fire-off"}},
        {"Levels/Skeletons/trap_fire75", {"fire-on", "fire-off"}},
        {"Levels/Skeletons/trap_electric", {"animation", "empty"}},
        {"Levels/Skeletons/trap_water", {"water-1"}},
        {"Levels/Skeletons/trap_ice", {"fall"}},
        {"Levels/Skeletons/trap_ice_holder", {"drip"}},
        {"Levels/Skeletons/trap_door", {"open", "close"}},
        {"Levels/Skeletons/cannon", {"atk", "idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto data = engine::AssetCache::Load<engine::SkeletonData>(c.path, error);
        // Stops the test if loading failed, since the lookups below go through this pointer. A
        // missing animation only records a failure, so the other names are still checked.
        ASSERT_TRUE(data) << error;
        for (const char* name : c.animations) EXPECT_TRUE(data->FindAnimation(name)) << name;
    }
    std::string error;
    auto cannon = engine::AssetCache::Load<engine::SkeletonData>("Levels/Skeletons/cannon", error);
    ASSERT_TRUE(cannon) << error;
    const engine::Animation* atk = cannon->FindAnimation("atk");
    ASSERT_TRUE(atk);
    // The count must hold before the first event is read. A single event in "atk" also fits the
    // cannon's single shot.
    ASSERT_EQ(atk->events.size(), 1u);
    EXPECT_EQ(atk->events[0].name, "bullet-out");
}

}  // namespace
}  // namespace hazardstest
