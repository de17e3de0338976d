// BaseUI open and close, the timings of the popup animations, and the eases
// of the popups and of the fade.
#include <gtest/gtest.h>

#include <functional>

#include "engine/tween/ease.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_image.h"
#include "tests/game/ui/ui_fixture.h"

namespace uitest {
namespace {

// Checks how screens and popups open and close, and how their animations and the screen fade move
// over time. Screens switch at once and record themselves as current in UIController, while popups
// animate a background and a panel and report back through callbacks. The popup tests count frames
// of the virtual clock and look just before and exactly at the frame where a step is due. This
// first test covers plain screens: opening makes a screen current, and closing one, current or
// not, leaves that record alone.
TEST_F(UiTest, ScreenOpenBecomesCurrentAndCloseKeepsIt) {
    UIController* controller = MakeController();
    engine::GameObject* menuContent = Element("MenuContent");
    auto* menu = Element("Menu")->AddComponent<BaseUI>();
    menu->container = menuContent;
    engine::GameObject* playContent = Element("PlayContent");
    // Hidden beforehand, so the later check proves that OnOpen shows the container.
    playContent->SetActive(false);
    auto* play = Element("Play")->AddComponent<BaseUI>();
    play->container = playContent;

    play->OnOpen();
    EXPECT_EQ(controller->currentUI.get(), play);
    EXPECT_TRUE(playContent->activeSelf());
    menu->OnClose();
    EXPECT_FALSE(menuContent->activeSelf());
    play->OnClose();
    EXPECT_FALSE(playContent->activeSelf());
    EXPECT_EQ(controller->currentUI.get(), play) << "a close never clears currentUI";
}

TEST_F(UiTest, ScreenWithoutContainerOrControllerIsSafe) {
    auto* bare = Element("Bare")->AddComponent<BaseUI>();
    // Neither a container nor a controller exists yet, so both calls have to cope with the two
    // missing at once.
    bare->OnOpen();
    bare->OnClose();
    UIController* controller = MakeController();
    bare->OnOpen();
    EXPECT_EQ(controller->currentUI.get(), bare);
}

TEST_F(UiTest, PopupOpensWithBackgroundFadeAndPanelGrowth) {
    CountingPopup* popup = MakePopup("Gift");
    // An odd starting colour, so that white with zero alpha below can come only from OnOpen
    // resetting it.
    popup->background->SetColor(engine::Color{0.1f, 0.2f, 0.3f, 0.8f});
    int updates = 0;
    int shown = 0;
    popup->OnOpen([&] { ++shown; }, [&] { ++updates; });
    EXPECT_TRUE(popup->isActive);
    EXPECT_EQ(popup->background->color(), (engine::Color{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(popup->background->gameObject()->activeSelf());
    EXPECT_TRUE(popup->container->activeSelf());
    EXPECT_EQ(popup->container->transform().localScale().x, 0.0f);

    // One frame short of the end: the growth has been updated on each frame so far, but the shown
    // callback must still wait.
    engine.RunFrames(Frames(BasePopup::kOpenSeconds) - 1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(updates, Frames(BasePopup::kOpenSeconds) - 1)
        << "onUpdate on every step of the growth";
    engine.Frame();
    EXPECT_EQ(shown, 1);
    EXPECT_FLOAT_EQ(popup->container->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(popup->background->alpha(), 1.0f);
    // Further frames make sure that the callback isn't repeated after the growth has ended.
    engine.RunFrames(10);
    EXPECT_EQ(shown, 1);
}

TEST_F(UiTest, PopupCloseRunsNextActionWhileActiveThenHidesThePanelThenTheBackground) {
    CountingPopup* popup = MakePopup("Rate");
    popup->OnOpen(nullptr, nullptr);
    engine.RunFrames(Frames(BasePopup::kOpenSeconds));
    // The state is sampled inside the callback because the panel is hidden later in the same
    // frame; a check after the frame couldn't tell which came first.
    bool activeAtNext = false;
    bool panelShownAtNext = false;
    int nexts = 0;
    popup->OnClose([&] {
        ++nexts;
        activeAtNext = popup->isActive;
        panelShownAtNext = popup->container->activeSelf();
    });
    EXPECT_TRUE(popup->isActive);

    // The panel step lasts 8 frames: 7 pass here (0.117 s) and the eighth brings both the callback
    // and the hiding.
    engine.RunFrames(Frames(BasePopup::kPanelHideSeconds) - 1);  // 0.117 s
    EXPECT_EQ(nexts, 0);
    EXPECT_FLOAT_EQ(popup->container->transform().localScale().x, 1.0f)
        << "the panel does not shrink";
    engine.Frame();  // 0.133 s
    EXPECT_EQ(nexts, 1);
    EXPECT_TRUE(activeAtNext);
    EXPECT_TRUE(panelShownAtNext);
    EXPECT_FALSE(popup->container->activeSelf());
    // The scale drops to 0 in one go as the panel is hidden, with no shrinking before it.
    EXPECT_EQ(popup->container->transform().localScale().x, 0.0f);
    EXPECT_TRUE(popup->background->gameObject()->activeSelf());

    // The background takes 15 frames from the start of the close. 8 are spent, so 15 - 8 - 1 = 6
    // more stop at frame 14, one before the popup becomes inactive.
    engine.RunFrames(Frames(BasePopup::kBackgroundCloseSeconds) -
                     Frames(BasePopup::kPanelHideSeconds) - 1);
    EXPECT_TRUE(popup->isActive);
    engine.Frame();  // 0.25 s
    EXPECT_FALSE(popup->isActive);
    EXPECT_FALSE(popup->background->gameObject()->activeSelf());
    EXPECT_NEAR(popup->background->alpha(), 0.0f, 1e-5f);
}

TEST_F(UiTest, FadeAndPopupAnimationsFollowTheirEases) {
    UIController* controller = MakeController();
    CountingPopup* popup = MakePopup("Store");
    engine::UiImage& fade = *controller->fadeScreenImage;
    // One animation to sample: how to start it, how to read its value, and the ease, duration and
    // end values it should follow.
    struct Case {
        const char* what;
        std::function<void()> start;
        std::function<float()> read;
        engine::Ease ease;
        float seconds, from, to;
    };
    const Case cases[] = {
        {"popup background on open", [&] { popup->OnOpen(); },
         [&] { return popup->background->alpha(); }, engine::Ease::OutExpo, BasePopup::kOpenSeconds,
         0.0f, 1.0f},
        {"popup panel on open", [&] { popup->OnOpen(); },
         [&] { return popup->container->transform().localScale().x; }, engine::Ease::OutExpo,
         BasePopup::kOpenSeconds, 0.0f, 1.0f},
        {"popup background on close",
         [&] {
             // The popup is opened fully first, so that the closing fade starts from alpha 1.
             popup->OnOpen();
             engine.RunFrames(Frames(BasePopup::kOpenSeconds));
             popup->OnClose();
         },
         [&] { return popup->background->alpha(); }, engine::Ease::InExpo,
         BasePopup::kBackgroundCloseSeconds, 1.0f, 0.0f},
        {"fade covering", [&] { controller->StartFadeScreen(nullptr); },
         [&] { return fade.alpha(); }, engine::Ease::InBack, UIController::kFadeSeconds, 0.0f,
         1.0f},
        {"fade uncovering",
         [&] {
             // The uncovering is tested by itself, so the cover it starts from is set by hand.
             fade.SetAlpha(1.0f);
             controller->EndFadeScreen();
         },
         [&] { return fade.alpha(); }, engine::Ease::OutBack, UIController::kFadeSeconds, 1.0f,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        // Samples a quarter and a half of the way: far apart for any two eases.
        const int total = Frames(c.seconds);
        int done = 0;
        for (int frames : {total / 4, total / 2}) {
            // Sample points count from the start, so just the difference is run: for a total of 30
            // frames, 7 and then 8 more to reach 15.
            engine.RunFrames(frames - done);
            done = frames;
            // The fraction of the duration that has passed, taken from the frames really run: 15
            // frames of a 0.5 s animation give 15 / 60 / 0.5 = 0.5.
            const float t = static_cast<float>(frames) / 60.0f / c.seconds;
            // Back eases leave the 0 to 1 range. InBack is negative through the first half, so the
            // covering fade's alpha is expected to dip below 0 here and must not be clamped.
            EXPECT_NEAR(c.read(), c.from + (c.to - c.from) * engine::EvaluateEase(c.ease, t), 2e-3f)
                << "after " << frames << " frames";
        }
        engine.RunSeconds(c.seconds + 0.5f);  // every step of the case has ended
    }
}

TEST_F(UiTest, PopupReopenedDuringItsCloseStaysOpen) {
    CountingPopup* popup = MakePopup("Store");
    popup->OnOpen(nullptr, nullptr);
    engine.RunFrames(Frames(BasePopup::kOpenSeconds));
    popup->OnClose(nullptr);
    // 3 frames into the close, before the panel is hidden at frame 8, so both hiding steps are
    // still pending when the popup reopens.
    engine.RunFrames(3);
    popup->OnOpen(nullptr, nullptr);
    // Runs well past frames 8 and 15, where steps left over from the close would have hidden the
    // panel and then the background.
    engine.RunFrames(Frames(BasePopup::kOpenSeconds));
    EXPECT_TRUE(popup->isActive);
    EXPECT_TRUE(popup->container->activeSelf());
    EXPECT_TRUE(popup->background->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(popup->background->alpha(), 1.0f);
}

TEST_F(UiTest, PopupWithoutPartsKeepsItsTimingAndDestroyedPopupIsSafe) {
    // Has neither background nor container, so the callbacks and isActive must keep their timing
    // with nothing to animate.
    auto* bare = Element("Bare")->AddComponent<CountingPopup>();
    int shown = 0;
    int nexts = 0;
    bare->OnOpen([&] { ++shown; }, nullptr);
    engine.RunFrames(Frames(BasePopup::kOpenSeconds));
    EXPECT_EQ(shown, 1);
    bare->OnClose([&] { ++nexts; });
    engine.RunFrames(Frames(BasePopup::kBackgroundCloseSeconds));
    EXPECT_EQ(nexts, 1);
    EXPECT_FALSE(bare->isActive);

    CountingPopup* popup = MakePopup("Spin");
    popup->OnOpen(nullptr, nullptr);
    popup->OnClose([&] { ++nexts; });
    // Destroyed with the close still under way: its remaining steps must not touch the popup, yet
    // the caller's action has to run and raise the count from 1 to 2.
    scene().Destroy(popup->gameObject());
    engine.RunFrames(30);
    EXPECT_EQ(nexts, 2) << "the next action is the caller's and still runs";
}

}  // namespace
}  // namespace uitest
