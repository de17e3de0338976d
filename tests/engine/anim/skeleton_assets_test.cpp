// The authored skeletons in resources/Skeletons: they load, carry the
// animations game code asks for by name, loop without a visible seam, and
// name only pictures that have an SVG source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/anim/animation_pose.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "tests/engine/anim/anim_test_support.h"

namespace animtest {
namespace {

const std::filesystem::path kRepo =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

class SkeletonAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResourcePaths::ClearRoots();
        engine::ResourcePaths::AddRoot(kRepo / "resources");
    }

    std::shared_ptr<SkeletonData> Load(const std::string& path) {
        std::string error;
        auto data = engine::AssetCache::Load<SkeletonData>(path, error);
        EXPECT_NE(data, nullptr) << error;
        return data;
    }
};

/// What one slot shows at a moment: whether it is visible, and where.
struct SlotLook {
    bool visible = false;
    int attachment = -1;
    engine::Affine2D bone;
    float alpha = 0.0f;
};

std::vector<SlotLook> LookAt(Skeleton& skeleton, const engine::Animation& animation, float time) {
    skeleton.SetToSetupPose();
    engine::PoseSnapshot base;
    base.Capture(skeleton);
    engine::ApplyAnimation(animation, time, 1.0f, true, base, skeleton);
    skeleton.UpdateWorldTransform();
    std::vector<SlotLook> looks;
    for (const engine::Slot& slot : skeleton.slots()) {
        float alpha = skeleton.DrawColor(slot).a;
        looks.push_back({slot.attachment >= 0 && alpha > 0.02f, slot.attachment,
                         skeleton.bones()[slot.data->bone].world, alpha});
    }
    return looks;
}

/// Expects every slot visible in both looks to be drawn the same way.
void ExpectSameLook(const std::vector<SlotLook>& a, const std::vector<SlotLook>& b,
                    const SkeletonData& data, const std::string& what) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].visible || !b[i].visible) continue;
        const std::string slot = what + ", slot " + data.slots[i].name;
        EXPECT_EQ(a[i].attachment, b[i].attachment) << slot;
        EXPECT_NEAR(a[i].alpha, b[i].alpha, 0.02f) << slot;
        const engine::Affine2D& m = a[i].bone;
        const engine::Affine2D& n = b[i].bone;
        for (auto [p, q] :
             {std::pair{m.a, n.a}, {m.b, n.b}, {m.c, n.c}, {m.d, n.d}, {m.tx, n.tx}, {m.ty, n.ty}})
            EXPECT_NEAR(p, q, 2e-3f) << slot;
    }
}

TEST_F(SkeletonAssetsTest, TheHeadHasTheRigsAnimations) {
    auto head = Load("Skeletons/character_head");
    ASSERT_NE(head, nullptr);
    // Lose animations, by family: Normal, Boom, Electrocution.
    for (const char* name : {"idle", "win", "lose_dizzy", "lose_cry", "lose_shock", "boom_soot",
                             "boom_spin", "zap_shake", "zap_skeleton"})
        EXPECT_NE(head->FindAnimation(name), nullptr) << name;
    // Every animation of the head loops: its last frame must meet its first.
    Skeleton skeleton(head);
    for (const engine::Animation& a : head->animations) {
        EXPECT_GT(a.duration, 0.2f) << a.name;
        ExpectSameLook(LookAt(skeleton, a, 0.0f), LookAt(skeleton, a, a.duration), *head,
                       a.name + " loop");
    }
}

TEST_F(SkeletonAssetsTest, TheLogoEntersFromNothingAndSettlesIntoItsIdle) {
    auto logo = Load("Skeletons/logo");
    ASSERT_NE(logo, nullptr);
    const engine::Animation* empty = logo->FindAnimation("empty");
    const engine::Animation* begin = logo->FindAnimation("begin");
    const engine::Animation* idle = logo->FindAnimation("idle");
    ASSERT_TRUE(empty && begin && idle);
    Skeleton skeleton(logo);

    for (const SlotLook& look : LookAt(skeleton, *empty, 0.0f)) EXPECT_FALSE(look.visible);
    for (const SlotLook& look : LookAt(skeleton, *begin, 0.0f)) EXPECT_FALSE(look.visible);

    EXPECT_NEAR(begin->duration, 1.5f, 0.25f);
    ASSERT_FALSE(begin->events.empty());
    EXPECT_FLOAT_EQ(begin->events.back().time,
                    begin->duration);  // the menu's cue that the entrance is over

    // "idle" follows "begin" without a cross-fade: the hand-over must not jump.
    std::vector<SlotLook> end = LookAt(skeleton, *begin, begin->duration);
    for (const SlotLook& look : end) EXPECT_TRUE(look.visible);
    ExpectSameLook(end, LookAt(skeleton, *idle, 0.0f), *logo, "begin -> idle");
    ExpectSameLook(LookAt(skeleton, *idle, 0.0f), LookAt(skeleton, *idle, idle->duration), *logo,
                   "idle loop");
}

TEST_F(SkeletonAssetsTest, EveryPictureHasItsSvgSource) {
    for (const char* path : {"Skeletons/character_head", "Skeletons/logo"}) {
        auto data = Load(path);
        ASSERT_NE(data, nullptr);
        for (const engine::SlotData& slot : data->slots)
            for (const engine::AttachmentData& attachment : slot.attachments) {
                // "Sprites/skel_eyes_open" is rendered from art/sprites/skel_eyes_open.svg.
                ASSERT_THAT(attachment.sprite, ::testing::StartsWith("Sprites/")) << path;
                std::filesystem::path svg =
                    kRepo / "art" / "sprites" / (attachment.sprite.substr(8) + ".svg");
                EXPECT_TRUE(std::filesystem::exists(svg))
                    << path << ": " << slot.name << "/" << attachment.name << " names " << svg;
            }
    }
}

}  // namespace
}  // namespace animtest
