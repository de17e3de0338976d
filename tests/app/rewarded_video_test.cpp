// The rewarded video end to end in the real main scene: a win's Extra coin
// plays a house video from the local ad SDK (its worker thread, its latency
// on the engine's clock) and pays the multiplied coins once it has played to
// the end.
#include <algorithm>

#include "game/services/bridge.h"
#include "game/ui/rewarded_video_overlay.h"
#include "tests/app/app_fixture.h"

namespace apptest {
namespace {

TEST_F(AppTest, ExtraCoinPlaysAVideoAndPaysTheMultipliedCoinsAfterIt) {
    Start(R"({"events": [{"t": 1.0, "action": "draw_hint"}]})");
    ASSERT_TRUE(RunUntil([&] { return Shown(win()); }, 20.0f));
    ASSERT_TRUE(RunUntil([] { return Bridge::Instance()->IsRewardedAdReady(); }, 10.0f));

    win()->OnClickExtraCoin();
    const int multiplier = win()->GetExtra(win()->point->transform().position().x);
    auto* video = dynamic_cast<RewardedVideoOverlay*>(Bridge::Instance()->rewardedVideo());
    ASSERT_TRUE(video && video->isShowing());
    EXPECT_NEAR(video->length(), 5.0f, 0.1f) << "a house video";
    ASSERT_TRUE(RunUntil([&] { return video->isRewardReady(); }, 6.0f));
    const auto paid = [&] { return !Events("coins_changed").empty(); };
    ASSERT_TRUE(RunUntil(paid, 1.0f));
    video->OnClickClose();
    // The close comes back from the network's worker thread.
    ASSERT_TRUE(RunUntil([&] { return !Events("ad_closed").empty(); }, 1.0f));

    EXPECT_EQ(Events("coins_changed")[0]["delta"], 50 * multiplier);
    std::vector<std::string> ads;
    for (const auto& e : Trace()) {
        const std::string name = e.value("event", "");
        if (name.rfind("ad_", 0) == 0 && name != "ad_loaded") ads.push_back(name);
    }
    // The reward and the revenue reach the main thread through two queues
    // (the ad SDK's and the manager's), so either may come first; both come
    // once, between the show and the close.
    ASSERT_EQ(ads.size(), 4u);
    EXPECT_EQ(ads.front(), "ad_shown");
    EXPECT_EQ(ads.back(), "ad_closed");
    std::vector<std::string> middle(ads.begin() + 1, ads.end() - 1);
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<std::string>{"ad_paid", "ad_rewarded"}));
    EXPECT_TRUE(Events("log_error").empty()) << Events("log_error").front().dump();
}

}  // namespace
}  // namespace apptest
