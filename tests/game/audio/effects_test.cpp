// Effects, the drawing sound, the switches and isReady, random picks, empty
// lists, the singleton and the template fields.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "game/audio/audio_game_types.h"
#include "game/audio/level_sound.h"
#include "game/progress/local_storage.h"
#include "tests/game/audio/sound_fixture.h"

namespace soundtest {
namespace {

using engine::log::Level;

// Starts each test from the SoundTest set-up: a ready controller with all clips set, both switches
// on and a fresh preference store. Effects play over each other on one source, the drawing sound
// has its own source, and the music is touched only through the controller. Many checks rely on
// the clip lengths given in sound_rig.h.
class EffectsTest : public SoundTest {};

TEST_F(EffectsTest, TwoEffectsInTheSameFrameSoundTogether) {
    // Both requests run in one Update, so the second would cut off the first if the source could
    // hold only one clip at a time.
    CallInFrame([&] {
        controller->PlayAudioClip(controller->mainButton);
        controller->PlayAudioClip(controller->hintButton);
    });
    EXPECT_EQ(Sounding(effects()), (std::vector<std::string>{"click", "hint"}));
    for (const auto& v : engine::Audio::Of(engine).Voices(effects()))
        EXPECT_FLOAT_EQ(v.volume, controller->volSound);

    // "click" lasts 0.1 s and is over by now, while "hint" lasts 0.5 s and still sounds.
    engine.RunSeconds(0.1f);
    EXPECT_EQ(Sounding(effects()), std::vector<std::string>{"hint"});  // each ends on its own
    controller->StopAudioClip();
    EXPECT_FALSE(effects().isPlaying());
}

TEST_F(EffectsTest, DrawingSoundStartsOnceAndIsNotRestartedWhilePlaying) {
    controller->PlaySoundDraw();
    EXPECT_TRUE(draw().isPlaying());
    engine.RunSeconds(0.2f);
    controller->PlaySoundDraw();
    // A restart would have put the time back to 0; staying at 0.2 s shows that the second call was
    // ignored.
    EXPECT_NEAR(draw().time(), 0.2f, 1e-3f);
    // 0.2 s and 0.3 s add up to the 0.5 s of the "draw" clip, so it has just ended and the next
    // call may start it again.
    engine.RunSeconds(0.3f);
    EXPECT_FALSE(draw().isPlaying());
    controller->PlaySoundDraw();
    EXPECT_TRUE(draw().isPlaying());
}

TEST_F(EffectsTest, EffectsOffSilencesEffectsWhileTheMusicStillDucks) {
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicMainMenu); });
    auto* level = Make("Level");
    auto* levelSource = level->AddComponent<AudioSource>();
    levelSource->SetPlayOnAwake(false);
    auto* levelSound = level->AddComponent<LevelSound>();
    levelSound->winSound = MakeClip("level_win", 1);
    engine.Frame();  // LevelSound finds its source

    controller->SetSoundEnable(false);
    // Covers the three ways to an effect on the controller, the popup, and the level's own source,
    // which asks the controller for the same switch.
    CallInFrame([&] {
        controller->PlayAudioClip(controller->mainButton);
        controller->PlayRandomAudioClip(controller->winSound);
        controller->PlaySoundDraw();
        controller->PlayWinPopup();
        levelSound->PlayWinSound();
    });
    EXPECT_FALSE(effects().isPlaying());
    EXPECT_FALSE(draw().isPlaying());
    EXPECT_FALSE(levelSource->isPlaying());
    engine.RunSeconds(1.0f);
    // The popup's fanfare is blocked but its ducking is not. After one second the music is down to
    // 0 and still running, since ducking changes the volume and does not stop the source.
    EXPECT_NEAR(music().volume(), 0.0f, 1e-4f);
    EXPECT_TRUE(music().isPlaying());
}

// No frame runs between these calls, so "hint" cannot end by itself: whether it still sounds
// depends on StopAudioClip alone. Switching effects off does not cut a sound that has already
// started.
TEST_F(EffectsTest, StopAudioClipNeedsEffectsOnAndReady) {
    controller->PlayAudioClip(controller->hintButton);
    controller->SetSoundEnable(false);
    controller->StopAudioClip();
    EXPECT_TRUE(effects().isPlaying());
    controller->SetSoundEnable(true);
    controller->isReady = false;
    controller->StopAudioClip();
    EXPECT_TRUE(effects().isPlaying());
    controller->isReady = true;
    controller->StopAudioClip();
    EXPECT_FALSE(effects().isPlaying());
}

TEST_F(EffectsTest, NotReadyBlocksEverythingButTheDrawingSound) {
    controller->isReady = false;
    CallInFrame([&] {
        controller->PlayBackgroundSound(controller->listMusicMainMenu);
        controller->UpdateSoundBackground();
        controller->PlayAudioClip(controller->mainButton);
        controller->PlayRandomAudioClip(controller->loseSound);
        controller->PlayWinPopup();
        controller->PlaySoundDraw();
    });
    EXPECT_EQ(MusicClip(), "");
    EXPECT_FALSE(effects().isPlaying());
    // The drawing sound follows the effects switch but not isReady.
    EXPECT_TRUE(draw().isPlaying());

    // ControlBGM is blocked too: music playing before keeps its volume.
    controller->isReady = true;
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicMainMenu); });
    controller->isReady = false;
    CallInFrame([&] { controller->ControlBGM(3.0f); });
    engine.RunSeconds(1.0f);
    // A popup's ducking reaches 0 within a second, so a volume still at 1 shows that the call had
    // no effect.
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);
}

TEST_F(EffectsTest, RandomPicksReachEveryClipOfTheList) {
    controller->winSound = {MakeClip("w0", 1), MakeClip("w1", 1), MakeClip("w2", 1)};
    std::map<std::string, int> counts;
    for (int i = 0; i < 300; ++i) {
        controller->PlaySoundWin();
        // The source is stopped after each round, so the list holds just the clip picked now.
        // back() needs at least one entry, which means each request must really start a clip.
        counts[Sounding(effects()).back()]++;
        effects().Stop();
    }
    ASSERT_EQ(counts.size(), 3u);
    // 300 picks over three clips average 100 each, and more than 70 leaves room for chance. The
    // rig seeds the generator with 7, so the counts do not vary from run to run.
    for (const auto& [name, n] : counts) EXPECT_GT(n, 70) << name;
}

// One empty list and the call that asks for it. The two steps are plain function pointers, so
// their lambdas cannot capture and get the controller as an argument.
struct EmptyListCase {
    const char* label;
    // Must match the list name in the logged error letter for letter.
    const char* list;
    void (*clear)(SoundController&);
    void (*request)(SoundController&);
};

class EmptyListTest : public SoundTest, public ::testing::WithParamInterface<EmptyListCase> {};

TEST_P(EmptyListTest, IsLoggedByNameAndPlaysNothing) {
    const EmptyListCase& c = GetParam();
    c.clear(*controller);
    engine::log::Capture capture;
    CallInFrame([&] { c.request(*controller); });
    EXPECT_TRUE(
        capture.ContainsFragment(Level::Error, std::string("clip list ") + c.list + " is empty"))
        << c.label;
    EXPECT_FALSE(effects().isPlaying());
    // Longer than the two-second cross-fade, so a track that started late would be noticed too.
    engine.RunSeconds(2.5f);
    EXPECT_EQ(MusicClip(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EmptyListTest,
    ::testing::Values(
        EmptyListCase{"music", "listMusicSelectLevel",
                      [](SoundController& c) { c.listMusicSelectLevel.clear(); },
                      [](SoundController& c) { c.PlayBackgroundSound(c.listMusicSelectLevel); }},
        EmptyListCase{"menu music from the switch", "listMusicMainMenu",
                      [](SoundController& c) { c.listMusicMainMenu.clear(); },
                      [](SoundController& c) { c.UpdateSoundBackground(); }},
        EmptyListCase{"win popup", "listSoundWinPopup",
                      [](SoundController& c) { c.listSoundWinPopup.clear(); },
                      [](SoundController& c) { c.PlayWinPopup(); }},
        EmptyListCase{"lose popup", "listSoundLosePopup",
                      [](SoundController& c) { c.listSoundLosePopup.clear(); },
                      [](SoundController& c) { c.PlayLosePopup(); }},
        EmptyListCase{"lose", "loseSound", [](SoundController& c) { c.loseSound.clear(); },
                      [](SoundController& c) { c.PlaySoundLose(); }}),
    [](const auto& info) {
        std::string name = info.param.label;
        // Test names may hold only letters, digits and underscores, so "win popup" becomes
        // "win_popup". Labels must still differ after this change. The cast is needed because
        // isalnum is undefined for negative char values.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(EffectsTest, EmptyListDuringMusicKeepsTheTrack) {
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicMainMenu); });
    // The track is a random pick from two, so its name is remembered here instead of written out.
    const std::string playing = MusicClip();
    controller->listMusicSelectLevel.clear();
    CallInFrame([&] { controller->PlayBackgroundSound(controller->listMusicSelectLevel); });
    engine.RunSeconds(2.5f);
    EXPECT_EQ(MusicClip(), playing);
    // The refused request must not begin a fade either; the volume is still full after 2.5 s.
    EXPECT_FLOAT_EQ(music().volume(), 1.0f);
}

// --- Settings and the singleton ---

TEST_F(EffectsTest, SwitchesAreStoredAndReadByTheNextController) {
    controller->SetSoundEnable(false);
    controller->SetMusicEnable(false);
    EXPECT_FALSE(LocalStorage::IsSoundEnable());
    EXPECT_FALSE(LocalStorage::IsMusicEnable());

    // The old controller has to go first, or the next one would destroy itself as a duplicate. The
    // fixture's controller pointer is dead from here on, so the test goes on with next.
    scene().DestroyImmediate(controller->gameObject());
    EXPECT_FALSE(SoundController::instance);
    SoundController* next = MakeController("NextController");
    EXPECT_EQ(SoundController::instance.get(), next);
    // No frame has run yet: the stored switches are already in place before the start step.
    EXPECT_FALSE(next->SoundEnable());
    EXPECT_FALSE(next->MusicEnable());

    next->SetSoundEnable(true);
    EXPECT_TRUE(LocalStorage::IsSoundEnable());
    // Changing one switch must not write the other back as on.
    EXPECT_FALSE(LocalStorage::IsMusicEnable());
}

TEST_F(EffectsTest, SecondControllerDestroysItsOwnObjectAtOnce) {
    SoundController* second = MakeController("SecondController");
    // It dies while AddComponent is still running, which is why BuildSoundController checks
    // IsAlive before wiring the sources.
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(scene().Find("SecondController"), nullptr);
    EXPECT_EQ(SoundController::instance.get(), controller);
}

TEST_F(EffectsTest, StartReportsSourcesThatAreNotSet) {
    // Makes room for the bare controller, which would otherwise be removed as a second one.
    scene().DestroyImmediate(controller->gameObject());
    engine::log::Capture capture;
    auto* bare = Make("Bare")->AddComponent<SoundController>();
    // The sources are checked in the start step, which runs in this frame.
    engine.Frame();
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "drawAudioSource is not set"));
    bare->PlaySoundDraw();  // nothing to play on, and no crash
    bare->PlayBackgroundSound(bare->listMusicMainMenu);
    bare->ControlBGM(1.0f);
    // Gives any fade begun above time to step without a music source.
    engine.RunSeconds(1.5f);
}

// Every field the main scene sets, by its design name.
TEST_F(EffectsTest, TemplateSetsEveryField) {
    // Needed before the template is read, so that its type names can be found.
    RegisterAudioGameTypes();
    scene().DestroyImmediate(controller->gameObject());
    engine::log::Capture capture;  // the clip paths below do not exist: they load as silence
    // The refs name children that come later in the text, so they can be resolved only once the
    // whole tree exists. flySound is null and isReady is false on purpose: one checks that an
    // empty field is accepted, the other differs from the controller's usual true.
    engine::GameObject* root = engine::Resources::InstantiateFromJson(R"({
        "name": "Sound",
        "components": [{"type": "SoundController",
            "backgroundAudioSource": {"ref": "Music"}, "audioSource": {"ref": "Effects"},
            "drawAudioSource": {"ref": "Draw"},
            "listMusicMainMenu": ["Audio/Test/m1", "Audio/Test/m2"], "listMusicSelectLevel": ["Audio/Test/s1"],
            "listMusicGamePlay": ["Audio/Test/g1"], "listSoundWinPopup": ["Audio/Test/wp"],
            "listSoundLosePopup": ["Audio/Test/lp"],
            "mainButton": "Audio/Test/e", "hintButton": "Audio/Test/e", "playButton": "Audio/Test/e",
            "choiceLevel": "Audio/Test/e", "openSetting": "Audio/Test/e", "closeSetting": "Audio/Test/e",
            "scrollPage": "Audio/Test/e", "detectSound": "Audio/Test/e", "earnItem": "Audio/Test/e",
            "flySound": null, "winSound": ["Audio/Test/w"], "loseSound": ["Audio/Test/l"],
            "isReady": false}],
        "children": [
            {"name": "Music", "components": [{"type": "AudioSource", "loop": true, "playOnAwake": false}]},
            {"name": "Effects", "components": [{"type": "AudioSource", "playOnAwake": false}]},
            {"name": "Draw", "components": [{"type": "AudioSource", "clip": "Audio/Test/d", "playOnAwake": false}]},
            {"name": "Level", "components": [{"type": "LevelSound", "winSound": "Audio/Test/lw",
                "loseSound": null, "loseCollectSound": "Audio/Test/lc"}]}]})",
                                                                      "Tests/Sound");
    ASSERT_NE(root, nullptr);
    auto* c = root->GetComponent<SoundController>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SoundController::instance.get(), c);
    EXPECT_TRUE(c->backgroundAudioSource && c->audioSource && c->drawAudioSource);
    EXPECT_EQ(c->listMusicMainMenu.size(), 2u);
    EXPECT_EQ(c->earnItem->name(), "Audio/Test/e");
    EXPECT_EQ(c->flySound, nullptr);
    EXPECT_FALSE(c->isReady);
    auto* levelSound = root->GetComponentInChildren<LevelSound>();
    ASSERT_NE(levelSound, nullptr);
    EXPECT_NE(levelSound->loseCollectSound, nullptr);
}

}  // namespace
}  // namespace soundtest
