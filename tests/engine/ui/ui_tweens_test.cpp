// UI tweens: fades of images, texts and groups, colour and anchored moves,
// stopping them through the component they target, and a destroyed element
// ending them silently.
#include "engine/ui/ui_tweens.h"

#include <gtest/gtest.h>

#include "engine/tween/tween_manager.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

namespace uitest {
namespace {

using engine::Ease;
using engine::Tween;
using engine::TweenManager;

// Starts tweens on elements of the fixture's canvas, advances the engine by simulated seconds, and
// compares the component's values with where the tween should be by then. A run that stops partway
// checks interpolation or gives a value to hold on to; a run longer than the tween checks the end
// state, which is why those comparisons can be exact. Handles, callback counters and the tween
// manager's counts by target show whether a tween is still running.
class UiTweenTest : public UiTest {
protected:
    TweenManager& tweens() { return TweenManager::Of(engine); }
};

TEST_F(UiTweenTest, FadesChangeOnlyTheAlpha) {
    engine::UiImage* image = ImageElement("Fade");
    image->SetColor({0.2f, 0.4f, 0.6f, 0.0f});
    auto* text = Element("Label")->gameObject()->AddComponent<engine::Text>();
    text->SetColor({1, 0, 0, 1});
    auto* group = Element("Group")->gameObject()->AddComponent<engine::CanvasGroup>();

    // Linear easing makes the halfway value predictable: 0.25 s of 0.5 s puts each alpha at 0.5,
    // whether it rises from 0 or falls from 1.
    engine::TweenFade(*image, 1.0f, 0.5f).SetEase(Ease::Linear);
    engine::TweenFade(*text, 0.0f, 0.5f).SetEase(Ease::Linear);
    engine::TweenFade(*group, 0.0f, 0.5f).SetEase(Ease::Linear);
    engine.RunSeconds(0.25f);
    EXPECT_NEAR(image->alpha(), 0.5f, 0.02f);
    EXPECT_NEAR(text->alpha(), 0.5f, 0.02f);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
    // 0.55 s in total, past the 0.5 s duration, so the alphas must sit exactly on their targets.
    engine.RunSeconds(0.3f);
    EXPECT_EQ(image->color(), (Color{0.2f, 0.4f, 0.6f, 1.0f})) << "the colour is kept";
    EXPECT_EQ(text->color(), (Color{1, 0, 0, 0}));
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(UiTweenTest, ColourAndAnchoredPositionReachTheirEnds) {
    engine::UiImage* image = ImageElement("Moving", {{1, 1}, {1, 1}, {100, 100}, {-50, -50}});
    RectTransform& rt = image->rectTransform();
    bool done = false;
    // Unlike a fade, this tween drives alpha as well: it ends at 0.5.
    engine::TweenColor(*image, {0, 1, 0, 0.5f}, 0.2f);
    engine::TweenAnchoredPosition(rt, {-200, -300}, 0.2f).OnComplete([&] { done = true; });
    engine::TweenSizeDelta(rt, {50, 20}, 0.2f);
    engine.RunSeconds(0.25f);
    EXPECT_TRUE(done);
    EXPECT_EQ(image->color(), (Color{0, 1, 0, 0.5f}));
    ExpectNear(rt.anchoredPosition(), Vec2{-200, -300}, 1e-3f, "anchored position");
    EXPECT_EQ(rt.sizeDelta(), (Vec2{50, 20}));
}

TEST_F(UiTweenTest, KillingTheTweensOfAnElementStopsItsFades) {
    engine::UiImage* pencil = ImageElement("Pencil");
    pencil->SetAlpha(0.0f);
    engine::TweenFade(*pencil, 1.0f, 1.0f);
    engine::TweenColor(*pencil, Color::Black(), 1.0f);
    EXPECT_EQ(tweens().CountTweensOf(*pencil), 2);
    engine.RunSeconds(0.2f);
    // Taken mid-fade with 0.8 s still to go, so a surviving fade would move the alpha during the
    // next run.
    float alpha = pencil->alpha();
    EXPECT_EQ(tweens().KillTweensOf(*pencil), 2);
    engine.RunSeconds(0.5f);
    EXPECT_EQ(pencil->alpha(), alpha);
}

TEST_F(UiTweenTest, DestroyedElementEndsItsTweensSilently) {
    struct Case {
        const char* what;
        bool destroyObject;  // else only the image component
    };
    for (const Case c : {Case{"object destroyed", true}, Case{"image destroyed", false}}) {
        engine::UiImage* image = ImageElement(c.what);
        // In the image-only case the RectTransform outlives the image, so it is reached through
        // this reference once `image` is destroyed.
        engine::Ref<RectTransform> rtRef(&image->rectTransform());
        int updates = 0, completions = 0;
        Tween fade =
            engine::TweenFade(*image, 0.0f, 0.5f).OnUpdate([&] { ++updates; }).OnComplete([&] {
                ++completions;
            });
        Tween move = engine::TweenAnchoredPosition(*rtRef, {300, 0}, 0.5f);
        engine.RunSeconds(0.1f);
        int updatesBefore = updates;
        // Without at least one update before the destruction, the later check for no further
        // updates would prove nothing.
        EXPECT_GT(updatesBefore, 0) << c.what;
        if (c.destroyObject)
            engine.scene().DestroyImmediate(image->gameObject());
        else
            engine.scene().DestroyImmediate(image);
        // Runs past the 0.5 s duration, so in the image-only case the move has finished by itself
        // and is inactive too.
        engine.RunSeconds(1.0f);
        EXPECT_FALSE(fade.IsActive()) << c.what;
        EXPECT_EQ(updates, updatesBefore) << c.what;
        EXPECT_EQ(completions, 0) << c.what;
        // The move targets the RectTransform, which goes only with its object.
        EXPECT_FALSE(move.IsActive()) << c.what;
        if (!c.destroyObject)
            ExpectNear(rtRef->anchoredPosition(), Vec2{300, 0}, 1e-3f, "the move went on");
    }
}

}  // namespace
}  // namespace uitest
