// The one cross-promotion panel: moved between the screens' containers,
// revealed with a cached entry picked anew on every show after a delay of
// game time, and its tap.
#include "game/services/cross_ads_panel.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/net/reachability.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/video/video_player.h"
#include "game/services/bridge.h"
#include "tests/game/services/cross_ads_fixture.h"

namespace crossadstest {
namespace {

// Drives the panel through two containers, menuSlot and winSlot, and checks what a player would
// see after a given number of frames. A typical test puts entries in the cache, asks for
// Manager(), shows a slot and runs this many frames, after which revealedIds holds the id that
// came up. The sum assumes 60 frames to a second of game time: 0.5 s is 30 frames and 0.35 s is
// 21, so 53 in all. Changing the panel's delay or growth time means changing it too, or the checks
// for full alpha and scale run too early.
constexpr int kRevealFrames = 30 + 21 + 2;  // 0.5 s delay, 0.35 s growth, slack

class CrossAdsPanelTest : public CrossAdsTest {
protected:
    /// Two entries in the cache, as an earlier run leaves them.
    void CacheTwo() {
        const std::string clip = ReadFile(INKWAY_TEST_CLIP);
        // Positions count from 0 while ids here start at 1, so a total of 2 covers positions 0 and
        // 1. Both entries share one clip, which leaves the id and name to tell them apart.
        Cache({1, "http://v.example/1", "https://games.example/one", "First"}, 0, clip);
        Cache({2, "http://v.example/2", "https://games.example/two", "Second"}, 1, clip);
        CrossAdsManager::SetCrossAdsTotal(2);
    }
    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame();
    }
    CrossAdsPanel& Panel() { return *Manager().crossAdsPanel; }
};

TEST_F(CrossAdsPanelTest, TheStartStepMakesOneHiddenPanelWithASilentLoopingPlayer) {
    CrossAdsManager& manager = Manager();
    ASSERT_TRUE(manager.crossAdsPanel);
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Cross Ads panel created"));
    EXPECT_FALSE(manager.crossAdsPanel->gameObject()->activeSelf());
    EXPECT_EQ(manager.viewFrameCanvasGroup->alpha(), 0.0f);
    EXPECT_EQ(manager.viewFrame->transform().localScale().x, 0.0f);
    ASSERT_TRUE(manager.videoPlayer);
    EXPECT_EQ(manager.videoPlayer->gameObject(), manager.gameObject());
    EXPECT_TRUE(manager.videoPlayer->isLooping);
    EXPECT_EQ(manager.videoPlayer->targetImage.get(), manager.crossAdsPanel->videoView.get());
    // The frame takes its picture's own size.
    EXPECT_EQ(engine::RectTransform::Of(*manager.viewFrame).sizeDelta(), (engine::Vec2{260, 500}));
}

TEST_F(CrossAdsPanelTest, TheSinglePanelMovesFromScreenToScreenPickingAnewEachTime) {
    CacheTwo();
    CrossAdsManager& manager = Manager();
    std::set<int> picked;
    // The pick varies, so the loop ends as soon as both ids have come up, and 40 shows bound it.
    // If picks are even and independent, missing one id through all 40 has a chance of about 2 in
    // 2^40.
    for (int show = 0; show < 40 && picked.size() < 2; ++show) {
        CrossAds* slot = show % 2 == 0 ? menuSlot : winSlot;
        CrossAds* other = show % 2 == 0 ? winSlot : menuSlot;
        // Emptied before each show, so that the size check below counts this show's reveal alone.
        revealedIds.clear();
        slot->ShowCrossAds();
        EXPECT_EQ(Panel().transform().parent(), &slot->transform());
        // An empty other slot shows that the panel was moved, not copied.
        EXPECT_EQ(other->transform().childCount(), 0);
        // From the second round on, the panel was fully visible before it was hidden, so this also
        // checks that showing resets the fade.
        EXPECT_EQ(manager.viewFrameCanvasGroup->alpha(), 0.0f);
        RunFrames(kRevealFrames);
        ASSERT_EQ(revealedIds.size(), 1u);
        picked.insert(revealedIds[0]);
        EXPECT_EQ(manager.textGameName->text(), revealedIds[0] == 1 ? "First" : "Second");
        EXPECT_FLOAT_EQ(manager.viewFrameCanvasGroup->alpha(), 1.0f);
        EXPECT_FLOAT_EQ(manager.viewFrame->transform().localScale().x, 1.0f);
        EXPECT_TRUE(manager.objCrossAds->activeInHierarchy());
        EXPECT_TRUE(manager.videoPlayer->isPlaying());
        slot->HideCrossAds();
        EXPECT_FALSE(Panel().gameObject()->activeSelf());
    }
    EXPECT_EQ(picked, (std::set<int>{1, 2}));
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Show Cross Ads"));
    EXPECT_TRUE(log.Contains(engine::log::Level::Info, "Hide Cross Ads"));
    // The picture comes from the decoding thread: the frame after it is
    // ready shows it.
    menuSlot->ShowCrossAds();
    RunFrames(kRevealFrames);
    ASSERT_TRUE(manager.videoPlayer->WaitForFrame(60.0));
    engine.Frame();
    EXPECT_GT(manager.videoPlayer->framesShown(), 0);
}

TEST_F(CrossAdsPanelTest, WithTheGamePausedTheRevealWaitsForTimeToRun) {
    CacheTwo();
    Manager();
    engine.time().timeScale = 0.0f;
    menuSlot->ShowCrossAds();
    // More than twice the frames a reveal needs, yet none of them advances game time. The full
    // kRevealFrames is therefore still due once the scale is back to 1.
    RunFrames(120);
    EXPECT_TRUE(revealedIds.empty());
    engine.time().timeScale = 1.0f;
    RunFrames(kRevealFrames);
    EXPECT_EQ(revealedIds.size(), 1u);
}

TEST_F(CrossAdsPanelTest, WithNothingCachedThePanelIsPlacedButNeverRevealed) {
    CrossAdsManager::SetCrossAdsTotal(2);
    // Stored but without its file, and a position never stored.
    CrossAdsManager::SaveCrossAdsInfo({1, "http://v.example/1", "G", "First"}, 0);
    CrossAdsManager& manager = Manager();
    menuSlot->ShowCrossAds();
    RunFrames(120);
    // An active panel is no proof of a reveal: showing activates it at once, while the frame
    // inside stays inactive until there is an entry to play.
    EXPECT_TRUE(Panel().gameObject()->activeSelf());
    EXPECT_FALSE(manager.viewFrame->activeSelf());
    EXPECT_TRUE(revealedIds.empty());
}

TEST_F(CrossAdsPanelTest, ShowingScalesTheContainerAndDropsItsImage) {
    CrossAdsManager& manager = Manager();
    menuSlot->gameObject()->AddComponent<engine::UiImage>();
    menuSlot->scale = 0.8f;
    menuSlot->ShowCrossAds();
    const engine::Vec3 scale = menuSlot->transform().localScale();
    EXPECT_EQ(scale, (engine::Vec3{0.8f, 0.8f, 0.8f}));
    // Checked with no frame run since the show, so the image has to be gone by the time
    // ShowCrossAds returns.
    EXPECT_EQ(menuSlot->gameObject()->GetComponent<engine::UiImage>(), nullptr);
    EXPECT_EQ(manager.crossAdsPanel->transform().parent(), &menuSlot->transform());
}

TEST_F(CrossAdsPanelTest, TheContainerIsMovedAboveItsSiblings) {
    // menuSlot is first of the canvas's two slots; showing moves it last.
    engine::Transform* canvas = menuSlot->transform().parent();
    ASSERT_EQ(canvas->childCount(), 2);
    // Pins the starting order; if menuSlot were already last, the checks after the show would pass
    // without any move.
    ASSERT_EQ(canvas->GetChild(0), &menuSlot->transform());
    Manager();
    menuSlot->ShowCrossAds();
    EXPECT_EQ(canvas->GetChild(1), &menuSlot->transform());
    EXPECT_EQ(canvas->GetChild(0), &winSlot->transform());
}

TEST_F(CrossAdsPanelTest, AStoredTotalPastTheListCapShowsOnlyTheFirstEntries) {
    CacheTwo();
    CrossAdsManager::SetCrossAdsTotal(std::numeric_limits<int>::max());
    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), CrossAdsManager::kMaxEntries);
    CrossAdsManager::SetCrossAdsTotal(-5);
    EXPECT_EQ(CrossAdsManager::CrossAdsTotal(), 0);
    // Needed again because the -5 left a total of 0, which would give the panel nothing to pick
    // from.
    CrossAdsManager::SetCrossAdsTotal(std::numeric_limits<int>::max());
    Manager();
    menuSlot->ShowCrossAds();  // reads at most kMaxEntries stored entries
    RunFrames(kRevealFrames);
    ASSERT_EQ(revealedIds.size(), 1u);
    // Only positions 0 and 1 have cached entries, so any further position the capped total covers
    // must be skipped.
    EXPECT_TRUE(revealedIds[0] == 1 || revealedIds[0] == 2);
}

TEST_F(CrossAdsPanelTest, ACachedVideoThatCannotLoopIsDeletedOnceAndFetchedAgain) {
    const CrossAdsInfo entry{1, VideoUrl("one"), "https://games.example/one", "First"};
    Cache(entry, 0, ReadFile(INKWAY_UNSEEKABLE_CLIP));
    CrossAdsManager::SetCrossAdsTotal(1);
    CrossAdsManager& manager = Manager();
    // The fields are id, video address, game address and name, joined by dashes. The game address
    // differs from the stored entry's, yet nothing is fetched, as the zero request count confirms.
    manager.InitCrossAds("1-" + VideoUrl("one") + "-G-First");  // cached: nothing to fetch
    RunFrames(2);
    ASSERT_EQ(videoRequests, 0);
    menuSlot->ShowCrossAds();
    // Plays its pictures once, then cannot seek back to loop.
    for (int i = 0; i < 600 && finished.empty() && manager.downloadsRunning() == 0; ++i) {
        // Waiting for the decoder before each frame lets the clip reach its end within the 600
        // rounds. The loop also stops on a finished download, since one could start and end
        // between two checks.
        manager.videoPlayer->WaitForFrame(60.0);
        engine.Frame();
    }
    ASSERT_TRUE(WaitForDownloads(1));
    EXPECT_EQ(finished[0].error, "");
    EXPECT_EQ(ReadFile(dataDir / "cache1.mp4"), "video one") << "downloaded again";
    EXPECT_EQ(videoRequests, 1);
    EXPECT_EQ(log.Count(engine::log::Level::Error), 1u) << "one line, not one a frame";
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Warning, "cannot be played"));
    RunFrames(120);
    EXPECT_EQ(log.Count(engine::log::Level::Error), 1u);
}

TEST_F(CrossAdsPanelTest, ATapOpensOnlyAWebAddressAndOfflineSaysToConnect) {
    Manager();
    std::vector<std::string> opened;
    engine::SetUrlOpenHandler([&](const std::string& url) { opened.push_back(url); });
    struct Case {
        const char* what;
        bool online;
        std::string gameUrl;
        bool opens;
        const char* text;
    };
    // The offline case keeps a valid web address, so only the connection can stop it. The last two
    // are online and keep the name on the label: a refused address shows no message. Their place
    // after the offline case also checks that a new show replaces "Connect Internet!" with the
    // name.
    const Case cases[] = {
        {"online", true, "https://games.example/one", true, "First"},
        {"offline", false, "https://games.example/one", false, "Connect Internet!"},
        {"not a web address", true, "javascript:alert(1)", false, "First"},
        {"an app scheme", true, "market://details?id=x", false, "First"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string clip = ReadFile(INKWAY_TEST_CLIP);
        // Each case overwrites position 0, and with a total of 1 the pick is certain to be this
        // case's address.
        Cache({1, "http://v.example/1", c.gameUrl, "First"}, 0, clip);
        CrossAdsManager::SetCrossAdsTotal(1);
        engine::net::SetReachableOverride(c.online);
        opened.clear();
        menuSlot->ShowCrossAds();
        RunFrames(kRevealFrames);
        Panel().ClickCrossAds();
        EXPECT_EQ(opened,
                  c.opens ? std::vector<std::string>{c.gameUrl} : std::vector<std::string>{});
        EXPECT_EQ(Manager().textGameName->text(), c.text);
    }
}

}  // namespace
}  // namespace crossadstest
