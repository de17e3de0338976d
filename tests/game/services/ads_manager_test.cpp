// AdsManager on the local networks' real worker threads: the reward of a
// video watched to the end, early closes, the fallback network, failed
// loads, the inspector and the revenue record, each forced by settings.
#include "game/services/ads_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/event_system.h"
#include "game/events/game_events.h"
#include "game/game_types.h"
#include "game/services/attribution.h"
#include "game/services/bridge.h"
#include "game/ui/rewarded_video_overlay.h"
#include "tests/game/services/local_ads.h"
#include "tests/support/test_support.h"

namespace {

using adstest::Backup;
using adstest::Behaviour;
using adstest::RunFramesUntil;
using adstest::Sdk;

using AdsManagerTest = adstest::AdsTest;
using adstest::RecordingAttribution;

// The request, the watching and the close run on the test's own thread, while the ad callbacks
// come in as frames run. The test therefore waits for the first "complete" in the journal, then
// lets things settle before it counts, so that a second completion would show up as 2.
TEST_F(AdsManagerTest, AVideoWatchedToTheEndCompletesOnceOnTheMainThreadAfterTheReward) {
    StartWithSdkVideo();
    Request();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->isShowing());
    EXPECT_FALSE(Bridge::Instance()->IsRewardedAdReady()) << "the video on display is spent";
    WatchToEndAndClose();
    ASSERT_TRUE(RunFramesUntil(engine, [this] { return Count("complete") > 0; }));
    Settle();
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_EQ(Count("rewarded"), 1);
    // Looks up the first position of each entry. A missing "rewarded" gives end() and fails the
    // comparison, but a missing "complete" alone would pass it, so the two counts above are needed
    // as well.
    EXPECT_LT(std::find(journal.begin(), journal.end(), "rewarded"),
              std::find(journal.begin(), journal.end(), "complete"));
    // The size is asserted because index 0 is read next.
    ASSERT_EQ(completeThreads.size(), 1u);
    EXPECT_EQ(completeThreads[0], std::this_thread::get_id());
    EXPECT_TRUE(RunFramesUntil(engine, [] { return AdsManager::instance->IsRewardedAdReady(); }))
        << "the close loads the next video";
}

// Compares the thread noted at the load with the thread that runs the test, which is the one
// driving the frames.
TEST_F(AdsManagerTest, TheFirstLoadIsAskedForOnTheMainThread) {
    // The ad SDK reports its start-up from its own thread; the load that
    // follows goes through the SDK's main-thread executor.
    StartWithSdkVideo();
    // With exactly one request so far, the last load thread is also the thread of the first load.
    ASSERT_EQ(Sdk()->loadRequests(), 1);
    EXPECT_EQ(Sdk()->lastLoadThread(), std::this_thread::get_id());
}

// Uses the number of load requests as the signal: the start makes it 1, and the load after the
// close makes it 2.
TEST_F(AdsManagerTest, AVideoClosedEarlyCallsNothingBackAndTheNextLoadStartsAtTheClose) {
    StartWithSdkVideo();
    ASSERT_EQ(Sdk()->loadRequests(), 1);
    Request();
    RewardedVideoOverlay* overlay = Overlay();
    ASSERT_TRUE(overlay && overlay->isShowing());
    // A few frames go by first, so the skip lands on a video that is already playing.
    engine.RunFrames(10);
    overlay->OnClickSkip();
    ASSERT_TRUE(RunFramesUntil(engine, [] { return Sdk()->loadRequests() == 2; }));
    // Read straight after the wait, with no frame in between. If the second load had been asked
    // for before the close, this count would still be 0 here.
    EXPECT_EQ(Count("closed"), 1) << "the load follows the close";
    // A callback that must not come can only be ruled out after a late one has had time to arrive,
    // hence the settling before the zero counts.
    Settle();
    EXPECT_EQ(Count("complete"), 0);
    EXPECT_EQ(Count("rewarded"), 0);
}

// No button is pressed here: the closeAfterSeconds setting ends the display by itself after half a
// second, and the test waits for the overlay to disappear.
TEST_F(AdsManagerTest, ThePlayerLeavingBeforeTheEndEarnsNothing) {
    // Settings go in before the start, because the first load is already made during it.
    ads.Configure(Behaviour(R"("closeAfterSeconds": 0.5)"));
    StartWithSdkVideo();
    Request();
    ASSERT_TRUE(RunFramesUntil(engine, [this] { return !Overlay()->isShowing(); }));
    ASSERT_TRUE(RunFramesUntil(engine, [] { return Sdk()->loadRequests() == 2; }));
    Settle();
    EXPECT_EQ(Count("complete"), 0);
}

// One way for a fallback video to end. With watchToEnd the test plays it through and closes it,
// with skip it presses the skip button, and with neither the backup settings must end the display
// by themselves. The value in completes is expected for both "complete" and "rewarded", so a
// reward without a completion fails too.
struct FallbackCase {
    const char* name;
    std::string backup;
    bool watchToEnd;
    bool skip;
    int completes;
};
// GoogleTest finds this overload by argument lookup and prints the case by name in failure
// messages, instead of dumping the struct's bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from the test class, so the parameter interface is mixed in only to
// supply GetParam().
class FallbackTest : public AdsManagerTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackTest, WithoutAnAdSdkVideoTheFallbackServesWithoutAReadinessCheck) {
    const FallbackCase& c = GetParam();
    // A fill rate of 0 leaves the ad SDK without a video, so the request has to go to the
    // fallback.
    ads.Configure(Behaviour(R"("fillRate": 0)"), c.backup);
    // The start is over once the fallback unit holds a video. Backup() is tested first because the
    // condition can run before that network exists.
    Start([] { return Backup() && Backup()->HasVideo("backup-unit"); });
    EXPECT_FALSE(Bridge::Instance()->IsRewardedAdReady())
        << "only the fallback has a video, and it does not count";
    Request();
    RewardedVideoOverlay* overlay = Overlay();
    ASSERT_TRUE(overlay && overlay->isShowing());
    // In the "left_early" case neither branch runs. The frames of the wait below carry the display
    // past its 0.3 seconds, and it closes by itself.
    if (c.watchToEnd) WatchToEndAndClose();
    if (c.skip) {
        engine.RunFrames(5);
        overlay->OnClickSkip();
    }
    ASSERT_TRUE(RunFramesUntil(engine, [] { return Backup()->HasVideo("backup-unit"); }))
        << "the fallback unit is loaded again";
    Settle();
    EXPECT_EQ(Count("complete"), c.completes);
    EXPECT_EQ(Count("rewarded"), c.completes);
    // The entries are kept in one variable so that begin() and end() belong to the same sequence.
    const auto calls = Backup()->journal().entries();
    // One load comes from the start and one from the end of the video. The second is made whether
    // or not the video paid.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Load backup-unit"), 2);
}

// The last argument turns each case name into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there, which is why the names are written like "left_early".
INSTANTIATE_TEST_SUITE_P(Ends, FallbackTest,
                         ::testing::Values(FallbackCase{"completed", Behaviour(), true, false, 1},
                                           FallbackCase{"skipped", Behaviour(), false, true, 0},
                                           FallbackCase{"left_early",
                                                        Behaviour(R"("closeAfterSeconds": 0.3)"),
                                                        false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One setup in which no network has a video. The pair of line and level is the log entry by which
// the test knows that the request has been turned down.
struct EmptyCase {
    const char* name;
    bool useBackup;
    const char* line;
    engine::log::Level level;
};
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class BothEmptyTest : public AdsManagerTest, public ::testing::WithParamInterface<EmptyCase> {};

// Nothing is shown and nothing is called back when both networks are empty, so the log entry is
// the sign to wait for before the zero counts mean anything.
TEST_P(BothEmptyTest, TheRequestIsRefusedAndNothingPays) {
    const EmptyCase& c = GetParam();
    ads.Configure(Behaviour(R"("fillRate": 0)"), Behaviour(R"("fillRate": 0)"), c.useBackup);
    // Both failed loads must be over before the request. Without the fallback the second half of
    // the condition is true at once, since no message about its unit is expected.
    Start([this, &c] {
        return log.Contains(engine::log::Level::Info, "Rewarded ad failed to load.") &&
               (!c.useBackup || log.ContainsFragment(engine::log::Level::Info,
                                                     "Error loading Ad Unit backup-unit"));
    });
    Settle();
    Request();
    ASSERT_TRUE(
        RunFramesUntil(engine, [this, &c] { return log.ContainsFragment(c.level, c.line); }));
    Settle();
    EXPECT_TRUE(!Overlay() || !Overlay()->isShowing());
    EXPECT_EQ(Count("complete"), 0);
    // The fallback's journal is read only where the fallback is allowed. The single load in it is
    // the one from the start.
    if (c.useBackup) {
        const auto calls = Backup()->journal().entries();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Load backup-unit"), 1)
            << "a failed show is not followed by a load";
    }
}

// The two refusals differ in level: a fallback that fails to show is logged as Info, while having
// no source left to ask is logged as Error.
INSTANTIATE_TEST_SUITE_P(Sources, BothEmptyTest,
                         ::testing::Values(EmptyCase{"fallback_empty", true,
                                                     "Error showing Ad Unit backup-unit: NOT_READY",
                                                     engine::log::Level::Info},
                                           EmptyCase{"fallback_not_allowed", false,
                                                     "Rewarded ad is not ready yet.",
                                                     engine::log::Level::Error}),
                         [](const auto& info) { return std::string(info.param.name); });

// One way for the first load to fail, with the message that marks its end.
struct FailedLoadCase {
    const char* name;
    std::string behaviour;
    const char* line;
};
void PrintTo(const FailedLoadCase& c, std::ostream* os) { *os << c.name; }

class FailedLoadTest : public AdsManagerTest,
                       public ::testing::WithParamInterface<FailedLoadCase> {};

// Counts requests twice, after the failed load and after a refused request. Both counts must stay
// at 1, so neither event may trigger a retry.
TEST_P(FailedLoadTest, NoOtherLoadIsMadeThatRun) {
    const FailedLoadCase& c = GetParam();
    // With the fallback switched off, the later request has nowhere else to go and ends in the
    // "not ready" error.
    ads.Configure(c.behaviour, Behaviour(), /*useBackupAdsNetwork=*/false);
    Start([this, &c] { return log.Contains(engine::log::Level::Info, c.line); });
    Settle(12);
    EXPECT_EQ(Sdk()->loadRequests(), 1);
    EXPECT_FALSE(Bridge::Instance()->IsRewardedAdReady());
    Request();
    Settle(12);
    EXPECT_EQ(Sdk()->loadRequests(), 1) << "a refused request loads nothing either";
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "Rewarded ad is not ready yet."));
}

// The "error" case carries the network's own text into the message, while "no_fill" fails without
// an error and gives the shorter line.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedLoadTest,
    ::testing::Values(FailedLoadCase{"error", Behaviour(R"("loadError": "Network timeout")"),
                                     "Rewarded ad failed to load with error: Network timeout"},
                      FailedLoadCase{"no_fill", Behaviour(R"("fillRate": 0)"),
                                     "Rewarded ad failed to load."}),
    [](const auto& info) { return std::string(info.param.name); });

class InspectorTest : public AdsManagerTest, public ::testing::WithParamInterface<bool> {};

// Checks the start-up as a sequence of journal entries, once with the inspector and once without.
// The inspector changes two things: the number of test devices and the call made directly after
// the load.
TEST_P(InspectorTest, OpensRightAfterTheFirstLoadAndAddsTheDeveloperDevice) {
    const bool inspector = GetParam();
    ads.Configure(Behaviour(), Behaviour(), true, inspector);
    StartWithSdkVideo();
    Settle();
    const AdRequestConfiguration config = Sdk()->requestConfiguration();
    EXPECT_EQ(config.childDirectedTreatment, "unspecified");
    // Vectors compare in order, so the simulator must come first and the developer's device
    // second.
    std::vector<std::string> expected = {"SIMULATOR"};
    if (inspector) expected.emplace_back(AdsManager::kDeveloperTestDeviceId);
    EXPECT_EQ(config.testDeviceIds, expected);

    const auto calls = Sdk()->journal().entries();
    // The order matters here: each adapter has its consent entries before "Initialize", and the
    // load comes after that call.
    const std::vector<std::string> startUp = {
        "Consent PartnerNetworkAdapter consent=true",
        "Consent PartnerNetworkAdapter doNotSell=true",
        "InitializeAdapter PartnerNetworkAdapter",
        "Consent BackupAdsAdapter gdpr.consent=true",
        "Consent BackupAdsAdapter privacy.consent=true",
        "SetiOSAppPauseOnBackground true",
        inspector ? "SetRequestConfiguration 2 devices" : "SetRequestConfiguration 1 devices",
        "Initialize",
        "LoadRewardedAd sdk-unit"};
    // Guards begin() + startUp.size() below. Only the front of the journal is compared, because
    // further calls such as "OpenAdInspector" may follow.
    ASSERT_GE(calls.size(), startUp.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + startUp.size()), startUp);
    const auto load = std::find(calls.begin(), calls.end(), "LoadRewardedAd sdk-unit");
    ASSERT_NE(load, calls.end());
    if (inspector) {
        // The load could be the last entry, so the next position is checked before it is read.
        ASSERT_NE(load + 1, calls.end());
        EXPECT_EQ(*(load + 1), "OpenAdInspector");
        EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Ad inspector opened successfully."));
    } else {
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenAdInspector"), 0);
    }
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Initialization complete."));
    EXPECT_TRUE(
        log.Contains(engine::log::Level::Info, "Adapter: PartnerNetworkAdapter is initialized."));
    // An adapter that is not ready is only logged; the initialization above still completes.
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Adapter: SlowAdapter not ready."));
}

INSTANTIATE_TEST_SUITE_P(ShowAdInspector, InspectorTest, ::testing::Bool());

class RevenueTest : public AdsManagerTest, public ::testing::WithParamInterface<int> {};

// The expected value repeats the float division and then widens it, so exact comparison is fair.
// For 12500 the float nearest to 0.0125 is widened, which is not the same number as the double
// 0.0125; dividing in double would fail here.
TEST_P(RevenueTest, IsMicroUnitsOverAMillionInSinglePrecision) {
    const int micros = GetParam();
    ads.Configure(
        Behaviour(R"("revenueMicros": )" + std::to_string(micros) + R"(, "currency": "EUR")"));
    RecordingAttribution attribution;
    std::vector<double> paid;
    events += game_events::adPaid.Connect(
        [&paid](const game_events::AdPaid& e) { paid.push_back(e.revenue); });
    Bridge::Instance()->attribution = &attribution;
    StartWithSdkVideo();
    Request();
    WatchToEndAndClose();
    ASSERT_TRUE(RunFramesUntil(engine, [&attribution] { return !attribution.records.empty(); }));
    const AdRevenueRecord& record = attribution.records[0];
    const double expected = static_cast<double>(static_cast<float>(micros) / 1000000.0f);
    EXPECT_EQ(record.revenue, expected);
    EXPECT_EQ(record.currency, "EUR");
    EXPECT_EQ(record.source, AdRevenueRecord::kSourceAdSdk);
    EXPECT_EQ(record.adRevenueNetwork, "Partner Network");
    EXPECT_TRUE(
        log.Contains(engine::log::Level::Info,
                     fmt::format("Track Rewarded Ad Revenue: {} - Partner Network", expected)));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0], expected);
    // The attribution object lives on this test's stack, so the Bridge's pointer to it is cleared
    // before it goes out of scope.
    Bridge::instance->attribution = nullptr;
}

// The values run from a single micro unit to 2000000000, which still fits a 32-bit int and gives
// exactly 2000.
INSTANTIATE_TEST_SUITE_P(Micros, RevenueTest, ::testing::Values(12500, 1, 1234567, 2000000000));

// Here the load succeeds and the display fails. Unlike a failed show of the fallback, this one is
// followed by a new load, so the second request is the signal to wait for.
TEST_F(AdsManagerTest, AShowFailureReloadsAndPaysNothing) {
    ads.Configure(Behaviour(R"("showError": "Renderer lost")"), Behaviour(), false);
    StartWithSdkVideo();
    Request();
    ASSERT_TRUE(RunFramesUntil(engine, [] { return Sdk()->loadRequests() == 2; }));
    Settle();
    EXPECT_EQ(Count("complete"), 0);
    EXPECT_TRUE(!Overlay() || !Overlay()->isShowing());
}

// Follows one instance through its life: created on first access, returned again, kept when a
// duplicate appears, and refused after its own object is destroyed.
TEST_F(AdsManagerTest, TheAccessorFindsOrCreatesOneAdsManagerAndWarnsAfterTheQuit) {
    AdsManager* first = AdsManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->name(), "AdsManager");
    EXPECT_EQ(AdsManager::Instance(), first);
    // The reference turns false once its object is destroyed, which is how the duplicate's removal
    // is seen after the next frame.
    engine::Ref<engine::GameObject> duplicate(Make("Second"));
    duplicate->AddComponent<AdsManager>();
    engine.Frame();
    EXPECT_FALSE(duplicate) << "a second one removes itself";
    EXPECT_EQ(AdsManager::Instance(), first);
    // Destroying the registered instance, unlike the duplicate, counts as the quit: from here the
    // accessor creates nothing and returns null.
    scene().DestroyImmediate(first->gameObject());
    EXPECT_EQ(AdsManager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning,
                             "[Singleton] Instance 'AdsManager' already destroyed on application "
                             "quit. Won't create again - returning null."));
}

}  // namespace
