// The level-play scene with the game's screen templates added under its
// canvas: the win screen ("UI/Win") and the main menu ("UI/MainMenu"),
// wired into UIController, an endless screen stand-in, and a rate popup
// that counts its openings. Rewarded videos come from the local ad networks
// (no latency, a 1.2 s clip) and are watched to the end or skipped by the
// helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"
#include "game/game_types.h"
#include "game/services/bridge.h"
#include "game/ui/main_menu.h"
#include "game/ui/rewarded_video_overlay.h"
#include "game/ui/win.h"
#include "tests/game/level_play/level_play_fixture.h"
#include "tests/game/services/local_ads.h"

namespace screenstest {

/// Frames of the virtual clock (1/60 s) in `seconds`, rounded.
inline int Frames(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }

/// A small white sprite named `name` (the generated sprites may not be on
/// the resource path of the tests).
inline std::shared_ptr<engine::Sprite> MakeSprite(const char* name, int width = 4, int height = 4) {
    return std::make_shared<engine::Sprite>(
        engine::Texture::Create(
            engine::Image::Filled(width, height, engine::Color32{255, 255, 255, 255})),
        engine::PixelRect{}, engine::Vec2{0.5f, 0.5f}, 100.0f, name);
}

/// A popup that only counts how often it is asked to open.
class CountingPopup : public BasePopup {
public:
    using BasePopup::OnClose;
    using BasePopup::OnOpen;
    int opens = 0;
    void OnOpen() override { ++opens; }
};

class ScreensTest : public levelplaytest::LevelPlayTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        LevelPlayTest::SetUp();
        ads.AddRoots();
        AddScreens();
        engine.Frame();
        ASSERT_TRUE(adstest::WaitForBothVideos(engine));
    }

    /// Adds the screens of this fixture to the scene (again after a Rebuild).
    void AddScreens() {
        win = AddScreen<Win>("UI/Win");
        menu = AddScreen<MainMenu>("UI/MainMenu");
        ASSERT_TRUE(win && menu);
        ui->win = engine::Ref<BaseUI>(win);
        ui->mainMenu = engine::Ref<BaseUI>(menu);
        engine::GameObject* endlessObject = Make("Endless");
        endless = endlessObject->AddComponent<BaseUI>();
        endless->container = engine::Ref<engine::GameObject>(
            Make("EndlessContainer", &endlessObject->transform(), false));
        ui->endless = engine::Ref<BaseUI>(endless);
        ratePopup = Make("RatePopup")->AddComponent<CountingPopup>();
        ui->ratePopup = engine::Ref<BasePopup>(ratePopup);
    }

    template <typename Screen>
    Screen* AddScreen(const std::string& path) {
        std::string error;
        auto screen = engine::Resources::Load(path, error);
        EXPECT_TRUE(screen) << error;
        if (!screen) return nullptr;
        engine::GameObject* object =
            engine::Resources::Instantiate(*screen, scene(), &canvasObject->transform(), error);
        EXPECT_TRUE(object) << error;
        return object ? object->GetComponent<Screen>() : nullptr;
    }

    /// Runs frames until `done` holds, at most `seconds`; true when it held.
    template <typename Condition>
    bool RunUntil(Condition done, float seconds) {
        for (int i = 0; i < Frames(seconds); ++i) {
            if (done()) return true;
            engine.Frame();
        }
        return done();
    }

    /// The rewarded video on display, or null.
    RewardedVideoOverlay* Video() const {
        auto* video = dynamic_cast<RewardedVideoOverlay*>(
            Bridge::instance ? Bridge::instance->rewardedVideo() : nullptr);
        return video && video->isShowing() ? video : nullptr;
    }
    /// Watches the video on display to the end and closes it; returns once
    /// the reward is on its way, so it arrives in the next frame.
    void WatchVideo() {
        RewardedVideoOverlay* video = Video();
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(RunUntil([video] { return video->isRewardReady(); }, video->length() + 0.5f));
        video->OnClickClose();
        ASSERT_TRUE(adstest::RunFramesUntil(
            engine, [] { return Bridge::instance->ExecuteOnMainThread.size() > 0; }, 300));
    }

    Win* win = nullptr;
    MainMenu* menu = nullptr;
    BaseUI* endless = nullptr;
    CountingPopup* ratePopup = nullptr;
    adstest::LocalAds ads;
};

}  // namespace screenstest
