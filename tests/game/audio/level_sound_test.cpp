// LevelSound: the level's own clips on the level's own source.
#include "game/audio/level_sound.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/game/audio/sound_fixture.h"

namespace soundtest {
namespace {

// Builds a level with the source on the parent and LevelSound on a child, next to the controller
// from SoundTest. LevelSound plays on the level's source but asks the controller whether it may.
class LevelSoundTest : public SoundTest {
protected:
    void SetUp() override {
        // Must come first: it creates the controller, without which no level sound plays.
        SoundTest::SetUp();
        level = Make("Level_3");
        levelSource = level->AddComponent<AudioSource>();
        levelSource->SetPlayOnAwake(false);
        // The component sits on a child, as in level templates.
        sound = Make("Sounds", &level->transform())->AddComponent<LevelSound>();
        sound->winSound = MakeClip("level_win", 1);
        sound->loseSound = MakeClip("level_lose", 1);
        // Runs the start step, in which LevelSound looks for its source, so the source has to be
        // in place by now.
        engine.Frame();
    }
    std::string Playing() {
        // Gives "" for a source without a clip and also for one that has stopped.
        return levelSource->clip() && levelSource->isPlaying() ? levelSource->clip()->name() : "";
    }

    engine::GameObject* level = nullptr;
    AudioSource* levelSource = nullptr;
    LevelSound* sound = nullptr;
};

TEST_F(LevelSoundTest, FindsTheLevelSourceAndReplacesWhatItPlays) {
    EXPECT_EQ(sound->audioSource.get(), levelSource);
    sound->PlayWinSound();
    EXPECT_EQ(Playing(), "level_win");
    sound->PlayLoseSound();
    EXPECT_EQ(Playing(), "level_lose");
    // One voice means the second clip replaced the first, unlike effects on the controller, which
    // overlap.
    EXPECT_EQ(engine::Audio::Of(engine).Voices(*levelSource).size(), 1u);
}

TEST_F(LevelSoundTest, UnsetClipLeavesTheSourceAsItWas) {
    sound->PlayWinSound();
    sound->PlayLoseCollectSound();  // not set
    EXPECT_EQ(Playing(), "level_win");
}

TEST_F(LevelSoundTest, NeedsAReadyControllerWithEffectsOn) {
    controller->isReady = false;
    sound->PlayWinSound();
    EXPECT_EQ(Playing(), "");
    controller->isReady = true;
    // isReady is back on, so the effects switch alone blocks the sound here.
    controller->SetSoundEnable(false);
    sound->PlayWinSound();
    EXPECT_EQ(Playing(), "");
    scene().DestroyImmediate(controller->gameObject());
    sound->PlayWinSound();  // no controller at all
    EXPECT_EQ(Playing(), "");
}

TEST_F(LevelSoundTest, LevelWithoutASourceIsReportedAtStart) {
    engine::log::Capture capture;
    auto* lonely = Make("Level_9")->AddComponent<LevelSound>();
    lonely->winSound = MakeClip("level_win", 1);
    engine.Frame();
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Error,
                                         "LevelSound on \"Level_9\": no AudioSource"));
    // The call must do nothing when no source was found.
    lonely->PlayWinSound();
}

}  // namespace
}  // namespace soundtest
