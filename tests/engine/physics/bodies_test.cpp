// Rigid bodies: the two-way sync with transforms, body types, forces, moves.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/engine/physics/physics_test_util.h"

namespace engine::testing {
namespace {

using BodyTest = PhysicsTest;

// The body holds a world pose while the transform stores a local one, so writing back must undo
// the parent's offset and its 30 degree turn. The body's own pose is the reference for the result,
// and the parent must not move.
TEST_F(BodyTest, DynamicBodyWritesItsPoseBackUnderARotatedParent) {
    MakeGround();
    GameObject* parent = MakeObject("Parent", {2.0f, 1.0f}, std::nullopt);
    parent->transform().SetLocalRotation(30.0f);
    GameObject* crate = MakeBox("Crate", {3.0f, 4.0f}, {0.5f, 0.5f}, BodyType2D::Dynamic, false,
                                &parent->transform());
    auto* rb = crate->GetComponent<Rigidbody2D>();
    rb->SetAngularVelocity(90.0f);

    engine.RunFrames(30);

    Vec3 p = crate->transform().position();
    EXPECT_LT(p.y, 3.0f);  // it fell
    EXPECT_NEAR(p.x, rb->position().x, 1e-4f);
    EXPECT_NEAR(p.y, rb->position().y, 1e-4f);
    // Only the wrapped difference is compared, so two angles a whole turn apart count as equal.
    EXPECT_NEAR(WrapAngle(crate->transform().rotation() - rb->rotation()), 0.0f, 1e-3f);
    EXPECT_EQ(parent->transform().position(), Vec3(2.0f, 1.0f, 0.0f));
}

// The top piece is 0.5 high, so its surface is at 0.25 and the ball of radius 0.25 comes to rest
// with its centre at 0.5, after a drop of 0.1.
TEST_F(BodyTest, StaticColliderFollowsAMovedParent) {
    GameObject* platform = MakeObject("Platform", {0.0f, 0.0f}, std::nullopt);
    GameObject* top =
        MakeBox("Top", {0.0f, 0.0f}, {4.0f, 0.5f}, std::nullopt, false, &platform->transform());
    GameObject* ball = MakeBall("Ball", {0.0f, 0.6f}, 0.25f);
    auto* ballBody = ball->GetComponent<Rigidbody2D>();
    RunUntil([&] { return ballBody->IsSleeping(); });
    // Must stop the test on failure: if the ball never slept, finding it awake after the move
    // would prove nothing.
    ASSERT_TRUE(ballBody->IsSleeping());

    // A tween would move the parent; the shape goes along and wakes what lay on it.
    platform->transform().SetPosition({0.0f, -2.0f, 0.0f});
    engine.Frame();
    EXPECT_FALSE(ballBody->IsSleeping());
    // The shape must be found at the new place and no longer at the old one. The ball, still near
    // y = 0.5, does not reach down to the origin, so it cannot disturb the second query.
    EXPECT_EQ(physics().OverlapPoint({0.0f, -2.0f}), top->GetComponent<Collider2D>());
    EXPECT_EQ(physics().OverlapPoint({0.0f, 0.0f}), nullptr);
    engine.RunFrames(60);
    EXPECT_NEAR(ball->transform().position().y, -2.0f + 0.25f + 0.25f, 0.02f);
}

// Only the root's transform is written; the kinematic anchor gets its place through the parent.
// The root moves 0.05 a frame for 120 frames, so the anchor ends at x = 6 with its height of 5
// unchanged.
TEST_F(BodyTest, KinematicBodyTakesItsTransformAndCarriesAHangingBody) {
    GameObject* root = MakeObject("Root", {0.0f, 0.0f}, std::nullopt);
    GameObject* anchor =
        MakeObject("Anchor", {0.0f, 5.0f}, BodyType2D::Kinematic, &root->transform());
    GameObject* bob = MakeBall("Bob", {0.0f, 4.0f}, 0.2f);
    auto* joint = bob->AddComponent<DistanceJoint2D>();
    joint->SetConnectedBody(anchor->GetComponent<Rigidbody2D>());

    for (int i = 1; i <= 120; ++i) {
        root->transform().SetPosition({i * 0.05f, 0.0f, 0.0f});
        engine.Frame();
    }

    EXPECT_EQ(anchor->GetComponent<Rigidbody2D>()->position(), Vec2(6.0f, 5.0f));
    Vec2 bobAt = bob->transform().position().xy();
    // The bob started 1 below the anchor, and the joint must still hold that distance after the
    // ride.
    EXPECT_NEAR(Vec2::Distance(bobAt, {6.0f, 5.0f}), 1.0f, 0.02f);
    EXPECT_GT(bobAt.x, 4.5f);  // dragged along, trailing a little
}

// Takes one body through kinematic, dynamic, static and dynamic again, and checks after each
// switch that the new type governs the motion.
TEST_F(BodyTest, BodyTypeChangesAtRunTime) {
    GameObject* ice = MakeBox("Ice", {0.0f, 5.0f}, {0.5f, 0.5f}, BodyType2D::Kinematic);
    auto* rb = ice->GetComponent<Rigidbody2D>();
    engine.RunFrames(30);
    // Compared exactly: gravity must not move a kinematic body even slightly.
    EXPECT_EQ(ice->transform().position().y, 5.0f);

    rb->SetBodyType(BodyType2D::Dynamic);
    engine.RunFrames(30);
    float fallen = ice->transform().position().y;
    EXPECT_LT(fallen, 4.0f);

    rb->SetBodyType(BodyType2D::Static);
    // Checked before a frame runs, so the switch itself has to clear the falling speed.
    EXPECT_EQ(rb->velocity(), Vec2(0.0f, 0.0f));
    engine.RunFrames(30);
    EXPECT_EQ(ice->transform().position().y, fallen);

    // Put back and made to fall again, as a repeating trap does.
    ice->transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
    rb->SetBodyType(BodyType2D::Dynamic);
    engine.Frame();
    EXPECT_LT(ice->transform().position().y, 5.0f);
    // The lower bound catches a body that resumes from its old place: that was below 4, while one
    // frame of falling from 5 loses far less than 0.1.
    EXPECT_GT(ice->transform().position().y, 4.9f);
}

TEST_F(BodyTest, ForceLastsOneStepAndImpulseActsAtOnce) {
    // With gravity off, the push is the only thing that acts on the puck.
    physics().SetGravity({0.0f, 0.0f});
    struct Case {
        ForceMode2D mode;
        float expectedSpeed;  // m/s after the push, mass 2
    };
    // A force of 10 on mass 2 accelerates by 5, which over one step of 1/60 s gives about 0.083
    // m/s. The same number as an impulse changes the speed by 5 m/s at once.
    const Case cases[] = {{ForceMode2D::Force, 10.0f / 2.0f / 60.0f},
                          {ForceMode2D::Impulse, 10.0f / 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        GameObject* o = MakeBall("Puck", {0.0f, 0.0f}, 0.5f);
        auto* rb = o->GetComponent<Rigidbody2D>();
        rb->SetMass(2.0f);
        rb->AddForce({10.0f, 0.0f}, c.mode);
        engine.Frame();
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        // A force that lasted into the second step would double the speed to about 0.167.
        engine.Frame();
        EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f);
        // The next puck starts at the same spot and would otherwise overlap this one.
        scene().DestroyImmediate(o);
    }
}

// Density counts only while auto mass is on. At first the mass stays at 1 in spite of density 3;
// with auto mass it becomes area times density, 2 x 1 x 3 = 6.
TEST_F(BodyTest, MassIsSetOrTakenFromDensity) {
    GameObject* o = MakeBox("Crate", {0.0f, 0.0f}, {2.0f, 1.0f}, BodyType2D::Dynamic);
    auto* rb = o->GetComponent<Rigidbody2D>();
    o->GetComponent<Collider2D>()->SetDensity(3.0f);
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    rb->SetMass(0.5f);  // water halves it
    EXPECT_FLOAT_EQ(rb->mass(), 0.5f);
    rb->SetUseAutoMass(true);
    EXPECT_NEAR(rb->mass(), 6.0f, 1e-4f);

    engine::log::Capture capture;
    rb->SetMass(-1.0f);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "mass must be positive"));
}

// A small shape far from its body's origin: moving its inertia to the
// centre of mass cancels in float, which Box2D's own mass pass aborts on.
TEST_F(BodyTest, SmallShapesFarFromTheBodyOriginStillGetAMassAndTurn) {
    GameObject* o = MakeObject("Far", {0.0f, 0.0f}, BodyType2D::Dynamic);
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize({0.01f, 0.01f});
    // The squared distance from the origin is 2 x 9000 x 9000, or 1.62e8, where neighbouring
    // floats are 16 apart. The box's own inertia per unit of mass is about 1.7e-5, so it vanishes
    // in such a sum.
    box->SetOffset({9000.0f, 9000.0f});
    auto* circle = o->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.01f);
    circle->SetOffset({-9000.0f, 9000.0f});
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetAngularVelocity(10.0f);
    engine.RunFrames(10);
    EXPECT_GT(rb->mass(), 0.0f);
    // A bad inertia would show up as infinity or NaN in the angle, and from there in the pose
    // written to the transform.
    EXPECT_TRUE(std::isfinite(rb->rotation()));
    EXPECT_TRUE(std::isfinite(o->transform().position().y));
}

// Reaching the target within one step of 1/60 s takes a speed of 60 m/s in x, which exists only
// during that step.
TEST_F(BodyTest, MovePositionDrivesAKinematicBodyThroughTheStep) {
    GameObject* pusher = MakeBox("Pusher", {0.0f, 0.0f}, {0.5f, 0.5f}, BodyType2D::Kinematic);
    auto* rb = pusher->GetComponent<Rigidbody2D>();
    rb->MovePosition({1.0f, 0.5f});
    rb->MoveRotation(45.0f);
    engine.Frame();
    EXPECT_NEAR(rb->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(pusher->transform().rotation(), 45.0f, 1e-3f);
    EXPECT_EQ(rb->velocity(), Vec2(0.0f, 0.0f));  // the drive ends with the step
    // Had the driving speed survived, this frame would carry the body on to x = 2.
    engine.Frame();
    EXPECT_NEAR(rb->position().x, 1.0f, 1e-4f);
}

// The count stays level because one body replaces another: the new rigid body arrives as the
// collider's static one goes. The collider then has to fall with it.
TEST_F(BodyTest, ColliderAddedBeforeItsBodyJoinsIt) {
    GameObject* o = MakeObject("Crate", {0.0f, 3.0f}, std::nullopt);
    o->AddComponent<BoxCollider2D>();
    int before = physics().bodyCount();
    auto* rb = o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(physics().bodyCount(), before);  // the collider's own static body went
    EXPECT_THAT(rb->attachedColliders(), ::testing::ElementsAre(o->GetComponent<Collider2D>()));
    engine.RunFrames(10);
    EXPECT_LT(o->transform().position().y, 3.0f);
}

TEST_F(BodyTest, RemovingTheBodyLeavesStaticColliders) {
    GameObject* rig = MakeObject("Rig", {0.0f, 3.0f}, BodyType2D::Dynamic);
    GameObject* arm =
        MakeBox("Arm", {1.0f, 3.0f}, {0.5f, 0.5f}, std::nullopt, false, &rig->transform());
    auto* armCollider = arm->GetComponent<Collider2D>();
    EXPECT_EQ(armCollider->attachedRigidbody(), rig->GetComponent<Rigidbody2D>());
    engine.RunFrames(10);

    // Only the component goes; its object and the child arm stay. The arm's collider must let go
    // of the body and remain solid where it is.
    scene().DestroyImmediate(rig->GetComponent<Rigidbody2D>());
    EXPECT_EQ(armCollider->attachedRigidbody(), nullptr);
    Vec2 at = arm->transform().position().xy();
    engine.RunFrames(10);
    // Exact equality shows that nothing moves the arm any more, although it was falling along with
    // the rig before.
    EXPECT_EQ(arm->transform().position().xy(), at);
    EXPECT_TRUE(armCollider->OverlapPoint(at));
}

TEST_F(BodyTest, DeactivatedBodyStopsAndResumesWhereItsTransformIs) {
    GameObject* o = MakeBall("Ball", {0.0f, 5.0f}, 0.25f);
    engine.RunFrames(10);
    o->SetActive(false);
    float y = o->transform().position().y;
    engine.RunFrames(10);
    EXPECT_EQ(o->transform().position().y, y);

    o->transform().SetPosition({3.0f, 8.0f, 0.0f});
    o->SetActive(true);
    // Read before a frame runs: activation itself must take the pose from the transform, which was
    // moved while the body was out of the simulation.
    EXPECT_EQ(o->GetComponent<Rigidbody2D>()->position(), Vec2(3.0f, 8.0f));
    engine.Frame();
    EXPECT_LT(o->transform().position().y, 8.0f);
}

// MakeBall has already given the object a body. The second component must add none to the world
// and has to report an error, which the capture, opened beforehand, picks up.
TEST_F(BodyTest, SecondRigidbodyOnAnObjectIsRefused) {
    engine::log::Capture capture;
    GameObject* o = MakeBall("Ball", {0.0f, 0.0f}, 0.25f);
    int before = physics().bodyCount();
    o->AddComponent<Rigidbody2D>();
    EXPECT_EQ(physics().bodyCount(), before);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error, "more than one Rigidbody2D"));
}

// A plain TEST, because the physics fixture brings its own engine and this one must start with
// none.
TEST(PhysicsAccessTest, PhysicsIsTheCurrentEnginesWorldAndIsNeverMadeOnFirstUse) {
    log::Capture capture;
    EXPECT_EQ(Physics(), nullptr);  // no engine
    {
        Engine engine;
        EXPECT_EQ(Physics(), nullptr);  // an engine built without physics
        Physics2D& world = Physics2D::Of(engine);
        EXPECT_EQ(Physics(), &world);
    }
    // One error for each lookup that found nothing; the lookup after Physics2D::Of() succeeds and
    // must log none.
    EXPECT_EQ(capture.Count(log::Level::Error), 2u);
    EXPECT_TRUE(capture.ContainsFragment(log::Level::Error, "add the Physics2D"));
}

}  // namespace
}  // namespace engine::testing
