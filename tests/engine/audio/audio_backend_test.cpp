// Backend choice: the device backend on SDL's dummy driver (a real mixer
// without a speaker) and the fallback to the null backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "tests/support/test_support.h"

namespace {

using engine::Audio;
using engine::AudioBackendKind;
using engine::AudioClip;
using engine::AudioSource;

// Sets $SDL_AUDIODRIVER for one test.
class AudioDriverTest : public engine::testing::EngineTest {
protected:
    void UseDriver(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Of(engine).UseBackend(AudioBackendKind::Null);  // closes the device
        ::unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AudioDriverTest, DeviceBackendPlaysManyVoicesAndStopsThem) {
    UseDriver("dummy");
    ASSERT_EQ(Audio::Of(engine).UseBackend(AudioBackendKind::Device), AudioBackendKind::Device);

    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    auto tick = AudioClip::Silence("tick", 0.1f);
    source->SetClip(AudioClip::Silence("bed", 1.0f));
    source->SetLoop(true);
    source->Play();
    // More voices than the first channel allocation, to make the backend grow.
    for (int i = 0; i < 40; ++i) source->PlayOneShot(tick, 0.5f);
    EXPECT_EQ(Audio::Of(engine).voiceCount(), 41u);
    source->SetVolume(0.3f);

    engine.RunSeconds(0.2f);
    EXPECT_EQ(Audio::Of(engine).voiceCount(), 1u);  // the ticks ended, the loop goes on
    // Channels freed by the ticks are reused.
    for (int i = 0; i < 10; ++i) source->PlayOneShot(tick);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioDriverTest, DeviceThatCannotOpenFallsBackToNullWithAWarning) {
    UseDriver("no_such_driver");
    engine::log::Capture capture;
    EXPECT_EQ(Audio::Of(engine).UseBackend(AudioBackendKind::Device), AudioBackendKind::Null);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Warning, "null backend"));

    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->PlayOneShot(AudioClip::Silence("tick", 0.1f));
    EXPECT_TRUE(source->isPlaying());
}

}  // namespace
