// The skeleton components in a scene: template fields, the frame they pose
// in, following a bone, components without data, callbacks stopping with
// the component, and what a skeleton draws (colour alpha on every slot).
#include "engine/anim/skeleton_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/offscreen_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/render_types.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "tests/engine/anim/anim_test_support.h"
#include "tests/support/test_support.h"

namespace animtest {
namespace {

using engine::SkeletonAnimation;
using engine::SkeletonGraphic;
using engine::Vec3;

/// A scratch resource root with Skeletons/test_rig.json (the rig) and a
/// white picture for its attachments.
class SkeletonComponentTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine::RegisterAnimTypes();
        engine::RegisterRenderTypes();
        engine::RenderSystem::Of(engine);
        root_ = engine::testing::ScratchPath("anim");
        std::filesystem::create_directories(root_ / "Skeletons");
        std::filesystem::create_directories(root_ / "Sprites");
        std::ofstream(root_ / "Skeletons" / "test_rig.json") << kRigJson;
        std::string error;
        ASSERT_TRUE(engine::SavePng(engine::Image::Filled(10, 10, {255, 255, 255, 255}),
                                    root_ / "Sprites" / "anim_white.png", error))
            << error;
        engine::ResourcePaths::PrependRoot(root_);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(root_);
    }

    std::shared_ptr<SkeletonData> LoadRig() {
        return engine::Resources::LoadAsset<SkeletonData>("Skeletons/test_rig");
    }

    SkeletonAnimation* MakeRig(const std::string& name = "Rig") {
        auto* skeleton = Make(name)->AddComponent<SkeletonAnimation>();
        skeleton->SetSkeletonData(LoadRig());
        return skeleton;
    }

    std::filesystem::path root_;
};

TEST_F(SkeletonComponentTest, TemplateFieldsSetTheSkeletonUp) {
    engine::GameObject* object = engine::Resources::InstantiateFromJson(R"({
      "name": "Head",
      "components": [{"type": "SkeletonAnimation", "skeletonData": "Skeletons/test_rig",
                      "animation": "swing", "loop": false, "timeScale": 2,
                      "color": [1, 1, 1, 0.5], "flipX": true, "sortingOrder": 3}]})",
                                                                        "Head");
    ASSERT_NE(object, nullptr);
    auto* skeleton = object->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(skeleton->HasSkeletonData());
    EXPECT_EQ(skeleton->skeletonData().name, "Skeletons/test_rig");
    EXPECT_EQ(skeleton->sortingOrder(), 3);
    EXPECT_FLOAT_EQ(skeleton->color().a, 0.5f);
    EXPECT_TRUE(skeleton->flipX());
    TrackEntryPtr entry = skeleton->state().GetCurrent(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->animationName(), "swing");
    EXPECT_FALSE(entry->loop());

    // Posed when it wakes; then it advances at twice the game's speed.
    EXPECT_FLOAT_EQ(skeleton->FindBone("arm")->local.rotation, 90.0f);
    engine.RunFrames(16);  // the first frame is the one it was set in
    EXPECT_NEAR(skeleton->FindBone("arm")->local.rotation, 90.0f + 90.0f * 0.5f, 1e-3f);
}

TEST_F(SkeletonComponentTest, AnUnknownInitialAnimationIsLoggedAndTheRestWorks) {
    engine::log::Capture log;
    engine::GameObject* object = engine::Resources::InstantiateFromJson(
        R"({"components": [{"type": "SkeletonAnimation", "skeletonData": "Skeletons/test_rig", "animation": "jump"}]})",
        "Jumper");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error,
                                     "Skeleton \"Skeletons/test_rig\" has no animation \"jump\""));
    EXPECT_EQ(object->GetComponent<SkeletonAnimation>()->state().GetCurrent(0), nullptr);
}

TEST_F(SkeletonComponentTest, WithoutDataEveryCallIsSafe) {
    engine::log::Capture log;
    auto* graphic = Make("Logo")->AddComponent<SkeletonGraphic>();
    EXPECT_FALSE(graphic->HasSkeletonData());
    EXPECT_EQ(graphic->state().SetAnimation(0, "begin", false), nullptr);
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error,
                                     "Skeleton \"<no skeleton data>\" has no animation \"begin\""));
    EXPECT_EQ(graphic->FindBone("root"), nullptr);
    EXPECT_FALSE(graphic->BoneWorldPosition("root").has_value());
    graphic->SetColor({1, 1, 1, 0});
    engine.RunFrames(3);
    EXPECT_FLOAT_EQ(graphic->color().a, 0.0f);
}

TEST_F(SkeletonComponentTest, BonePositionsFollowTheObject) {
    SkeletonAnimation* rig = MakeRig();
    rig->transform().SetPosition({10, 5, 0});
    rig->transform().SetLocalScale({2, 2, 1});
    std::optional<Vec3> hand = rig->BoneWorldPosition("hand");
    ASSERT_TRUE(hand.has_value());
    EXPECT_NEAR(hand->x, 12.0f, 1e-4f);  // the hand is at (1, 2) in skeleton space
    EXPECT_NEAR(hand->y, 9.0f, 1e-4f);
    EXPECT_NEAR(*rig->BoneWorldRotation("hand"), 90.0f, 1e-4f);

    rig->SetFlipX(true);
    EXPECT_NEAR(rig->BoneWorldPosition("hand")->x, 8.0f, 1e-4f);
}

TEST_F(SkeletonComponentTest, ListenersOfADestroyedOwnerStop) {
    SkeletonAnimation* rig = MakeRig();
    engine::GameObject* trap = Make("Trap");
    int calls = 0;
    rig->state().AddCompleteListener([&calls](TrackEntry&) { ++calls; },
                                     engine::Ref<engine::Object>(trap));
    rig->state().SetAnimation(0, "pulse", true);
    engine.RunSeconds(1.1f);
    EXPECT_EQ(calls, 1);
    scene().Destroy(trap);
    engine.RunSeconds(2.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SkeletonComponentTest, ADestroyedSkeletonSendsNothingMore) {
    SkeletonAnimation* rig = MakeRig();
    engine::Ref<SkeletonAnimation> ref(rig);
    int events = 0;
    rig->state().AddEventListener([&](TrackEntry&, const engine::AnimationEvent&) {
        ++events;
        // Destroying from inside a handler: the events still queued are dropped.
        if (ref) scene().DestroyImmediate(ref->gameObject());
    });
    rig->state().SetAnimation(0, "pulse", true);
    engine.Frame();
    rig->UpdatePose(3.0f);  // six events due in this one step
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(ref);
    engine.RunSeconds(1.0f);
    EXPECT_EQ(events, 1);
}

TEST_F(SkeletonComponentTest, AnIdleLoopLetsTheRenderSystemDrawAtTheAmbientRate) {
    engine::RenderSystem& render = engine::RenderSystem::Of(engine);
    SkeletonAnimation* rig = MakeRig();
    rig->state().SetAnimation(0, "pulse", true);
    engine.Frame();
    EXPECT_FALSE(render.IsBusy());
    EXPECT_TRUE(render.IsAmbient());
    // A one-off animation ends in a change the game waits for.
    rig->state().SetAnimation(0, "swing", false);
    EXPECT_TRUE(render.IsBusy());
    rig->SetEnabled(false);
    EXPECT_FALSE(render.IsBusy());
    EXPECT_FALSE(render.IsAmbient());
}

TEST_F(SkeletonComponentTest, ADisabledSkeletonHoldsItsPose) {
    SkeletonAnimation* rig = MakeRig();
    rig->state().SetAnimation(0, "swing", false);
    engine.RunFrames(31);
    const float rotation = rig->FindBone("arm")->local.rotation;
    rig->SetEnabled(false);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(rig->FindBone("arm")->local.rotation, rotation);
}

// A skeleton that nobody reads for a while is posed when it is read; the
// reader must still see the pose of the last LateUpdate, even when the
// animation was changed in between.
TEST_F(SkeletonComponentTest, APoseReadLateIsTheOneOfTheLastLateUpdate) {
    SkeletonAnimation* watched = MakeRig("Watched");
    SkeletonAnimation* unread = MakeRig("Unread");
    for (SkeletonAnimation* rig : {watched, unread}) rig->state().SetAnimation(0, "swing", true);
    for (int i = 0; i < 20; ++i) {
        engine.Frame();
        watched->FindBone("arm");
    }
    const float posed = watched->FindBone("arm")->local.rotation;
    ASSERT_NE(posed, 0.0f);
    for (SkeletonAnimation* rig : {watched, unread}) rig->state().SetAnimation(0, "right", false);
    EXPECT_FLOAT_EQ(unread->FindBone("arm")->local.rotation, posed);
    EXPECT_FLOAT_EQ(watched->FindBone("arm")->local.rotation, posed);
    engine.Frame();
    EXPECT_FLOAT_EQ(unread->FindBone("arm")->local.rotation,
                    watched->FindBone("arm")->local.rotation);
}

TEST_F(SkeletonComponentTest, AGamePauseStopsWorldSkeletonsButNotUnscaledOnes) {
    SkeletonAnimation* world = MakeRig("World");
    SkeletonAnimation* menu = MakeRig("Menu");
    menu->SetUnscaledTime(true);
    world->state().SetAnimation(0, "swing", false);
    menu->state().SetAnimation(0, "swing", false);
    engine.Frame();
    engine.time().timeScale = 0.0f;
    engine.RunFrames(30);
    EXPECT_FLOAT_EQ(world->state().GetCurrent(0)->trackTime(), 0.0f);
    EXPECT_NEAR(menu->state().GetCurrent(0)->trackTime(), 0.5f, 1e-4f);
}

TEST_F(SkeletonComponentTest, ColourAlphaFadesEverySlotWhenDrawn) {
    std::string error;
    auto offscreen = engine::OffscreenRenderer::Create(108, 192, error);
    ASSERT_TRUE(offscreen) << error;
    engine::OffscreenRenderer* target = offscreen.get();
    engine::RenderSystem::Of(engine).SetRenderer(std::move(offscreen));
    auto* camera = Make("Camera")->AddComponent<engine::Camera>();
    camera->SetBackgroundColor(engine::Color::Black());

    SkeletonAnimation* rig = MakeRig();
    rig->SetColor({1, 1, 1, 0.5f});  // the slot itself is at alpha 0.5: a quarter shows
    engine.Frame();
    // 192 pixels for 10 units: the hand at (1, 2) is at pixel (54 + 19.2, 96 - 38.4).
    const engine::Image image = target->ReadImage();
    const engine::Color32 centre = image.PixelAt(73, 57);
    EXPECT_NEAR(centre.r, 64, 3);
    EXPECT_NEAR(centre.g, 64, 3);
    // The attachment is 1 unit (19 pixels) across: just outside it, the background.
    EXPECT_EQ(image.PixelAt(73 + 12, 57).r, 0);
    EXPECT_EQ(image.PixelAt(73, 57 + 12).r, 0);

    rig->SetColor({1, 1, 1, 0});
    engine.Frame();
    EXPECT_EQ(target->ReadImage().PixelAt(73, 57).r, 0);
}

TEST_F(SkeletonComponentTest, GraphicDrawsWhereTheCanvasSays) {
    std::string error;
    auto target = engine::OffscreenRenderer::Create(40, 40, error);
    ASSERT_TRUE(target) << error;
    auto* graphic = Make("Logo")->AddComponent<SkeletonGraphic>();
    graphic->SetSkeletonData(LoadRig());
    graphic->SetColor({1, 1, 1, 1});
    target->BeginFrame(engine::Color::Black());
    // Skeleton units to pixels: 5 pixels per unit, origin at (10, 30), y down.
    engine::Affine2D placement{5, 0, 0, -5, 10, 30};
    EXPECT_EQ(graphic->Draw(*target, placement), 1);
    target->EndFrame();
    // The hand at (1, 2) lands on pixel (15, 20), drawn at the slot's alpha 0.5.
    EXPECT_NEAR(target->ReadImage().PixelAt(15, 20).r, 128, 3);
    // A canvas group at half alpha halves it again.
    target->BeginFrame(engine::Color::Black());
    graphic->Draw(*target, placement, {1, 1, 1, 0.5f});
    target->EndFrame();
    EXPECT_NEAR(target->ReadImage().PixelAt(15, 20).r, 64, 3);
    graphic->SetEnabled(false);
    target->BeginFrame(engine::Color::Black());
    EXPECT_EQ(graphic->Draw(*target, placement), 0);
    target->EndFrame();
}

}  // namespace
}  // namespace animtest
