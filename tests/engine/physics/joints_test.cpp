// Joints: hanging bodies from anchors, and what removes a joint.
#include <gmock/gmock.h>

#include "tests/engine/physics/physics_test_util.h"

namespace engine::testing {
namespace {

// Sets up small joint scenes, runs engine frames over them, and checks where the bodies end up and
// how many joints the physics world holds. A shared pendulum gives the swing, hinge-limit and
// enabling tests the same starting pose, while the removal test runs once per way of destroying an
// end. Motion needs frames between setup and check, but some joint counts are read right after a
// change, to show that it took effect at once.
class JointTest : public PhysicsTest {
protected:
    // A 1 m pendulum: a ball hung from the world point (0, 5), released sideways.
    GameObject* MakePendulum(Joint2D*& joint, bool hinge) {
        // The bob starts level with the pivot and 1 away from it, so gravity alone starts the
        // swing and the lowest point is 5 - 1 = 4.
        GameObject* bob = MakeBall("Bob", {1.0f, 5.0f}, 0.1f);
        if (hinge) {
            joint = bob->AddComponent<HingeJoint2D>();
            joint->SetAnchor({-1.0f, 0.0f});  // in the bob's space; the world side follows
        } else {
            joint = bob->AddComponent<DistanceJoint2D>();
            joint->SetConnectedAnchor({0.0f, 5.0f});  // a world point without a connected body
        }
        return bob;
    }
};

TEST_F(JointTest, BodyHungFromAWorldPointSwingsAtItsDistance) {
    for (bool hinge : {true, false}) {
        SCOPED_TRACE(hinge ? "hinge" : "distance");
        Joint2D* joint = nullptr;
        GameObject* bob = MakePendulum(joint, hinge);
        ASSERT_TRUE(joint->isConnected());
        EXPECT_EQ(joint->worldConnectedAnchor(), Vec2(0.0f, 5.0f));
        float lowest = 5.0f;
        for (int i = 0; i < 120; ++i) {
            engine.Frame();
            Vec2 p = bob->transform().position().xy();
            lowest = std::min(lowest, p.y);
            // Checked after each frame, so a joint that stretches in mid-swing fails even if it
            // recovers by the end.
            ASSERT_NEAR(Vec2::Distance(p, {0.0f, 5.0f}), 1.0f, 0.02f) << "frame " << i;
        }
        EXPECT_NEAR(lowest, 4.0f, 0.05f);  // it swung through the bottom
        // The joint must go with its object at once, which also lets the second pass start without
        // the first one's bob.
        scene().DestroyImmediate(bob);
        EXPECT_EQ(physics().jointCount(), 0);
    }
}

TEST_F(JointTest, RopeLetsTheBodyComeCloser) {
    GameObject* anchor = MakeObject("Anchor", {0.0f, 5.0f}, BodyType2D::Static);
    GameObject* bob = MakeBall("Bob", {0.0f, 3.0f}, 0.1f);
    auto* rope = bob->AddComponent<DistanceJoint2D>();
    rope->SetMaxDistanceOnly(true);
    // No length is set by hand: the rope takes the gap at this moment, 5 - 3 = 2.
    rope->SetConnectedBody(anchor->GetComponent<Rigidbody2D>());
    EXPECT_NEAR(rope->distance(), 2.0f, 1e-4f);

    // Throws the bob up towards the anchor. A rigid joint would hold it at 2, so a distance under
    // 1.9 shows that only the maximum is enforced; later it drops back until the rope is taut.
    bob->GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 6.0f});
    engine.RunFrames(10);
    EXPECT_LT(Vec2::Distance(bob->transform().position().xy(), {0.0f, 5.0f}), 1.9f);
    engine.RunFrames(120);
    EXPECT_NEAR(Vec2::Distance(bob->transform().position().xy(), {0.0f, 5.0f}), 2.0f, 0.02f);
}

TEST_F(JointTest, HingeLimitsHoldTheAngle) {
    Joint2D* joint = nullptr;
    GameObject* bob = MakePendulum(joint, true);
    auto* hinge = static_cast<HingeJoint2D*>(joint);
    hinge->SetLimits(10.0f, -20.0f);  // reversed on purpose: swapped
    EXPECT_EQ(hinge->lowerAngle(), -20.0f);
    hinge->SetUseLimits(true);
    // At 20° below the horizontal the bob is at 5 - sin 20°, about 4.66. The height bound uses
    // 25°, about 4.58, while a free swing would reach 4.
    engine.RunFrames(120);
    // The limit is soft by a degree or two when the swing hits it.
    EXPECT_GE(hinge->jointAngle(), -22.0f);
    // Limited to about 20° below the horizontal: the bob never gets near the bottom.
    EXPECT_GT(bob->transform().position().y, 5.0f - std::sin(25.0f * kDegToRad));
}

struct Removal {
    const char* name;
    std::function<void(Scene&, GameObject* anchor, GameObject* bob)> remove;
    bool bobFalls;
    // GoogleTest finds this by argument-dependent lookup and prints the name in failures instead
    // of raw bytes.
    friend void PrintTo(const Removal& r, std::ostream* os) { *os << r.name; }
};

class JointRemovalTest : public PhysicsTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(JointRemovalTest, RemovingEitherEndRemovesTheJoint) {
    GameObject* anchor = MakeObject("Anchor", {0.0f, 5.0f}, BodyType2D::Kinematic);
    GameObject* bob = MakeBall("Bob", {0.0f, 4.0f}, 0.1f);
    auto* joint = bob->AddComponent<DistanceJoint2D>();
    joint->SetConnectedBody(anchor->GetComponent<Rigidbody2D>());
    engine.RunFrames(10);
    ASSERT_EQ(physics().jointCount(), 1);
    int bodies = physics().bodyCount();

    GetParam().remove(scene(), anchor, bob);
    // The frames let the end-of-frame destruction happen and give a freed bob time to fall from 4
    // to below 3.
    engine.RunFrames(30);

    EXPECT_EQ(physics().jointCount(), 0);
    EXPECT_LT(physics().bodyCount(), bodies);
    // Also guards the pointers: when the bob itself was destroyed, neither bob nor joint may be
    // dereferenced.
    if (GetParam().bobFalls) {
        EXPECT_LT(bob->transform().position().y, 3.0f);
        EXPECT_FALSE(joint->isConnected());  // a destroyed connected body leaves it broken
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, JointRemovalTest,
    ::testing::Values(
        Removal{"AnchorBodyComponent",
                [](Scene& s, GameObject* anchor, GameObject*) {
                    s.DestroyImmediate(anchor->GetComponent<Rigidbody2D>());
                },
                true},
        Removal{"AnchorObjectAtFrameEnd",
                [](Scene& s, GameObject* anchor, GameObject*) { s.Destroy(anchor); }, true},
        Removal{"BobObject",
                [](Scene& s, GameObject*, GameObject* bob) { s.DestroyImmediate(bob); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, JointWaitsForABodyThatComesLater) {
    GameObject* anchor = MakeObject("Anchor", {0.0f, 5.0f}, std::nullopt);
    GameObject* bob = MakeBall("Bob", {0.0f, 4.0f}, 0.1f);
    auto* joint = anchor->AddComponent<DistanceJoint2D>();
    joint->SetConnectedBody(bob->GetComponent<Rigidbody2D>());
    EXPECT_FALSE(joint->isConnected());  // no Rigidbody2D on its own object yet

    anchor->AddComponent<Rigidbody2D>()->SetBodyType(BodyType2D::Static);
    engine.Frame();
    EXPECT_TRUE(joint->isConnected());
    engine.RunFrames(60);
    EXPECT_NEAR(bob->transform().position().y, 4.0f, 0.02f);
}

TEST_F(JointTest, FixedJointKeepsTwoBodiesTogether) {
    MakeGround();
    GameObject* left = MakeBox("Left", {0.0f, 2.0f}, {0.5f, 0.5f}, BodyType2D::Dynamic);
    GameObject* right = MakeBox("Right", {1.0f, 2.5f}, {0.5f, 0.5f}, BodyType2D::Dynamic);
    right->AddComponent<FixedJoint2D>()->SetConnectedBody(left->GetComponent<Rigidbody2D>());
    left->GetComponent<Rigidbody2D>()->SetAngularVelocity(200.0f);
    engine.RunFrames(120);
    Vec2 offset = right->transform().position().xy() - left->transform().position().xy();
    // The offset starts as (1, 0.5), length sqrt(1 + 0.25), about 1.118. Only the length is
    // compared, because the spin may turn the pair as a whole.
    EXPECT_NEAR(offset.Length(), std::sqrt(1.25f), 0.02f);
    EXPECT_NEAR(WrapAngle(right->transform().rotation() - left->transform().rotation()), 0.0f,
                1.0f);
}

TEST_F(JointTest, DisablingTheJointReleasesAndEnablingRemakesIt) {
    Joint2D* joint = nullptr;
    GameObject* bob = MakePendulum(joint, false);
    joint->SetEnabled(false);
    EXPECT_EQ(physics().jointCount(), 0);
    engine.RunFrames(30);
    // A working joint of length 1 could not let the bob below 5 - 1 = 4, so a lower position
    // proves the release.
    EXPECT_LT(bob->transform().position().y, 4.0f);
    joint->SetEnabled(true);
    EXPECT_EQ(physics().jointCount(), 1);
}

}  // namespace
}  // namespace engine::testing
