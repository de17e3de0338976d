// ButtonRewarded: its look follows whether the ad SDK has a video, on the
// local networks' real threads; the fallback network's video does not count.
#include "game/ui/button_rewarded.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "tests/game/services/local_ads.h"

namespace {

using adstest::Behaviour;
using adstest::RunFramesUntil;

// The tests tell the two looks apart only by which child object is active, so both children and
// the button itself are kept in members.
class ButtonRewardedTest : public adstest::AdsTest {
protected:
    /// A button with its two looks; starts in the next frame.
    ButtonRewarded* MakeButton() {
        engine::GameObject* object = Make("BtnVideo");
        button = object->AddComponent<engine::Button>();
        available = Make("Available", &object->transform());
        unavailable = Make("Unavailable", &object->transform());
        auto* rewarded = object->AddComponent<ButtonRewarded>();
        // The references are set after AddComponent but before the next frame, since the component
        // starts in that frame and has to find both looks by then.
        rewarded->availableObject = engine::Ref<engine::GameObject>(available);
        rewarded->unavailableObject = engine::Ref<engine::GameObject>(unavailable);
        return rewarded;
    }
    // Each check demands exactly one active look, so with both or neither active both checks are
    // false; one is not the negation of the other.
    bool ShowsAvailable() const { return available->activeSelf() && !unavailable->activeSelf(); }
    bool ShowsUnavailable() const { return !available->activeSelf() && unavailable->activeSelf(); }

    engine::Button* button = nullptr;
    engine::GameObject* available = nullptr;
    engine::GameObject* unavailable = nullptr;
};

TEST_F(ButtonRewardedTest, WithAVideoAtStartTheAvailableLookShowsAtOnceAndNothingWaits) {
    StartWithSdkVideo();
    ButtonRewarded* rewarded = MakeButton();
    engine.Frame();
    EXPECT_TRUE(ShowsAvailable());
    EXPECT_EQ(rewarded->waitingChecks(), 0);
    EXPECT_EQ(rewarded->button.get(), button);
}

TEST_F(ButtonRewardedTest, WithoutAVideoItWaitsAndSwitchesWithinAFrameOfTheLoad) {
    // The latency keeps the SDK without a video through the first frame, so the waiting state can
    // be seen before the load.
    ads.Configure(Behaviour(R"("initLatency": 0.15)"));
    ButtonRewarded* rewarded = MakeButton();
    // Called for its effect alone: the wait below reads AdsManager::instance without a null check,
    // so the manager has to exist by then.
    AdsManager::Instance();
    engine.Frame();
    EXPECT_TRUE(ShowsUnavailable());
    EXPECT_EQ(rewarded->waitingChecks(), 1);
    ASSERT_TRUE(RunFramesUntil(engine, [] { return AdsManager::instance->IsRewardedAdReady(); }));
    // The wait can stop right after the load, before the button has looked again, hence one more
    // frame.
    engine.Frame();
    EXPECT_TRUE(ShowsAvailable());
    EXPECT_EQ(rewarded->waitingChecks(), 0);
}

TEST_F(ButtonRewardedTest, AClickThatStartsTheVideoChecksAgainUntilTheNextLoad) {
    StartWithSdkVideo();
    ButtonRewarded* rewarded = MakeButton();
    // The screen binds its handler as it wakes, before the check attaches at start.
    button->AddListener([this] { Request(); });
    engine.Frame();
    ASSERT_TRUE(ShowsAvailable());
    button->Click();
    engine.Frame();
    EXPECT_TRUE(ShowsUnavailable()) << "the video on display is spent";
    EXPECT_TRUE(button->interactable()) << "clickable in both looks";
    WatchToEndAndClose();
    ASSERT_TRUE(RunFramesUntil(engine, [this] { return ShowsAvailable(); }));
    EXPECT_EQ(rewarded->waitingChecks(), 0);
}

TEST_F(ButtonRewardedTest, OnlyTheFallbackHavingAVideoShowsUnavailableYetAClickGetsOne) {
    // A fill rate of 0 leaves the SDK with nothing to show, while the start condition waits until
    // the fallback holds a video, so only the fallback can serve the request.
    ads.Configure(Behaviour(R"("fillRate": 0)"));
    Start([] { return adstest::Backup() && adstest::Backup()->HasVideo("backup-unit"); });
    MakeButton();
    engine.RunFrames(3);
    EXPECT_TRUE(ShowsUnavailable());
    // No handler is bound to the button in this test, so the request is made directly in place of
    // a click.
    Request();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->isShowing());
}

}  // namespace
