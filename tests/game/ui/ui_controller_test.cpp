// UIController: canvas match and raised objects per display, the fade, the
// coin counter's two crediting effects and the singleton.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "game/events/game_events.h"
#include "tests/game/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::Vec3;

struct DisplayCase {
    int width, height;
    float expectedMatch;  // the scene sets 0.5 and it may stay
    float riseOffset300;  // the main-menu logo's rise
    float riseOffset200;  // the gameplay bottom group's rise
};

// Each case builds its own controller, because the match weight is checked after the frame that
// runs the controller's start step. The display size must therefore be set before that frame.
TEST_F(UiTest, CanvasMatchAndCalibrationFollowTheRoundedAspect) {
    const DisplayCase cases[] = {
        {1080, 1920, 0.5f, 0.0f, 0.0f},      // 0.5625 rounds to 0.56: weight and objects stay
        {1080, 2160, 0.0f, 150.0f, 100.0f},  // 0.5: match width, raise by (1 - r) x offset
        {1536, 2048, 1.0f, 0.0f, 0.0f},      // 0.75: match height
        {1188, 2160, 0.0f, 135.0f, 90.0f},   // 0.55: the rise jumps in just below 0.56
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UseDisplay(c.width, c.height);
        // The scaler outlives the cases, so it goes back to 0.5 each time; otherwise the weight
        // left by the case before could pass for this one's result.
        scaler->SetMatchWidthOrHeight(0.5f);
        UIController* controller = MakeController();
        engine.Frame();  // the controller's start step
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), c.expectedMatch);

        engine::GameObject* logo = Element("Logo");
        engine::GameObject* bottom = Element("Bottom");
        // Both objects start away from zero, which shows that the rise is added to the current y
        // and that x stays as it was. At 1080x2160 the logo goes from 400 to 550 and the bottom
        // group from -800 to -700.
        logo->transform().SetLocalPosition(Vec3{10.0f, 400.0f, 0.0f});
        bottom->transform().SetLocalPosition(Vec3{-5.0f, -800.0f, 0.0f});
        controller->CalibrationObject(logo, 300.0f);
        controller->CalibrationObject(bottom, 200.0f);
        EXPECT_FLOAT_EQ(logo->transform().localPosition().x, 10.0f);
        EXPECT_NEAR(logo->transform().localPosition().y, 400.0f + c.riseOffset300, 1e-3f);
        EXPECT_NEAR(bottom->transform().localPosition().y, -800.0f + c.riseOffset200, 1e-3f);
        // The controller has to be gone before the next case makes its own, since the first one to
        // wake keeps the instance.
        scene().DestroyImmediate(controller->gameObject());
        scene().DestroyImmediate(logo);
        scene().DestroyImmediate(bottom);
    }
}

TEST_F(UiTest, StartShowsTheStoredCoins) {
    LocalStorage::SetNumberOfCoin(1234);
    UIController* controller = MakeController();
    engine.Frame();
    EXPECT_EQ(controller->coinText->text(), "1234");
}

// A second controller neither replaces the first nor is destroyed by it. It does not inherit the
// role either: once the first is gone the instance is empty, though the second still lives.
TEST_F(UiTest, FirstControllerToWakeStaysTheInstance) {
    UIController* first = MakeController();
    UIController* second = MakeController();
    EXPECT_EQ(UIController::instance.get(), first);
    EXPECT_TRUE(second->IsAlive());
    scene().DestroyImmediate(first->gameObject());
    EXPECT_FALSE(UIController::instance);
}

TEST_F(UiTest, FadeCoversRunsTheStepAndUncovers) {
    UIController* controller = MakeController();
    engine.Frame();
    engine::UiImage& fade = *controller->fadeScreenImage;
    int steps = 0;
    float alphaAtStep = -1.0f;
    // The alpha is read inside the step, as later frames change it again.
    controller->StartFadeScreen([&] {
        ++steps;
        alphaAtStep = fade.alpha();
    });
    // The fixture leaves the image inactive with alpha 1, so the call itself must switch it on and
    // reset it to clear before any frame runs.
    EXPECT_TRUE(fade.gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(fade.alpha(), 0.0f);
    EXPECT_EQ(fade.color().r, 0.0f) << "the fade keeps its colour";

    // Stopping one frame short and then running a single frame pins the step to the exact frame
    // where the cover completes. The uncovering below is checked the same way and takes equally
    // long.
    engine.RunFrames(Frames(UIController::kFadeSeconds) - 1);
    EXPECT_EQ(steps, 0);
    engine.Frame();
    EXPECT_EQ(steps, 1);
    EXPECT_FLOAT_EQ(alphaAtStep, 1.0f) << "the step runs while the display is covered";

    engine.RunFrames(Frames(UIController::kFadeSeconds) - 1);
    EXPECT_TRUE(fade.gameObject()->activeSelf());
    engine.Frame();
    EXPECT_FALSE(fade.gameObject()->activeSelf());
    EXPECT_NEAR(fade.alpha(), 0.0f, 1e-5f);
    EXPECT_EQ(steps, 1);
}

TEST_F(UiTest, FadeWithoutAnImageStillRunsItsStep) {
    UIController* controller = MakeController();
    controller->fadeScreenImage.Reset();
    int steps = 0;
    controller->StartFadeScreen([&] { ++steps; });
    // An empty step is accepted as well and adds nothing to the count.
    controller->StartFadeScreen(nullptr);
    engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
    EXPECT_EQ(steps, 1);
}

TEST_F(UiTest, PulseCreditsAtOnceAndShowsTheNumberAtItsPeak) {
    LocalStorage::SetNumberOfCoin(100);
    UIController* controller = MakeController();
    engine.Frame();
    engine::GameObject* number = controller->coinText->gameObject();
    int completed = 0;
    std::vector<int> deltas;
    // Declared after the vector its handler writes to, so it is destroyed first.
    engine::ScopedConnection watch = game_events::coinsChanged.Connect(
        [&](const game_events::CounterChanged& e) { deltas.push_back(e.delta); });
    controller->StartScaleCoin(50, [&] { ++completed; });
    EXPECT_TRUE(controller->isFlyingCoin);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 150) << "stored at once";
    EXPECT_EQ(deltas, std::vector<int>{50}) << "announced, with no level controller in the scene";
    EXPECT_EQ(controller->coinText->text(), "100") << "the counter waits for the pulse";

    // The pulse grows for one kPulseSeconds and shrinks for another. The text changes between the
    // two, while the guard and the callback wait for the end of the second.
    engine.RunFrames(Frames(UIController::kPulseSeconds));
    EXPECT_EQ(controller->coinText->text(), "150");
    EXPECT_NEAR(number->transform().localScale().x, UIController::kPulseScale, 1e-4f);
    EXPECT_TRUE(controller->isFlyingCoin);

    engine.RunFrames(Frames(UIController::kPulseSeconds) - 1);
    EXPECT_TRUE(controller->isFlyingCoin);
    EXPECT_EQ(completed, 0);
    engine.Frame();
    EXPECT_FALSE(controller->isFlyingCoin);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(number->transform().localScale().x, 1.0f, 1e-4f);
}

TEST_F(UiTest, FlyInCreditsAtOnceAndHoldsTheGuardHalfASecondAfterArrival) {
    LocalStorage::SetNumberOfCoin(10);
    UIController* controller = MakeController();
    engine.Frame();
    int completed = 0;
    controller->StartFlyViewCoin(Vec3{1.0f, -2.0f, 0.0f}, 0, [&] { ++completed; });
    EXPECT_TRUE(controller->isFlyingCoin) << "even for 0 coins";
    // Started in the same frame as the empty flight, so both run side by side: 10 + 0 + 25 gives
    // 35 at once, while the counter still reads 10. A null callback is allowed, which leaves one
    // completion to count.
    controller->StartFlyViewCoin(Vec3{}, 25, nullptr);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 35);
    EXPECT_EQ(controller->coinText->text(), "10");

    // The flight lasts two pulse lengths; the hold that follows keeps both the guard and the
    // callback back until its last frame.
    const int arrival = Frames(2.0f * UIController::kPulseSeconds);
    engine.RunFrames(arrival);
    EXPECT_EQ(controller->coinText->text(), "35") << "the counter shows the coins on arrival";
    engine.RunFrames(Frames(UIController::kFlyEndHoldSeconds) - 1);
    EXPECT_TRUE(controller->isFlyingCoin);
    EXPECT_EQ(completed, 0);
    engine.Frame();
    EXPECT_FALSE(controller->isFlyingCoin);
    EXPECT_EQ(completed, 1);
}

TEST_F(UiTest, CoinEffectsReleaseTheGuardWhenTheCounterIsDestroyed) {
    UIController* controller = MakeController();
    engine.Frame();
    int completed = 0;
    controller->StartScaleCoin(5, [&] { ++completed; });
    controller->StartFlyViewCoin(Vec3{}, 7, [&] { ++completed; });
    scene().Destroy(controller->coinText->gameObject());
    // Long enough for the slower effect, the flight with its hold, plus one spare frame. The new
    // in-memory store starts without coins, so 5 + 7 leaves 12.
    engine.RunFrames(Frames(2.0f * UIController::kPulseSeconds + UIController::kFlyEndHoldSeconds) +
                     1);
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 12);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(controller->isFlyingCoin) << "the coin buttons are not blocked for good";
}

TEST_F(UiTest, FadeRunsItsStepWhenTheImageIsDestroyedHalfway) {
    UIController* controller = MakeController();
    engine.Frame();
    int steps = 0;
    controller->StartFadeScreen([&] { ++steps; });
    engine.RunFrames(5);
    scene().Destroy(controller->fadeScreenImage->gameObject());
    // Covers both halves of a whole fade, so the count of 1 shows that the step was neither
    // dropped with the image nor run twice.
    engine.RunFrames(2 * Frames(UIController::kFadeSeconds));
    EXPECT_EQ(steps, 1) << "the screen change under the fade is not lost";
}

}  // namespace
}  // namespace uitest
