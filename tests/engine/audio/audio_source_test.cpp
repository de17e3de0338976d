// AudioSource on the null backend: play state, clocks, one-shots, volume,
// and what disabling or destroying a source does to its voices.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "tests/support/test_support.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;

// The length of one test frame in seconds, used to stop just before a clip's end.
constexpr float kFrame = 1.0f / 60.0f;

class AudioSourceTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        Audio::Of(engine);
        object = Make("Speaker");
        source = object->AddComponent<AudioSource>();
        // Sound then starts only where a test calls for it, also when the object is deactivated
        // and activated again.
        source->SetPlayOnAwake(false);
    }
    Audio& audio() { return Audio::Of(engine); }

    // Plain pointers that own nothing: once a test destroys the object, neither this nor source
    // may be used.
    engine::GameObject* object = nullptr;
    AudioSource* source = nullptr;
    // Tests compare these pointers with the clip of a voice to tell which sound it plays.
    std::shared_ptr<AudioClip> oneSecond = AudioClip::Silence("one_second", 1.0f);
    std::shared_ptr<AudioClip> halfSecond = AudioClip::Silence("half_second", 0.5f);
};

TEST_F(AudioSourceTest, PlayRunsTheClockUntilStop) {
    // Nothing in this fixture picks a backend, so the null one has to be the default.
    EXPECT_EQ(audio().backend(), engine::AudioBackendKind::Null);
    source->SetClip(oneSecond);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);

    engine.RunSeconds(0.5f);
    EXPECT_TRUE(source->isPlaying());
    // The clock is the sum of 30 frame steps, hence the tolerance.
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    EXPECT_EQ(audio().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayAgainRestartsFromTheBeginning) {
    source->SetClip(oneSecond);
    source->Play();
    engine.RunSeconds(0.5f);
    source->Play();
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    // Play replaces the voice of the own clip, whereas each PlayOneShot adds one.
    EXPECT_EQ(audio().voiceCount(), 1u);
}

TEST_F(AudioSourceTest, ClipThatIsNotLoopingEndsAfterItsLength) {
    source->SetClip(halfSecond);
    source->Play();
    // 29 / 60 is 0.483 s, just short of the clip's 0.5 s. The next frame reaches the length
    // exactly, and reaching it already counts as the end, whatever rounding the added steps bring.
    engine.RunFrames(29);
    EXPECT_TRUE(source->isPlaying());
    engine.Frame();  // 30 frames of 1/60 s
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotEndsAfterItsLength) {
    source->PlayOneShot(halfSecond);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);  // time() follows the own clip only
    // One frame less than the clip's length, 29 frames in all.
    engine.RunSeconds(0.5f - kFrame);
    EXPECT_TRUE(source->isPlaying());
    engine.Frame();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, LoopingClipWrapsAroundAndKeepsPlaying) {
    source->SetClip(halfSecond);
    source->SetLoop(true);
    source->Play();
    engine.RunSeconds(1.25f);
    EXPECT_TRUE(source->isPlaying());
    // 1.25 s is two full passes of 0.5 s and 0.25 s of the third.
    EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
    // Twenty more passes; only the range is checked afterwards, as rounding may add up over 600
    // frames.
    engine.RunSeconds(10.0f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->time(), 0.0f);
    EXPECT_LT(source->time(), 0.5f);
}

TEST_F(AudioSourceTest, OneShotsSoundTogetherAndEndOnTheirOwn) {
    source->PlayOneShot(halfSecond);
    source->PlayOneShot(oneSecond, 0.5f);
    std::vector<engine::AudioVoiceInfo> voices = audio().Voices(*source);
    ASSERT_EQ(voices.size(), 2u);
    // Voices are listed in the order they were started.
    EXPECT_EQ(voices[0].clip, halfSecond);
    EXPECT_EQ(voices[1].clip, oneSecond);
    EXPECT_FLOAT_EQ(voices[1].volume, 0.5f);

    engine.RunSeconds(0.5f);
    // The vector is a copy taken at the time of the call, so it has to be fetched again after
    // frames have run.
    voices = audio().Voices(*source);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].clip, oneSecond);
    engine.RunSeconds(0.5f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheOwnClipAndStopEndsThemAll) {
    source->SetClip(oneSecond);
    source->Play();
    source->PlayOneShot(halfSecond);
    source->PlayOneShot(halfSecond);
    // The own clip and two one-shots; the same clip played twice gives two voices.
    EXPECT_EQ(audio().Voices(*source).size(), 3u);

    source->SetClip(halfSecond);  // replacing the clip stops only the own clip
    EXPECT_EQ(audio().Voices(*source).size(), 2u);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, VolumeAndMuteApplyToPlayingVoicesAtOnce) {
    source->SetClip(oneSecond);
    source->Play();
    source->PlayOneShot(halfSecond, 0.5f);

    source->SetVolume(0.4f);
    auto voices = audio().Voices(*source);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_FLOAT_EQ(voices[0].volume, 0.4f);
    // A one-shot's own scale is multiplied by the source's volume: 0.5 * 0.4 = 0.2. The own clip
    // has the source's volume alone.
    EXPECT_FLOAT_EQ(voices[1].volume, 0.2f);

    source->SetMute(true);
    for (const auto& v : audio().Voices(*source)) EXPECT_FLOAT_EQ(v.volume, 0.0f);
    engine.RunSeconds(0.25f);
    EXPECT_NEAR(source->time(), 0.25f, 1e-4f);  // a muted source keeps its clock

    source->SetMute(false);
    // Values outside 0 to 1 are clamped to the nearer end: 3 gives 1 and -1 gives 0.
    source->SetVolume(3.0f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
}

TEST_F(AudioSourceTest, SoundKeepsRealTimeWhenTheGameIsPaused) {
    source->SetClip(oneSecond);
    source->Play();
    // Game time stands still, but voices follow unscaled time, so 30 frames still move the clock
    // by 0.5 s.
    engine.time().timeScale = 0.0f;
    engine.RunFrames(30);
    EXPECT_NEAR(source->time(), 0.5f, 1e-4f);
}

TEST_F(AudioSourceTest, DeactivatingOrDestroyingTheObjectStopsItsVoices) {
    source->SetClip(oneSecond);
    source->Play();
    source->PlayOneShot(halfSecond);
    object->SetActive(false);
    EXPECT_EQ(audio().voiceCount(), 0u);

    engine::log::Capture capture;
    source->Play();  // an inactive source refuses to play
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Warning, "\"Speaker\""));

    object->SetActive(true);
    // Activating the object did not bring the stopped voices back, so a new one is started for the
    // destruction to end.
    source->Play();
    // From here on both object and source dangle; only audio() may be asked.
    scene().DestroyImmediate(object);
    EXPECT_EQ(audio().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheSourceIsEnabled) {
    // Created inactive, so the clip can be set before the source is first enabled. Play on awake
    // is not set here: it is on by default.
    engine::GameObject* other = Make("Jingle", nullptr, false);
    auto* jingle = other->AddComponent<AudioSource>();
    jingle->SetClip(oneSecond);
    EXPECT_FALSE(jingle->isPlaying());
    other->SetActive(true);
    EXPECT_TRUE(jingle->isPlaying());
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClip) {
    engine::log::Capture capture;
    source->Play();
    source->PlayOneShot(nullptr);
    // A clip of zero length is treated like no clip: Play starts nothing.
    source->SetClip(AudioClip::Silence("empty", 0.0f));
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(
        capture.Contains(engine::log::Level::Warning, "PlayOneShot on \"Speaker\" without a clip"));
}

}  // namespace
