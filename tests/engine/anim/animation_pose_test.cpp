// Posing: world matrices of the bone chain, timeline values at and between
// keys for every curve kind, relative bone values, slot colour, alpha and
// attachment switches.
#include "engine/anim/animation_pose.h"

#include <gtest/gtest.h>

#include "tests/engine/anim/anim_test_support.h"

namespace animtest {
namespace {

void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

/// Applies one animation at `time` with full weight over the setup pose.
void PoseAt(Skeleton& skeleton, std::string_view animation, float time) {
    skeleton.SetToSetupPose();
    engine::PoseSnapshot base;
    base.Capture(skeleton);
    engine::ApplyAnimation(*skeleton.data().FindAnimation(animation), time, 1.0f, true, base,
                           skeleton);
    skeleton.UpdateWorldTransform();
}

TEST(SkeletonPose, SetupPoseChainsParentTransforms) {
    Skeleton skeleton(Rig());
    // The arm sits at (1, 0) turned 90 degrees, so the hand's x 2 points up.
    ExpectNear(skeleton.FindBone("arm")->worldPosition(), {1, 0});
    ExpectNear(skeleton.FindBone("hand")->worldPosition(), {1, 2});
    EXPECT_NEAR(skeleton.FindBone("hand")->worldRotation(), 90.0f, 1e-4f);
}

TEST(SkeletonPose, FlipsMirrorAroundTheOrigin) {
    Skeleton skeleton(Rig());
    skeleton.flipX = true;
    skeleton.UpdateWorldTransform();
    ExpectNear(skeleton.FindBone("hand")->worldPosition(), {-1, 2});
    skeleton.flipY = true;
    skeleton.UpdateWorldTransform();
    ExpectNear(skeleton.FindBone("hand")->worldPosition(), {-1, -2});
}

TEST(SkeletonPose, BoneKeysAreRelativeToTheSetupPose) {
    Skeleton skeleton(Rig());
    struct Case {
        float time;
        float rotation;
        Vec2 position;
    };
    const Case cases[] = {
        {0.0f, 90.0f, {1, 0}},   // first key: the setup pose
        {0.5f, 135.0f, {2, 2}},  // halfway, linear
        {1.0f, 180.0f, {3, 4}},  // last key
        {5.0f, 180.0f, {3, 4}},  // after the last key the value holds
    };
    for (const Case& c : cases) {
        PoseAt(skeleton, "swing", c.time);
        const engine::Bone& arm = *skeleton.FindBone("arm");
        EXPECT_NEAR(arm.local.rotation, c.rotation, 1e-4f) << "at " << c.time;
        ExpectNear({arm.local.x, arm.local.y}, c.position);
    }
    // The child follows: at 1 s the arm points left from (3, 4).
    ExpectNear(skeleton.FindBone("hand")->worldPosition(), {1, 4});
}

TEST(SkeletonPose, CurvesShapeEachSegment) {
    auto data = ParseOk(R"({"bones": [{"name": "a", "scaleX": 1.5}],
      "animations": {"run": {"bones": {"a": {
        "rotate": [{"time": 0, "value": 0, "curve": "stepped"},
                   {"time": 1, "value": 10, "curve": "InQuad"},
                   {"time": 2, "value": 20, "curve": [0, 0, 1, 1]},
                   {"time": 4, "value": 40}],
        "scale": [{"time": 0, "x": 2}]}}}}})");
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(data);
    struct Case {
        float time;
        float rotation;
    };
    const Case cases[] = {
        {0.5f, 0.0f},  {0.999f, 0.0f},  // stepped holds until the next key
        {1.0f, 10.0f}, {1.5f, 12.5f},   // InQuad: a quarter of the way at half time
        {3.0f, 30.0f},                  // a straight Bezier is linear
    };
    for (const Case& c : cases) {
        PoseAt(skeleton, "run", c.time);
        EXPECT_NEAR(skeleton.bones()[0].local.rotation, c.rotation, 1e-3f) << "at " << c.time;
    }
    // Scale keys multiply the setup scale; an omitted y stays 1.
    EXPECT_FLOAT_EQ(skeleton.bones()[0].local.scaleX, 3.0f);
    EXPECT_FLOAT_EQ(skeleton.bones()[0].local.scaleY, 1.0f);
}

TEST(SkeletonPose, SlotAlphaAndAttachmentKeys) {
    Skeleton skeleton(Rig());
    const int a = skeleton.data().slots[0].FindAttachment("a");
    const int b = skeleton.data().slots[0].FindAttachment("b");
    PoseAt(skeleton, "fade", 0.25f);
    // Alpha keys are absolute: 0.75 although the setup alpha is 0.5.
    EXPECT_NEAR(skeleton.slots()[0].color.a, 0.75f, 1e-5f);
    EXPECT_EQ(skeleton.slots()[0].attachment, a);  // before the first key: the setup attachment
    PoseAt(skeleton, "fade", 0.5f);
    EXPECT_EQ(skeleton.slots()[0].attachment, b);
    EXPECT_EQ(skeleton.AttachmentOf(skeleton.slots()[0])->name, "b");
}

TEST(SkeletonPose, ColourAndAlphaKeysTogether) {
    auto data = ParseOk(R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
      "animations": {"tint": {"slots": {"s": {
        "color": [{"time": 0, "color": [1, 0, 0, 0.2]}, {"time": 1, "color": [0, 0, 1, 0.2]}],
        "alpha": [{"time": 0, "value": 1}, {"time": 1, "value": 0.5}]}}}}})");
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(data);
    PoseAt(skeleton, "tint", 0.5f);
    const Color c = skeleton.slots()[0].color;
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.75f, 1e-5f);  // the alpha keys win over the colour's alpha
}

TEST(SkeletonPose, SkeletonColourMultipliesEverySlot) {
    Skeleton skeleton(Rig());
    skeleton.color = {1, 0.5f, 1, 0.5f};
    const Color c = skeleton.DrawColor(skeleton.slots()[0]);  // the slot itself is at alpha 0.5
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.25f);
}

TEST(SkeletonPose, WeightBlendsTowardTheAnimation) {
    Skeleton skeleton(Rig());
    skeleton.SetToSetupPose();
    engine::PoseSnapshot base;
    base.Capture(skeleton);
    engine::ApplyAnimation(*skeleton.data().FindAnimation("right"), 0.0f, 0.25f, false, base,
                           skeleton);
    EXPECT_NEAR(skeleton.FindBone("arm")->local.rotation, 100.0f, 1e-4f);  // 90 + 40 x 0.25
}

}  // namespace
}  // namespace animtest
