// Contact and trigger events: who gets them, when, and what they carry.
#include <gmock/gmock.h>

#include "tests/engine/physics/physics_test_util.h"

namespace engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContactTest = PhysicsTest;

// The zone spans y = 2.5 to 3.5, so the ball dropped from 6 has to enter and leave it before it
// reaches the ground. Lines() picks journal entries by prefix and ElementsAre also fixes their
// order and number, so a repeated event fails the test.
TEST_F(ContactTest, BallFallsThroughTriggerAndLandsOnSolid) {
    MakeGround();
    GameObject* zone = MakeBox("Zone", {0.0f, 3.0f}, {4.0f, 1.0f}, std::nullopt, true);
    GameObject* ball = MakeBall("Ball", {0.0f, 6.0f}, 0.25f);
    Listen(ball);
    Listen(zone);

    RunUntil([&] { return !Lines("Ball.CollisionEnter").empty(); });

    EXPECT_THAT(Lines("Ball."), ElementsAre("Ball.TriggerEnter:Zone", "Ball.TriggerExit:Zone",
                                            "Ball.CollisionEnter:Ground"));
    EXPECT_THAT(Lines("Zone."), ElementsAre("Zone.TriggerEnter:Ball", "Zone.TriggerExit:Ball"));
    // The trigger did not slow the ball: it rests on the ground, not on the zone.
    engine.RunFrames(60);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
}

struct LandingCase {
    const char* name;
    float startHeight;
    float startSpeed;  // downwards, m/s
    // GoogleTest finds this friend through the argument type and prints the case name in place of
    // raw bytes.
    friend void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }
};

class LandingTest : public PhysicsTest, public ::testing::WithParamInterface<LandingCase> {};

// The ball comes down 0.3 to the side of the box's centre, so a contact point taken from either
// the box's centre or the world origin would miss the expected (0.3, 0.5).
TEST_P(LandingTest, FirstContactPointIsWhereTheBallMeetsTheBox) {
    const LandingCase& c = GetParam();
    GameObject* box = MakeBox("Box", {0.0f, 0.0f}, {4.0f, 1.0f});  // top at y = 0.5
    GameObject* ball = MakeBall("Ball", {0.3f, c.startHeight}, 0.5f);
    ball->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, -c.startSpeed});
    ContactLog* ballLog = Listen(ball);
    ContactLog* boxLog = Listen(box);

    RunUntil([&] { return !ballLog->enters.empty(); });

    // An assertion rather than an expectation, because the next line indexes the first element.
    ASSERT_EQ(ballLog->enters.size(), 1u);
    const Collision2D& hit = ballLog->enters[0];
    ASSERT_GE(hit.contactCount, 1);
    EXPECT_NEAR(hit.GetContact(0).point.x, 0.3f, 0.01f);
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.5f, 0.02f);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the box toward the ball
    EXPECT_LT(hit.relativeVelocity.y, -1.0f);              // the ball was coming down
    EXPECT_EQ(hit.collider, box->GetComponent<Collider2D>());
    // The box was made without a Rigidbody2D, so the ball sees its collider but no body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.thisRigidbody, ball->GetComponent<Rigidbody2D>());

    ASSERT_EQ(boxLog->enters.size(), 1u);
    // Each side gets the contact from its own point of view: for the box both the normal and the
    // relative velocity point the other way.
    EXPECT_NEAR(boxLog->enters[0].GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_GT(boxLog->enters[0].relativeVelocity.y, 1.0f);
}

// At 200 m/s a step of 1/60 s covers about 3.33 m. The centre would go from y = 3 to about -0.33,
// past the box's middle, without ever being seen just touching its top.
INSTANTIATE_TEST_SUITE_P(
    Speeds, LandingTest,
    ::testing::Values(LandingCase{"Dropped", 3.0f, 0.0f},
                      // Fast enough to pass the box in one step: continuous collision.
                      LandingCase{"Shot", 3.0f, 200.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct KinematicCase {
    const char* name;
    bool moverIsTrigger;
    bool moveByVelocity;  // else by moving its transform every frame
    // Defaulted so that only the case with a static body has to name a type.
    BodyType2D moverType = BodyType2D::Kinematic;
    friend void PrintTo(const KinematicCase& c, std::ostream* os) { *os << c.name; }
};

class KinematicTriggerTest : public PhysicsTest,
                             public ::testing::WithParamInterface<KinematicCase> {};

// The zone spans x = 2.5 to 3.5 and the mover is 0.25 to each side of its centre, so they overlap
// while the mover is between 2.25 and 3.75. Both sides must hear exactly one Enter and one Exit on
// the way through.
TEST_P(KinematicTriggerTest, KinematicBodyEntersAndLeavesStaticCollider) {
    const KinematicCase& c = GetParam();
    // The static side is the trigger unless the mover is.
    GameObject* zone = MakeBox("Zone", {3.0f, 0.0f}, {1.0f, 1.0f}, std::nullopt, !c.moverIsTrigger);
    GameObject* mover = MakeBox("Mover", {0.0f, 0.0f}, {0.5f, 0.5f}, c.moverType, c.moverIsTrigger);
    Listen(zone);
    Listen(mover);
    auto* rb = mover->GetComponent<Rigidbody2D>();
    if (c.moveByVelocity) rb->SetVelocity({6.0f, 0.0f});

    // Both ways of moving cover the same path: 6 m/s is 0.1 a frame, the step that the transform
    // takes. After 120 frames the mover is near x = 12, well clear of the zone.
    for (int frame = 0; frame < 120; ++frame) {
        if (!c.moveByVelocity) mover->transform().SetPosition({frame * 0.1f, 0.0f, 0.0f});
        engine.Frame();
    }

    EXPECT_THAT(Lines("Mover."), ElementsAre("Mover.TriggerEnter:Zone", "Mover.TriggerExit:Zone"));
    EXPECT_THAT(Lines("Zone."), ElementsAre("Zone.TriggerEnter:Mover", "Zone.TriggerExit:Mover"));
}

INSTANTIATE_TEST_SUITE_P(
    Movers, KinematicTriggerTest,
    ::testing::Values(KinematicCase{"IntoTriggerByVelocity", false, true},
                      KinematicCase{"IntoTriggerByTransform", false, false},
                      KinematicCase{"TriggerIntoSolid", true, true},
                      // A static Rigidbody2D moved by code counts as a body too.
                      KinematicCase{"StaticBodyByTransform", false, false, BodyType2D::Static}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither collider is a trigger and neither body is dynamic, so the pair reports nothing. At 6 m/s
// for one second the mover ends near x = 6, beyond the wall, which proves that it did cross it.
TEST_F(ContactTest, KinematicPairsWithoutTriggerStaySilent) {
    MakeBox("Wall", {3.0f, 0.0f}, {1.0f, 1.0f});
    GameObject* mover = MakeBox("Mover", {0.0f, 0.0f}, {0.5f, 0.5f}, BodyType2D::Kinematic);
    Listen(mover);
    mover->GetComponent<Rigidbody2D>()->SetVelocity({6.0f, 0.0f});
    engine.RunFrames(60);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_GT(mover->transform().position().x, 5.0f);  // kinematic bodies pass through
}

// The chain is a V with its lowest point at the origin. One ball falls onto it from above while
// the other is shot up at 8 m/s from below, so both faces have to stop something.
TEST_F(ContactTest, EdgeChainIsSolidFromBothSides) {
    GameObject* chain = MakeObject("Chain", {0.0f, 0.0f}, std::nullopt);
    chain->AddComponent<EdgeCollider2D>()->SetPoints({{-2, 1}, {0, 0}, {2, 1}});
    GameObject* above = MakeBall("Above", {0.5f, 2.0f}, 0.2f);
    GameObject* below = MakeBall("Below", {-0.5f, -1.0f}, 0.2f);
    below->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 8.0f});
    Listen(above);
    Listen(below);
    engine.RunFrames(90);
    // Just one Enter is allowed, although the chain has two segments that meet where the ball
    // settles: the pair is made of colliders, not of single edges.
    EXPECT_THAT(Lines("Above.CollisionEnter"), ElementsAre("Above.CollisionEnter:Chain"));
    EXPECT_THAT(Lines("Below.CollisionEnter"), ElementsAre("Below.CollisionEnter:Chain"));
    EXPECT_GT(above->transform().position().y, 0.0f);  // settled in the V
    EXPECT_LT(below->transform().position().y, 0.5f);  // bounced off the underside and fell
}

TEST_F(ContactTest, EveryEnabledComponentOfBothObjectsHearsTheContact) {
    GameObject* ground = MakeGround();
    GameObject* ball = MakeBall("Ball", {0.0f, 1.0f}, 0.25f);
    Listen(ground, "G1");
    Listen(ground, "G2");
    Listen(ball, "B1");
    Listen(ball, "B2");
    // The disabled component stays on the ball, so its silence can only come from being disabled.
    Listen(ball, "Off")->SetEnabled(false);

    RunUntil([&] { return !journal.empty(); });
    // One more frame gives a late or repeated event the chance to appear before the exact lists
    // are compared.
    engine.Frame();

    EXPECT_THAT(Lines("G"), ElementsAre("G1.CollisionEnter:Ball", "G2.CollisionEnter:Ball"));
    EXPECT_THAT(Lines("B"), ElementsAre("B1.CollisionEnter:Ground", "B2.CollisionEnter:Ground"));
    EXPECT_THAT(Lines("Off"), IsEmpty());
}

// The body's object has no collider of its own and hears the contact only through its child. The
// order is part of the check: the object that holds the collider comes first, then the one that
// holds the body.
TEST_F(ContactTest, ChildColliderEventsAlsoReachTheBodyObject) {
    MakeGround();
    GameObject* body = MakeObject("Body", {0.0f, 1.0f}, BodyType2D::Dynamic);
    GameObject* foot = Make("Foot", &body->transform());
    foot->transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
    foot->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.2f});
    Listen(body);
    Listen(foot);

    RunUntil([&] { return !journal.empty(); });

    EXPECT_THAT(journal, ElementsAre("Foot.CollisionEnter:Ground", "Body.CollisionEnter:Ground"));
}

// Ignoring a pair that already touches has to end the contact: both sides get one Exit, and the
// ball, held up until then, falls on below the box.
TEST_F(ContactTest, IgnoreCollisionDuringTheContactLetsTheBallThrough) {
    GameObject* box = MakeBox("Box", {0.0f, 0.0f}, {4.0f, 1.0f});
    GameObject* ball = MakeBall("Ball", {0.0f, 2.0f}, 0.25f);
    Listen(ball);
    ContactLog* boxLog = Listen(box);
    // The box makes the pair pass through from its own handler, mid-contact.
    boxLog->onCollisionEnter = [&](const Collision2D& c) {
        physics().IgnoreCollision(*box->GetComponent<Collider2D>(), *c.collider);
    };

    engine.RunFrames(120);

    EXPECT_THAT(Lines("Ball."), ElementsAre("Ball.CollisionEnter:Box", "Ball.CollisionExit:Box"));
    EXPECT_THAT(Lines("Box."), ElementsAre("Box.CollisionEnter:Ball", "Box.CollisionExit:Ball"));
    EXPECT_LT(ball->transform().position().y, -1.0f);
    // Asked with the colliders in the opposite order from the call in the handler, since ignoring
    // applies to the pair and not to one direction.
    EXPECT_TRUE(physics().GetIgnoreCollision(*ball->GetComponent<Collider2D>(),
                                             *box->GetComponent<Collider2D>()));
}

TEST_F(ContactTest, IgnoredLayersPassThroughEachOther) {
    Layers::SetName(8, "Ghost");
    GameObject* ground = MakeGround();
    GameObject* ball = MakeBall("Ball", {0.0f, 1.0f}, 0.25f);
    // Set after the ball and its collider exist, so the new layer must reach a shape that was
    // already made.
    ball->SetLayer(8);
    Listen(ball);
    physics().IgnoreLayerCollision(8, ground->layer());

    engine.RunFrames(60);

    EXPECT_THAT(journal, IsEmpty());
    EXPECT_LT(ball->transform().position().y, -1.0f);
    // Shows that the physics call writes to the same matrix that CollisionMatrix reads, and that
    // the order of the two layers does not matter.
    EXPECT_FALSE(CollisionMatrix::LayersCollide(0, 8));
}

// Both balls start at the same height, so their Enter events wait in one batch when the ground's
// first handler destroys both.
TEST_F(ContactTest, ObjectsDestroyedByAnEarlierEventGetNoEvents) {
    GameObject* ground = MakeGround();
    GameObject* a = MakeBall("A", {-1.0f, 1.0f}, 0.25f);
    GameObject* b = MakeBall("B", {1.0f, 1.0f}, 0.25f);  // lands in the same step as A
    Listen(a);
    Listen(b);
    ContactLog* groundLog = Listen(ground);
    groundLog->onCollisionEnter = [&](const Collision2D&) {
        scene().DestroyImmediate(a);
        scene().DestroyImmediate(b);
    };

    engine.RunFrames(60);

    std::vector<std::string> groundLines = Lines("Ground.");
    ASSERT_EQ(groundLines.size(), 2u);
    // Whichever ball came first is told goodbye; the other one was never announced.
    std::string first = groundLines[0].substr(groundLines[0].find(':') + 1);
    EXPECT_EQ(groundLines[0], "Ground.CollisionEnter:" + first);
    EXPECT_EQ(groundLines[1], "Ground.CollisionExit:" + first);
    std::string second = first == "A" ? "B" : "A";
    EXPECT_THAT(Lines(second + "."), IsEmpty());
    // The destroyed ball gets no Exit of its own. Whether it heard its Enter is left open, as that
    // depends on which side of the pair is told first.
    EXPECT_THAT(Lines(first + ".CollisionExit"), IsEmpty());
}

// Five balls land together, so events for the others are still waiting when the first handler
// empties the scene. They stand 1 apart with radius 0.25 and cannot touch each other.
TEST_F(ContactTest, UnloadingTheSceneFromAHandlerStopsTheBatch) {
    MakeGround();
    std::vector<ContactLog*> logs;
    for (int i = 0; i < 5; ++i)
        logs.push_back(Listen(MakeBall("Ball" + std::to_string(i), {i * 1.0f, 1.0f}, 0.25f)));
    bool unloaded = false;
    for (ContactLog* log : logs)
        log->onCollisionEnter = [&](const Collision2D&) {
            // A failed assertion inside the lambda returns from the handler only; the test goes on
            // and is still marked as failed.
            ASSERT_FALSE(unloaded) << "an event arrived after the unload";
            unloaded = true;
            scene().DestroyAll();
        };
    engine.RunFrames(60);
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_EQ(physics().bodyCount(), 1);  // the world anchor alone
}

// The ways in which one side of a touching pair can drop out. Each must end the contact for the
// side that remains.
enum class Leave { Deactivate, DestroyImmediate, DestroyAtFrameEnd, DisableCollider, Unsimulate };

struct LeaveCase {
    const char* name;
    Leave how;
    bool ballHearsExit;  // the ball's own (still enabled) components get the Exit too
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class LeaveWhileTouchingTest : public PhysicsTest,
                               public ::testing::WithParamInterface<LeaveCase> {};

// The ball starts 0.05 above the ground, so contact comes quickly. The two Enter lines are checked
// and cleared first, which leaves only what the chosen way of leaving causes.
TEST_P(LeaveWhileTouchingTest, SurvivorGetsTheExit) {
    const LeaveCase& c = GetParam();
    GameObject* ground = MakeGround();
    GameObject* ball = MakeBall("Ball", {0.0f, 0.3f}, 0.25f);
    Listen(ground);
    Listen(ball);
    RunUntil([&] { return !journal.empty(); });
    ASSERT_EQ(journal.size(), 2u);
    journal.clear();

    switch (c.how) {
        case Leave::Deactivate:
            ball->SetActive(false);
            break;
        case Leave::DestroyImmediate:
            scene().DestroyImmediate(ball);
            break;
        case Leave::DestroyAtFrameEnd:
            scene().Destroy(ball);
            break;
        case Leave::DisableCollider:
            ball->GetComponent<Collider2D>()->SetEnabled(false);
            break;
        case Leave::Unsimulate:
            ball->GetComponent<Rigidbody2D>()->SetSimulated(false);
            break;
    }
    // Three frames leave room for the way that acts only at the end of the frame, and for the Exit
    // that follows from it.
    engine.RunFrames(3);

    EXPECT_THAT(Lines("Ground."), ElementsAre("Ground.CollisionExit:Ball"));
    if (c.ballHearsExit)
        EXPECT_THAT(Lines("Ball."), ElementsAre("Ball.CollisionExit:Ground"));
    else
        EXPECT_THAT(Lines("Ball."), IsEmpty());
}

// The last two cases switch off only the collider or the simulation, so the ball's listener is
// still enabled and hears the Exit. In the first three its object is inactive or destroyed by
// then.
INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveWhileTouchingTest,
    ::testing::Values(LeaveCase{"Deactivate", Leave::Deactivate, false},
                      LeaveCase{"DestroyImmediate", Leave::DestroyImmediate, false},
                      LeaveCase{"DestroyAtFrameEnd", Leave::DestroyAtFrameEnd, false},
                      LeaveCase{"DisableCollider", Leave::DisableCollider, true},
                      LeaveCase{"Unsimulate", Leave::Unsimulate, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Going inactive ends the contact and coming back starts a new one, hence two Enter lines. No Exit
// stands between them, because the ball was inactive when the contact ended and the ground has no
// listener here.
TEST_F(ContactTest, ReactivatedObjectTouchesAgain) {
    MakeGround();
    GameObject* ball = MakeBall("Ball", {0.0f, 0.3f}, 0.25f);
    Listen(ball);
    RunUntil([&] { return !journal.empty(); });
    ball->SetActive(false);
    ball->SetActive(true);
    engine.RunFrames(5);
    EXPECT_THAT(journal, ElementsAre("Ball.CollisionEnter:Ground", "Ball.CollisionEnter:Ground"));
}

TEST_F(ContactTest, ResizingATouchingShapeKeepsThePair) {
    MakeGround();
    GameObject* zone = MakeBox("Zone", {0.0f, 0.5f}, {2.0f, 1.0f}, std::nullopt, true);
    GameObject* ball = MakeBall("Ball", {0.0f, 0.3f}, 0.25f);
    Listen(ball);
    engine.RunFrames(10);
    // Asks for trigger lines only, since the ball also logs its collision with the ground.
    ASSERT_THAT(Lines("Ball.Trigger"), ElementsAre("Ball.TriggerEnter:Zone"));

    // Neither the new size nor the change of body type moves the two apart, so the overlap must
    // carry on without an extra Exit and Enter.
    zone->GetComponent<BoxCollider2D>()->SetSize({3.0f, 1.0f});
    ball->GetComponent<Rigidbody2D>()->SetBodyType(BodyType2D::Kinematic);
    engine.RunFrames(10);
    EXPECT_THAT(Lines("Ball.Trigger"), ElementsAre("Ball.TriggerEnter:Zone"));
    EXPECT_TRUE(ball->GetComponent<Collider2D>()->IsTouching(*zone->GetComponent<Collider2D>()));

    // Shrunk away from the ball, the pair ends after the shapes are re-made.
    zone->GetComponent<BoxCollider2D>()->SetSize({0.1f, 0.1f});
    // The offset is what parts them. Shrunk in place, the zone would still span y = 0.45 to 0.55
    // and reach the top of the ball at about 0.5; at x = 5 it is well away.
    zone->GetComponent<BoxCollider2D>()->SetOffset({5.0f, 0.0f});
    engine.RunFrames(5);
    EXPECT_THAT(Lines("Ball.Trigger"),
                ElementsAre("Ball.TriggerEnter:Zone", "Ball.TriggerExit:Zone"));
}

}  // namespace
}  // namespace engine::testing
