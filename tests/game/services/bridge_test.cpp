// Bridge: find-or-create and the quit, rewarded videos through AdsManager
// (reward only after the whole video, never on an early close, always in a
// later frame), and the web pages it opens (only http and https).
#include "game/services/bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/input.h"
#include "engine/platform/url_opener.h"
#include "engine/render/camera.h"
#include "engine/resources/asset_cache.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/game_types.h"
#include "game/services/attribution.h"
#include "game/ui/rewarded_video_overlay.h"
#include "tests/game/services/local_ads.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Converts seconds to frames at 60 per second, rounding to the nearest for values from zero up:
// 1.2 gives 72, 1.1 gives 66 and 0 gives 0.
int Frames(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }

// Sets up what a tap on a real overlay needs: a screen size, input, an event system and a main
// camera. Rewards and opened addresses are collected in members, so a test acts, runs frames and
// then compares them.
class BridgeTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine::Screen::SetSize(1080, 1920);
        engine::TweenManager::Of(engine);
        engine::Input::Of(engine);
        engine::EventSystem::Of(engine);
        engine::GameObject* cameraObject = Make("Main Camera");
        // Tap converts its point through Camera::main(), for which this camera carries the tag.
        cameraObject->SetTag("MainCamera");
        cameraObject->AddComponent<engine::Camera>()->SetOrthographicSize(9.6f);
        // Records addresses instead of opening them, so no browser starts during a test.
        engine::SetUrlOpenHandler([this](const std::string& url) { opened.push_back(url); });
    }

    /// Waits for a video of the ad SDK, then shows it; its reward counts into `rewards`.
    RewardedVideoOverlay* ShowVideo() {
        Bridge* bridge = Bridge::Instance();
        // ASSERT macros need a function returning void, so this helper uses EXPECT and leaves it
        // to its callers to assert that the result is not null.
        EXPECT_NE(bridge, nullptr);
        EXPECT_TRUE(
            adstest::RunFramesUntil(engine, [bridge] { return bridge->IsRewardedAdReady(); }));
        bridge->ShowRewardedAd([this] { ++rewards; });
        // Gives null when no overlay is up or the Bridge's video is of another type.
        return dynamic_cast<RewardedVideoOverlay*>(bridge->rewardedVideo());
    }
    /// Frames until the reward of a closed video is on its way to the Bridge's queue.
    bool WaitForRewardInQueue() {
        // The queue holds the reward between the ad SDK handing it over and the Bridge running it.
        // Stopping here lets a test look at the moment before the payout.
        return adstest::RunFramesUntil(
            engine, [] { return Bridge::instance->ExecuteOnMainThread.size() > 0; }, 120);
    }

    /// Taps the display at the centre of `object`, press and release in one frame.
    void Tap(engine::GameObject& object) {
        const auto corners = engine::RectTransform::Of(object).GetWorldCorners();
        // Corners 0 and 2 lie on a diagonal, so their average is the centre: (-1, -2) and (3, 4)
        // give (1, 1).
        const engine::Vec3 centre{(corners[0].x + corners[2].x) / 2,
                                  (corners[0].y + corners[2].y) / 2, 0.0f};
        const engine::Vec2 screen = engine::Camera::main()->WorldToScreenPoint(centre).xy();
        // Both events are queued before the frame, so that one frame sees the complete click.
        engine::Input::Of(engine).QueuePress(screen);
        engine::Input::Of(engine).QueueRelease(screen);
        engine.Frame();
    }

    // Counts how often the callback passed in ShowVideo has run.
    int rewards = 0;
    std::vector<std::string> opened;
    engine::log::Capture log;
    adstest::LocalAds ads;
};

// Separates two kinds of removal: a duplicate going away leaves the first instance in place, while
// destroying the registered one makes the accessor return null and log an error.
TEST_F(BridgeTest, InstanceFindsOrCreatesOneBridgeAndRefusesAfterTheQuit) {
    Bridge* first = Bridge::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "Bridge");
    EXPECT_EQ(Bridge::Instance(), first);

    // A second Bridge in the scene removes itself and leaves the first registered.
    engine::Ref<engine::GameObject> duplicate(Make("Duplicate"));
    duplicate->AddComponent<Bridge>();
    engine.Frame();
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(Bridge::Instance(), first) << "a duplicate going away is no quit";

    scene().DestroyImmediate(first->gameObject());
    EXPECT_EQ(Bridge::Instance(), nullptr);
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error,
                                     "Instance 'Bridge' already destroyed on application quit"));
}

// The component sits on an object called "Services", so it must be found by its type. A lookup by
// object name would miss it and create a second one.
TEST_F(BridgeTest, InstanceUsesABridgePlacedInTheScene) {
    Bridge* placed = Make("Services")->AddComponent<Bridge>();
    EXPECT_EQ(Bridge::Instance(), placed);
    EXPECT_EQ(scene().Find("Bridge"), nullptr) << "nothing is created";
}

// Walks the timeline frame by frame. A length of 1.2 seconds is 72 frames: after 70 the close
// button is still hidden, and after 73 the reward is ready. The payout is then checked on both
// sides of a single frame.
TEST_F(BridgeTest, RewardComesOnlyAfterTheWholeVideoAndInALaterFrame) {
    RewardedVideoOverlay* video = ShowVideo();
    ASSERT_NE(video, nullptr);
    // Both buttons are dereferenced further down, so the test stops here if either is missing.
    ASSERT_TRUE(video->btnClose && video->btnSkip);
    EXPECT_TRUE(video->isShowing());
    EXPECT_NEAR(video->length(), 1.2f, 0.05f) << "the countdown is the video's length";
    engine.RunFrames(Frames(video->length()) - 2);
    EXPECT_FALSE(video->btnClose->activeInHierarchy()) << "no close button before the end";
    EXPECT_TRUE(video->btnSkip->activeInHierarchy());
    engine.RunFrames(3);
    ASSERT_TRUE(video->isRewardReady());
    EXPECT_FALSE(video->btnSkip->activeInHierarchy());

    // The ad SDK grants at the end of the video, before the close.
    ASSERT_TRUE(WaitForRewardInQueue());
    EXPECT_EQ(rewards, 0) << "not in the frame that hands it over";
    engine.Frame();
    EXPECT_EQ(rewards, 1);
    // Lets the close button finish growing before the tap, which aims at the centre of its current
    // corners.
    engine.RunFrames(Frames(RewardedVideoOverlay::kCloseGrowSeconds) + 1);
    Tap(*video->btnClose);
    EXPECT_FALSE(video->isShowing());
    // Extra frames after the close, so that a second payout at that point would be noticed.
    engine.RunFrames(6);
    EXPECT_EQ(rewards, 1) << "once";
}

// Each case ends the video at a different moment, then runs a few frames to catch a late reward.
TEST_F(BridgeTest, ClosingBeforeTheEndGrantsNothing) {
    struct Case {
        const char* name;
        float secondsWatched;
        bool bySkipButton;
    };
    // One frame is added to each time, giving 1, 61 and 67 frames. The last is close to the end
    // but still short of the 72 frames that the video takes.
    for (const Case& c : {Case{"skip at once", 0.0f, true}, Case{"skip after 1 s", 1.0f, true},
                          Case{"close just before the end", 1.1f, false}}) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the three cases, so the count starts again for each.
        rewards = 0;
        RewardedVideoOverlay* video = ShowVideo();
        ASSERT_NE(video, nullptr);
        engine.RunFrames(Frames(c.secondsWatched) + 1);
        // Makes sure the case really is an early close; past the end, a reward would be correct.
        ASSERT_FALSE(video->isRewardReady());
        if (c.bySkipButton) {
            Tap(*video->btnSkip);
        } else {
            // The close button is hidden until the end and cannot be tapped yet, so its handler is
            // called directly.
            video->OnClickClose();
        }
        EXPECT_FALSE(video->isShowing());
        engine.RunFrames(6);
        EXPECT_EQ(rewards, 0);
    }
}

// The second callback must neither replace the first nor wait behind it. After the video has been
// watched and closed, the first has run once and the second not at all.
TEST_F(BridgeTest, ARequestWhileAVideoIsUpIsDropped) {
    RewardedVideoOverlay* video = ShowVideo();
    ASSERT_NE(video, nullptr);
    int second = 0;
    Bridge::Instance()->ShowRewardedAd([&second] { ++second; });
    // One frame past the video's length, so the close that follows comes after the end.
    engine.RunFrames(Frames(video->length()) + 1);
    video->OnClickClose();
    ASSERT_TRUE(adstest::RunFramesUntil(engine, [this] { return rewards > 0; }));
    engine.RunFrames(6);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(BridgeTest, AMissingOverlayTemplateShowsNothingAndSaysWhy) {
    Bridge* bridge = Bridge::Instance();
    // The video must be ready first, so that the missing template is the only thing left to stop
    // the display.
    ASSERT_TRUE(adstest::RunFramesUntil(engine, [bridge] { return bridge->IsRewardedAdReady(); }));
    auto roots = engine::ResourcePaths::Roots();
    engine::ResourcePaths::ClearRoots();
    // A template loaded earlier could still come from the cache, so removing the roots alone would
    // not make it missing.
    engine::Resources::ClearCache();
    bridge->ShowRewardedAd([this] { ++rewards; });
    // The roots go back in their former order before further frames run.
    for (const auto& root : roots) engine::ResourcePaths::AddRoot(root);
    EXPECT_TRUE(log.ContainsFragment(
        engine::log::Level::Error, "Cannot show a rewarded video: template \"UI/RewardedVideo\""));
    engine.RunFrames(12);
    EXPECT_EQ(rewards, 0);
}

// Stands in for the analytics service, with readiness switched by the test. It starts as not
// ready, so events sent at first have to be held by the Bridge.
class RecordingAnalytics : public AnalyticsService {
public:
    bool IsReady() const override { return ready; }
    // Stores an owned string, because a string_view may not outlive the call.
    void LogEvent(std::string_view name) override { events.emplace_back(name); }
    bool ready = false;
    std::vector<std::string> events;
};

// Sends to both services in turn. Attribution has its event after one frame, while analytics
// receives nothing until it reports ready and then gets the held events together with the new one,
// in the order they were sent.
TEST_F(BridgeTest, AnalyticsWaitsForReadinessWhileAttributionGoesOutInTheNextStep) {
    Bridge* bridge = Bridge::Instance();
    RecordingAnalytics analytics;
    adstest::RecordingAttribution attribution;
    bridge->analytics = &analytics;
    bridge->attribution = &attribution;
    bridge->SendEventToAnalytics("LevelLoaded_01");
    bridge->SendEventToAttribution("abc123");
    bridge->SendEventToAnalytics("Hint_01");
    EXPECT_TRUE(attribution.events.empty()) << "not from inside the call";
    engine.Frame();
    EXPECT_EQ(attribution.events, std::vector<std::string>{"abc123"});
    engine.RunFrames(5);
    EXPECT_TRUE(analytics.events.empty()) << "kept while analytics is not ready";
    EXPECT_FALSE(bridge->IsAnalyticsReady());

    analytics.ready = true;
    bridge->SendEventToAnalytics("LevelLoaded_02");
    engine.Frame();
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"LevelLoaded_01", "Hint_01", "LevelLoaded_02"}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Hint_01"));
    // Both services are locals of this test, so the Bridge lets go of them before they are
    // destroyed.
    bridge->analytics = nullptr;
    bridge->attribution = nullptr;
}

TEST_F(BridgeTest, StorePageAndPrivacyPolicyOpenTheirSettings) {
    Bridge* bridge = Bridge::Instance();
    ASSERT_NE(bridge, nullptr);
    bridge->OpenRate();
    bridge->PrivacyPolicy();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
    EXPECT_NE(opened[0], opened[1]);
}

TEST(UrlOpenerTest, OnlyHttpAndHttpsAddressesWithAHostAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    for (const Case& c :
         {Case{"https://inkway.example.com/privacy", true}, Case{"http://example.com", true},
          Case{"HTTPS://EXAMPLE.COM/a?b=c#d", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"market://details?id=x", false},
          Case{"httpx://example.com", false}, Case{"https://", false}, Case{"https:///path", false},
          Case{"https://exa mple.com", false}, Case{"https://example.com/\n", false},
          Case{"", false}, Case{"example.com", false}}) {
        std::string reason;
        EXPECT_EQ(engine::IsOpenableUrl(c.url, reason), c.openable) << c.url;
        if (!c.openable) {
            EXPECT_FALSE(reason.empty()) << c.url;
        }
    }
}

// Covers both outcomes: a refused address returns false, leaves a warning and does not reach the
// handler, while an accepted one returns true.
TEST(UrlOpenerTest, RefusedAddressesNeverReachThePlatformAndAreLogged) {
    std::vector<std::string> opened;
    engine::SetUrlOpenHandler([&opened](const std::string& url) { opened.push_back(url); });
    engine::log::Capture log;
    EXPECT_FALSE(engine::OpenUrl("intent://scan/#Intent;scheme=zxing;end"));
    EXPECT_TRUE(
        log.ContainsFragment(engine::log::Level::Warning, "Refused to open \"intent://scan/"));
    EXPECT_TRUE(opened.empty());
    // The handler refers to a local vector, so it is removed before the test ends. That also
    // leaves the next call without a handler.
    engine::SetUrlOpenHandler(nullptr);

    // Without a display an accepted address is only logged.
    EXPECT_TRUE(engine::OpenUrl("https://example.com/page"));
    EXPECT_TRUE(
        log.Contains(engine::log::Level::Info, "No display: would open https://example.com/page"));
}

}  // namespace
