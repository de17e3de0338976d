// Music: the first track, cross-fades, the stop fade, the music switch and
// ducking under the popups, frame by frame on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progress/local_storage.h"
#include "tests/game/audio/sound_fixture.h"

namespace soundtest {
namespace {

// The music source after each frame, from the frame of a call on (index 0).
struct MusicSample {
    float volume;
    std::string clip;
};

// Samples the music once per frame at 60 frames per second, so sample 60 lies one second after the
// call and sample 120 two seconds after it.
class MusicTest : public SoundTest {
protected:
    /// Runs `call` in a frame, then `afterCall` (may be empty), then `frames` more frames.
    std::vector<MusicSample> Record(std::function<void()> call, int frames,
                                    std::function<void()> afterCall = {}) {
        std::vector<MusicSample> samples;
        CallInFrame(std::move(call));
        // Runs outside a frame and before the first sample, for a look at things that would be
        // over by the end of the recording.
        if (afterCall) afterCall();
        samples.push_back({music().volume(), MusicClip()});
        for (int i = 1; i <= frames; ++i) {
            engine.Frame();
            samples.push_back({music().volume(), MusicClip()});
        }
        return samples;
    }
    void StartMenuMusic() {
        CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicMainMenu); });
    }
    /// Index of the first sample whose clip differs from sample 0's.
    static size_t SwitchFrame(const std::vector<MusicSample>& s) {
        for (size_t i = 1; i < s.size(); ++i)
            if (s[i].clip != s[0].clip) return i;
        // The size stands for no change at all, so callers check the result against it before
        // using it as an index.
        return s.size();
    }
};

TEST_F(MusicTest, FirstRequestStartsATrackAtOnceAtFullVolume) {
    auto samples =
        Record([&] { controller->PlayBackgroundSound(controller->listMusicMainMenu); }, 30);
    EXPECT_TRUE(Holds(controller->listMusicMainMenu, samples[0].clip));
    EXPECT_TRUE(music().isPlaying());
    for (const auto& s : samples) EXPECT_FLOAT_EQ(s.volume, 1.0f);
    // With no track playing before, there is nothing to fade and no fade task is left running.
    EXPECT_FALSE(engine.tasks().IsRunning(controller->coFadeBackgroundSound));
}

TEST_F(MusicTest, NewRequestCrossFadesOverTwoSeconds) {
    StartMenuMusic();
    auto s =
        Record([&] { controller->PlayBackgroundSound(controller->listMusicSelectLevel); }, 130);

    EXPECT_LT(s[0].volume, 1.0f);  // the first step is taken in the frame of the call
    // 30 frames are half of the one-second fade-out. The tolerance allows for one frame's step of
    // 1/60.
    EXPECT_NEAR(s[30].volume, 0.5f, kFrame + 1e-3f);

    const size_t switchAt = SwitchFrame(s);
    EXPECT_GE(switchAt, 60u);
    // Summed frame times may reach one second a frame late through rounding, so 60 and 61 are both
    // accepted.
    EXPECT_LE(switchAt, 61u);
    ASSERT_LT(switchAt, s.size());
    EXPECT_TRUE(Holds(controller->listMusicSelectLevel, s[switchAt].clip));
    EXPECT_NEAR(s[switchAt - 1].volume, 0.0f, kFrame + 1e-3f);
    // The clip may change only when the music is silent, so the volume is near 0 on both sides of
    // the switch.
    EXPECT_NEAR(s[switchAt].volume, 0.0f, kFrame + 1e-3f);
    for (size_t i = 1; i < switchAt; ++i) EXPECT_LE(s[i].volume, s[i - 1].volume) << i;
    for (size_t i = switchAt + 1; i < s.size(); ++i) EXPECT_GE(s[i].volume, s[i - 1].volume) << i;

    EXPECT_NEAR(s[120].volume, 1.0f, kFrame + 1e-3f);
    // Two frames to spare after the two seconds, so the volume must be exactly full and not just
    // close.
    EXPECT_FLOAT_EQ(s[122].volume, 1.0f);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FALSE(engine.tasks().IsRunning(controller->coFadeBackgroundSound));
}

TEST_F(MusicTest, RequestForTheSameTrackStartsItOverAtTheMidpoint) {
    // With one track left, the random pick has to be the one already playing.
    controller->listMusicMainMenu.resize(1);
    StartMenuMusic();
    engine.RunSeconds(1.5f);
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicMainMenu); });
    engine.RunSeconds(0.5f);
    // 1.5 s and 0.5 s of playing make about 2 s: the fade-out has not yet reached its midpoint.
    EXPECT_GT(music().time(), 1.9f);  // still the old run of the track
    engine.RunSeconds(0.6f);
    // Now 1.1 s into the fade. The track started over at 1 s, so its time is about 0.1 s; the
    // clip's name could not show this.
    EXPECT_LT(music().time(), 0.2f);
    EXPECT_TRUE(Holds(controller->listMusicMainMenu, MusicClip()));
}

TEST_F(MusicTest, StopFadeRemovesTheClipAtOneSecondThenRestoresTheVolume) {
    StartMenuMusic();
    controller->isReady = false;  // the stop fade does not look at isReady
    auto s = Record([&] { controller->StopBackgroundSound(); }, 130);

    EXPECT_NEAR(s[30].volume, 0.5f, kFrame + 1e-3f);
    const size_t stopAt = SwitchFrame(s);
    EXPECT_GE(stopAt, 60u);
    EXPECT_LE(stopAt, 61u);
    ASSERT_LT(stopAt, s.size());
    EXPECT_EQ(s[stopAt].clip, "");
    EXPECT_FALSE(music().isPlaying());
    // The volume is raised again although nothing plays, so the next track starts at full volume.
    EXPECT_FLOAT_EQ(s[122].volume, 1.0f);
}

TEST_F(MusicTest, MusicSwitchOffStopsAndOnStartsAMenuTrackAtOnce) {
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicGamePlay); });
    CallInFrame([&] {
        controller->SetMusicEnable(false);
        controller->UpdateSoundBackground();
    });
    // Lets the whole two-second stop fade finish, so the switch back on below meets a source
    // without a clip.
    engine.RunSeconds(2.1f);
    EXPECT_EQ(MusicClip(), "");

    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicSelectLevel); });
    EXPECT_EQ(MusicClip(), "");  // music off: requests do nothing

    auto s = Record(
        [&] {
            controller->SetMusicEnable(true);
            controller->UpdateSoundBackground();
        },
        5);
    // The track comes from the menu list, whatever was playing before the music was switched off.
    EXPECT_TRUE(Holds(controller->listMusicMainMenu, s[0].clip));
    for (const auto& sample : s) EXPECT_FLOAT_EQ(sample.volume, 1.0f);
}

TEST_F(MusicTest, MusicOffAndOnWithinTheFirstSecondEndsOnAMenuTrack) {
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicGamePlay); });
    CallInFrame([&] {
        controller->SetMusicEnable(false);
        controller->UpdateSoundBackground();
    });
    // Half way to the moment when the stop fade removes the clip. Switching on must replace that
    // fade, or it would take the music away half a second later.
    engine.RunSeconds(0.5f);
    CallInFrame([&] {
        controller->SetMusicEnable(true);
        controller->UpdateSoundBackground();
    });
    engine.RunSeconds(2.5f);
    EXPECT_TRUE(Holds(controller->listMusicMainMenu, MusicClip()));
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);
}

// In samples, the volume falls from 0 to 60, stays at 0 until 180 and rises until 240.
TEST_F(MusicTest, PopupDucksTheMusicForThreeSecondsAndRaisesItByFour) {
    StartMenuMusic();
    std::vector<std::string> atOnce;
    auto s =
        Record([&] { controller->PlayWinPopup(); }, 245, [&] { atOnce = Sounding(effects()); });
    // Taken through afterCall because the fanfare lasts 2 s and would be over after the 245
    // frames.
    EXPECT_EQ(atOnce, std::vector<std::string>{"fanfare_win"});  // the fanfare starts at once
    EXPECT_LT(s[0].volume, 1.0f);
    EXPECT_NEAR(s[30].volume, 0.5f, kFrame + 1e-3f);
    EXPECT_NEAR(s[60].volume, 0.0f, 1e-4f);
    EXPECT_NEAR(s[179].volume, 0.0f, 1e-4f);
    EXPECT_GT(s[181].volume, 0.0f);
    EXPECT_NEAR(s[210].volume, 0.5f, kFrame + 1e-3f);
    EXPECT_NEAR(s[240].volume, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s[245].volume, 1.0f);
    EXPECT_EQ(s[245].clip, s[0].clip);  // ducking never changes the track
}

TEST_F(MusicTest, FadeStartedDuringAFadeReplacesIt) {
    StartMenuMusic();
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicSelectLevel); });
    // A copy is needed, since the next request puts its own handle into the same field.
    engine::TaskHandle first = controller->coFadeBackgroundSound;
    engine.RunSeconds(0.5f);
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicGamePlay); });
    EXPECT_FALSE(engine.tasks().IsRunning(first));
    EXPECT_TRUE(engine.tasks().IsRunning(controller->coFadeBackgroundSound));
    // Counted from the second request: the new fade takes its full two seconds, and the
    // select-level track asked for first is dropped.
    engine.RunSeconds(2.1f);
    EXPECT_TRUE(Holds(controller->listMusicGamePlay, MusicClip()));
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);
}

}  // namespace
}  // namespace soundtest
