// TaskUtil: fitting a picture into a box, and skeleton fades on both kinds
// of skeleton component.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/skeleton_component.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/common/task_util.h"
#include "tests/game/ui/ui_fixture.h"

namespace uitest {
namespace {

// Checks two kinds of helper: fitting an image into a square box, and fading a skeleton's alpha
// with a task run by a host component. Resizing is a table of sprite sizes and expected results.
// The fades run the same tests on two skeleton types through one typed fixture, which reads the
// alpha between engine frames and counts how often the final action runs.
struct ResizeCase {
    int spriteWidth, spriteHeight;
    float max;
    float expectedWidth, expectedHeight;
};

TEST_F(UiTest, ResizeImageFitsTheLongerSideAndKeepsTheShape) {
    // The box side divided by the longer side scales both: 300 / 600 = 0.5 turns 600 x 200 into
    // 300 x 100, and 300 / 400 = 0.75 turns 100 x 400 into 75 x 300.
    const ResizeCase cases[] = {
        {600, 200, 300.0f, 300.0f, 100.0f},
        {100, 400, 300.0f, 75.0f, 300.0f},
        {50, 50, 300.0f, 300.0f, 300.0f},  // grows as well
    };
    for (const auto& c : cases) {
        auto* image = Element("Icon")->AddComponent<engine::UiImage>();
        engine::RectTransform::Of(*image->gameObject())
            .SetSizeDelta({999.0f, 1.0f});  // replaced by the sprite's size
        auto texture =
            engine::Texture::Create(engine::Image::Filled(c.spriteWidth, c.spriteHeight, {}));
        image->SetSprite(engine::Sprite::FromTexture(texture));
        TaskUtil::ResizeImage(*image, c.max);
        const engine::Vec2 size = engine::RectTransform::Of(*image->gameObject()).size();
        EXPECT_NEAR(size.x, c.expectedWidth, 1e-3f) << c.spriteWidth << "x" << c.spriteHeight;
        EXPECT_NEAR(size.y, c.expectedHeight, 1e-3f) << c.spriteWidth << "x" << c.spriteHeight;
    }
}

TEST_F(UiTest, RatioOfAnEmptyRectIsZero) {
    auto& rt = engine::RectTransform::Of(*Element("Empty"));
    rt.SetSizeDelta({0.0f, 0.0f});
    // With no longer side to divide by, the ratio is 0 instead of infinite.
    EXPECT_EQ(TaskUtil::CaculateRatioImageContent(rt, 300.0f), 0.0f);
    rt.SetSizeDelta({50.0f, 150.0f});
    // The longer side is the height here: 300 / 150 = 2.
    EXPECT_FLOAT_EQ(TaskUtil::CaculateRatioImageContent(rt, 300.0f), 2.0f);
}

// Owns the fade tasks. It sits on its own object, so the skeleton can be destroyed while the host
// lives on.
struct Host : engine::Component {};

template <typename Skeleton>
class SkeletonFadeTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        engine::RenderSystem::Of(engine);
        host = Make("Host")->AddComponent<Host>();
        skeleton = Make("Logo")->AddComponent<Skeleton>();
    }
    float Alpha() const { return skeleton->color().a; }
    void SetAlpha(float a) {
        engine::Color color = skeleton->color();
        color.a = a;
        skeleton->SetColor(color);
    }
    engine::TaskHandle Fade(float duration, bool fadeIn) {
        // The skeleton goes in as a Ref, not a bare pointer, so a running fade can notice that it
        // was destroyed.
        return TaskUtil::FadeSkeletonAnimation(*host, engine::Ref<Skeleton>(skeleton), duration,
                                               fadeIn, [this] { ++actions; });
    }

    Host* host = nullptr;
    Skeleton* skeleton = nullptr;
    int actions = 0;
};

using SkeletonKinds = ::testing::Types<engine::SkeletonAnimation, engine::SkeletonGraphic>;
TYPED_TEST_SUITE(SkeletonFadeTest, SkeletonKinds);

TYPED_TEST(SkeletonFadeTest, FadeInRisesFromZeroThenRunsTheAction) {
    // Any alpha below full will do; at full alpha a fade in would not start.
    this->SetAlpha(0.4f);
    this->Fade(0.5f, true);
    EXPECT_FLOAT_EQ(this->Alpha(), 0.0f) << "starts from 0 whatever the alpha was";
    this->engine.RunFrames(15);
    // 15 frames are 0.25 s, half of the 0.5 s fade.
    EXPECT_NEAR(this->Alpha(), 0.5f, 1e-4f);
    EXPECT_EQ(this->actions, 0);
    // 31 frames in all, one more than 0.5 s needs, so rounding in the summed frame times cannot
    // leave the fade just short of its end.
    this->engine.RunFrames(16);
    EXPECT_FLOAT_EQ(this->Alpha(), 1.0f);
    EXPECT_EQ(this->actions, 1);
    this->engine.RunFrames(5);
    EXPECT_EQ(this->actions, 1);
}

TYPED_TEST(SkeletonFadeTest, FadeInAtFullAlphaDoesNothing) {
    // No alpha is set first, because a new skeleton already stands at 1.
    this->Fade(0.5f, true);
    this->engine.RunFrames(40);
    EXPECT_FLOAT_EQ(this->Alpha(), 1.0f);
    EXPECT_EQ(this->actions, 0) << "the action never runs";
}

TYPED_TEST(SkeletonFadeTest, FadeOutJumpsToFullThenFallsToZero) {
    this->SetAlpha(0.3f);
    this->Fade(0.5f, false);
    EXPECT_FLOAT_EQ(this->Alpha(), 1.0f);
    this->engine.RunFrames(15);
    EXPECT_NEAR(this->Alpha(), 0.5f, 1e-4f);
    this->engine.RunFrames(16);
    EXPECT_FLOAT_EQ(this->Alpha(), 0.0f);
    EXPECT_EQ(this->actions, 1);
}

TYPED_TEST(SkeletonFadeTest, DurationsOfZeroOrLessEndPromptly) {
    // Below full, so that the fade in is not skipped and its action counts.
    this->SetAlpha(0.2f);
    this->Fade(0.0f, true);
    EXPECT_FLOAT_EQ(this->Alpha(), 1.0f) << "a fade in of 0 completes within the call";
    EXPECT_EQ(this->actions, 1);
    // The two directions differ: a fade in of 0 finishes inside the call, while this fade out is
    // still at full alpha afterwards and needs a frame.
    this->Fade(-1.0f, false);
    EXPECT_FLOAT_EQ(this->Alpha(), 1.0f);
    this->engine.Frame();
    EXPECT_FLOAT_EQ(this->Alpha(), 0.0f)
        << "a fade out of -1 ends after one frame instead of never";
    EXPECT_EQ(this->actions, 2);
}

TYPED_TEST(SkeletonFadeTest, StoppingTheHostOrLosingTheSkeletonEndsTheFade) {
    this->Fade(0.5f, false);
    this->engine.RunFrames(6);
    // Six frames are 0.1 s of 0.5, so the fade is stopped part of the way down.
    this->host->StopAllTasks();
    const float frozen = this->Alpha();
    this->engine.RunFrames(40);
    EXPECT_FLOAT_EQ(this->Alpha(), frozen);

    this->Fade(0.5f, false);
    this->engine.RunFrames(6);
    // The host stays alive this time, so the fade has to end because its Ref has gone empty.
    this->scene().Destroy(this->skeleton->gameObject());
    this->engine.RunFrames(40);
    // Covers both fades: each was followed by 40 frames, more than the 30 a full fade takes, and
    // neither ran its action.
    EXPECT_EQ(this->actions, 0);
}

}  // namespace
}  // namespace uitest
