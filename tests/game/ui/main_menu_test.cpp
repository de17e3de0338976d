// The main menu: on display at start without opening (closed on the very
// first start), Play with and without every level passed, the settings
// button's lock, the sound and music switches kept in storage, the music
// it asks for, and the coin-video button's coins.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/skeleton_component.h"
#include "engine/platform/url_opener.h"
#include "engine/ui/ui_image.h"
#include "tests/game/ui/screens_fixture.h"

namespace screenstest {
namespace {

// Runs the main menu inside the level-play scene and checks its logo, settings group, switches,
// music and rewarded coins. Tests call the click handlers directly, advance the virtual clock by
// the menu's own delays, and then read the scene, the sound controller or local storage. Storage,
// the controllers and the menu are shared by the cases of a table, so each loop puts back or
// overrides the state its next case depends on.
class MainMenuTest : public ScreensTest {
protected:
    /// Distinct pictures for the two states of each switch (the generated
    /// sprites may not be on the resource path of the tests).
    void GiveSwitchSprites(MainMenu& m) {
        m.soundEnableSprite = soundOn;
        m.soundDisableSprite = soundOff;
        m.musicEnableSprite = musicOn;
        m.musicDisableSprite = musicOff;
        // The menu may already have drawn its switches with other sprites, so both are redrawn
        // from the stored settings.
        m.UpdateSoundState();
        m.UpdateMusicState();
    }
    float Scale(const engine::Ref<engine::GameObject>& object) const {
        return object->transform().localScale().x;
    }
    std::string LevelName() const { return level() ? level()->gameObject()->name() : "none"; }
    std::string LogoAnimation() const {
        // Track 0 can be empty; that reads as an empty name, so a wait on an animation goes on
        // instead of dereferencing null.
        auto entry = menu->logoAnim->state().GetCurrent(0);
        return entry ? entry->animationName() : "";
    }

public:
    // Public because SwitchesAreStoredShownAndRestored forms pointers such as
    // &MainMenuTest::soundOff. A test body belongs to a derived class, and C++ doesn't let it form
    // a pointer to a protected member through the base class name.
    std::shared_ptr<engine::Sprite> soundOn = MakeSprite("soundOn"),
                                    soundOff = MakeSprite("soundOff"),
                                    musicOn = MakeSprite("musicOn"),
                                    musicOff = MakeSprite("musicOff");
};

TEST_F(MainMenuTest, AtStartTheMenuIsOnDisplayWithoutOpeningAndTheLogoPlaysItsEntrance) {
    EXPECT_TRUE(menu->container->activeSelf());
    EXPECT_NE(ui->currentUI.get(), menu) << "OnOpen does not run at start";
    ASSERT_TRUE(menu->logoAnim && menu->logoAnim->HasSkeletonData());
    EXPECT_EQ(LogoAnimation(), "empty");
    // One frame beyond the delay, so rounding can't leave the check just ahead of the switch to
    // "begin".
    engine.RunFrames(Frames(MainMenu::kLogoBeginDelay) + 1);
    EXPECT_EQ(LogoAnimation(), "begin");
    ASSERT_TRUE(RunUntil([this] { return LogoAnimation() == "idle"; }, 5.0f));
    EXPECT_TRUE(menu->logoAnim->state().GetCurrent(0)->loop());
    for (const auto& button : menu->listSettingButton)
        EXPECT_EQ(Scale(button), 0.0f) << "the group starts folded";
}

TEST_F(MainMenuTest, ReopeningTheMenuPlaysTheLogoEntranceAgain) {
    // Waiting for "idle" first makes the later "empty" proof of a restart, not a remnant of the
    // first entrance.
    ASSERT_TRUE(RunUntil([this] { return LogoAnimation() == "idle"; }, 5.0f));
    menu->OnClose();
    menu->OnOpen();
    EXPECT_EQ(LogoAnimation(), "empty");
    engine.RunFrames(Frames(MainMenu::kLogoBeginDelay) + 1);
    EXPECT_EQ(LogoAnimation(), "begin");
}

TEST_F(MainMenuTest, TheVeryFirstStartClosesTheMenuAndPlaysAtOnce) {
    // A new controller wakes over the menu, as at a start of the game.
    engine::Ref<engine::GameObject> parent = controller->levelParent;
    // The parent and the swing are kept from the old controller before it is destroyed, because
    // the new one needs both to build a level.
    auto swing = controller->currentSwingObject;
    scene().DestroyImmediate(controller->gameObject());
    gamePlay->OnClose();
    // Both values must be in storage before the new controller wakes, since the first-start
    // decision is taken from them.
    LocalStorage::SetFirstOpen(true);
    LocalStorage::SetCurrentLevelID(1);
    // Created inactive so that the level parent and the swing can be assigned before
    // SetActive(true) wakes the component.
    engine::GameObject* object = Make("GameController", nullptr, false);
    controller = object->AddComponent<GameController>();
    controller->levelParent = parent;
    controller->currentSwingObject = swing;
    object->SetActive(true);
    engine.Frame();
    EXPECT_FALSE(menu->container->activeSelf());
    EXPECT_EQ(ui->currentUI.get(), gamePlay);
    EXPECT_EQ(LevelName(), "Level_1");
}

TEST_F(MainMenuTest, PlayStartsTheStoredLevelOrTheEndlessScreenOnceAllArePassed) {
    struct Case {
        bool passedAll;
        const char* level;
    };
    for (const Case& c : {Case{false, "Level_3"}, Case{true, "none"}}) {
        SCOPED_TRACE(c.passedAll);
        // Clears what the previous case left: without this, Level_3 from the first case would
        // still be there when the second expects "none".
        controller->DestroyLevel();
        endless->OnClose();
        menu->OnOpen();
        LocalStorage::SetCurrentLevelID(3);
        LocalStorage::SetIsPassedAllLevel(c.passedAll);
        menu->OnClickPlay();
        menu->OnClickPlay();  // dropped: Play is taken once per opening
        // The first fade covers the screen, and the change of screens is expected by its end.
        engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
        EXPECT_FALSE(menu->container->activeSelf());
        EXPECT_EQ(LevelName(), c.level);
        EXPECT_EQ(ui->currentUI.get(), c.passedAll ? endless : static_cast<BaseUI*>(gamePlay));
        // Lets the uncovering fade finish too, so that it doesn't run on into the next case.
        engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
    }
}

TEST_F(MainMenuTest, TheMenuAsksForItsMusicAndPlayForTheGameplayMusic) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* list;  ///< Clip name prefix of the list that must start.
    };
    const Case cases[] = {
        {"opening", [this] { menu->OnOpen(); }, "menu_"},
        {"Play",
         [this] {
             // Play is taken once per opening, so the menu is opened anew. Its own music fades in
             // and is then cleared from the record, which leaves the clips that Play asks for.
             menu->OnOpen();
             engine.RunSeconds(SoundController::kMusicFadeSeconds);
             ClearPlayed();
             menu->OnClickPlay();
         },
         "play_"},
        {"the music switch off and on",
         [this] {
             menu->OnClickMusic();
             engine.RunSeconds(SoundController::kMusicFadeSeconds);
             // Cleared between the two clicks, so a "menu_" clip in the record can come only from
             // switching the music back on.
             ClearPlayed();
             menu->OnClickMusic();
         },
         "menu_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Another list is playing before each case.
        sound->PlayBackgroundSound(sound->listMusicSelectLevel);
        // The fade must be over before the record is cleared, or a clip started late by this setup
        // could be counted for the case.
        engine.RunSeconds(SoundController::kMusicFadeSeconds);
        ClearPlayed();
        c.act();
        // Play changes its music around a screen fade, so the wait allows for that fade and the
        // music's own.
        engine.RunSeconds(UIController::kFadeSeconds + SoundController::kMusicFadeSeconds);
        EXPECT_TRUE(WasPlayed(c.list)) << testing::PrintToString(Played());
        ASSERT_TRUE(sound->backgroundAudioSource->clip());
        // The record shows that the list was started; this shows that it is also the one left on
        // the audio source.
        EXPECT_TRUE(sound->backgroundAudioSource->clip()->name().starts_with(c.list));
    }
}

TEST_F(MainMenuTest, ASecondSettingsPressWithinTheLockIsDroppedAndOpeningFoldsTheGroup) {
    ASSERT_EQ(menu->listSettingButton.size(), 3u);
    menu->OnClickSetting();
    engine.RunFrames(Frames(0.25f));
    menu->OnClickSetting();  // within 0.5 s: dropped
    EXPECT_TRUE(menu->settingGroupShowing);
    // 0.25 s + 0.3 s = 0.55 s since the first press, past the 0.5 s lock. Had the second press
    // counted, the buttons would be folding and not at full size.
    engine.RunFrames(Frames(0.3f));
    for (const auto& button : menu->listSettingButton) EXPECT_FLOAT_EQ(Scale(button), 1.0f);
    EXPECT_FALSE(menu->isPlaySettingAnim);

    menu->OnClickSetting();  // after the lock: folds
    EXPECT_FALSE(menu->settingGroupShowing);
    engine.RunFrames(Frames(0.6f));
    for (const auto& button : menu->listSettingButton) EXPECT_FLOAT_EQ(Scale(button), 0.0f);

    // Unfolding, leaving halfway through and coming back: folded at once, no animation left.
    menu->OnClickSetting();
    // 0.1 s stops the unfolding midway, with its animation still running when the menu closes.
    engine.RunFrames(Frames(0.1f));
    menu->OnClose();
    menu->OnOpen();
    EXPECT_FALSE(menu->settingGroupShowing);
    EXPECT_FALSE(menu->isPlaySettingAnim);
    // A growth animation that survived the reopening would have enlarged the buttons again by now.
    engine.RunFrames(Frames(0.5f));
    for (const auto& button : menu->listSettingButton) EXPECT_EQ(Scale(button), 0.0f);
}

TEST_F(MainMenuTest, SwitchesAreStoredShownAndRestored) {
    // Member and function pointers let one body test both switches: the click, the stored flag,
    // the image and the sprite expected when off.
    struct Case {
        const char* name;
        void (MainMenu::*click)();
        bool (*stored)();
        engine::Ref<engine::UiImage> MainMenu::*image;
        std::shared_ptr<engine::Sprite> MainMenuTest::*off;
    };
    for (const Case& c : {Case{"sound", &MainMenu::OnClickSound, &LocalStorage::IsSoundEnable,
                               &MainMenu::soundImage, &MainMenuTest::soundOff},
                          Case{"music", &MainMenu::OnClickMusic, &LocalStorage::IsMusicEnable,
                               &MainMenu::musicImage, &MainMenuTest::musicOff}}) {
        SCOPED_TRACE(c.name);
        GiveSwitchSprites(*menu);
        ASSERT_TRUE(c.stored());
        (menu->*c.click)();
        EXPECT_FALSE(c.stored());
        ASSERT_TRUE(menu->*c.image);
        EXPECT_EQ((menu->*c.image)->sprite(), this->*c.off);
        // Opening redraws the menu and must take the picture from storage, not fall back to the
        // enabled one.
        menu->OnOpen();
        EXPECT_EQ((menu->*c.image)->sprite(), this->*c.off) << "after an opening";

        // A later run: a new menu shows the stored state from its start.
        MainMenu* next = AddScreen<MainMenu>("UI/MainMenu");
        ASSERT_NE(next, nullptr);
        GiveSwitchSprites(*next);
        engine.Frame();
        EXPECT_EQ((next->*c.image)->sprite(), this->*c.off);
        (next->*c.click)();
        // The click on the new menu turns the setting on again, so it checks the way back and also
        // restores storage.
        EXPECT_TRUE(c.stored());
        // Removes the second menu so that the next case has just the original one in the scene.
        scene().DestroyImmediate(next->gameObject());
    }
}

TEST_F(MainMenuTest, TheCoinVideoPaysItsCoinsWithAFlightOnlyOnceWatched) {
    menu->OnClickCoinRewardVideo(menu->coinRewardAmount);
    ASSERT_NE(Video(), nullptr);
    // Showing the video pays nothing; the balance changes when the reward is delivered.
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 0);
    WatchVideo();
    // WatchVideo returns once the reward is queued for the main thread, and this frame carries it
    // out.
    engine.Frame();
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 50);
    EXPECT_TRUE(ui->isFlyingCoin) << "the coins fly to the counter";

    // While they fly, Play and the coin-video button do nothing.
    menu->OnClickCoinRewardVideo(menu->coinRewardAmount);
    EXPECT_EQ(Video(), nullptr);
    menu->OnClickPlay();
    // Long enough for an accepted Play to have hidden the menu.
    engine.RunFrames(Frames(UIController::kFadeSeconds) + 1);
    EXPECT_TRUE(menu->container->activeSelf());
    ASSERT_TRUE(RunUntil([this] { return !ui->isFlyingCoin; }, 3.0f));
    // The 50 coins were credited when the reward arrived, so the end of the flight must not add
    // them again.
    EXPECT_EQ(LocalStorage::NumberOfCoin(), 50);
}

TEST_F(MainMenuTest, PrivacyPolicyOpensItsPage) {
    std::vector<std::string> opened;
    engine::SetUrlOpenHandler([&opened](const std::string& url) { opened.push_back(url); });
    menu->OnClickPrivacyPolicy();
    // The handler holds a reference to the local vector. It is removed before the assertions,
    // since a failed ASSERT would leave the test with the handler still set.
    engine::SetUrlOpenHandler(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("privacy"), std::string::npos) << opened[0];
}

}  // namespace
}  // namespace screenstest
