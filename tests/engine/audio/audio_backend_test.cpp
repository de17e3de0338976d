// Backend choice: the device backend on SDL's dummy driver (a real mixer
// without a speaker) and the fallback to the null backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

// A mono 16-bit WAVE file of silence.
std::filesystem::path WriteSilentWave(const std::filesystem::path& file, int rate, float seconds) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds), bytes = frames * 2;
    std::ofstream o(file, std::ios::binary);
    auto put = [&](uint32_t v, int n) { o.write(reinterpret_cast<const char*>(&v), n); };
    o.write("RIFF", 4);
    put(36 + bytes, 4);
    o.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    o.write("data", 4);
    put(bytes, 4);
    o << std::string(bytes, '\0');
    return file;
}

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

TEST_F(AudioDriverTest, DeviceDecodesEffectsWhenPlayedAndStreamsLongClips) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("inkway_stream_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A long clip: silence at 8 kHz mono keeps the file small.
    auto writeSilence = [&](const char* name, int rate, float seconds) {
        return WriteSilentWave(dir / name, rate, seconds);
    };
    std::string error;
    auto music = AudioClip::Open(writeSilence("music.wav", 8000, 12.0f), "music", error);
    auto effect = AudioClip::Open(writeSilence("effect.wav", 8000, 0.5f), "effect", error);
    ASSERT_TRUE(music && effect) << error;
    ASSERT_TRUE(music->streamed());
    ASSERT_FALSE(effect->streamed());

    UseDriver("dummy");
    ASSERT_EQ(Audio::Of(engine).UseBackend(AudioBackendKind::Device), AudioBackendKind::Device);
    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(music);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(effect);
    EXPECT_FALSE(music->decoded());
    EXPECT_TRUE(effect->decoded());
    // A second long clip while one streams plays from memory.
    auto* other = Make("Other")->AddComponent<AudioSource>();
    other->SetPlayOnAwake(false);
    other->SetClip(music);
    other->Play();
    EXPECT_TRUE(music->decoded());
    engine.RunSeconds(0.1f);
    EXPECT_EQ(Audio::Of(engine).voiceCount(), 3u);
    source->Stop();
    other->Stop();
    std::filesystem::remove_all(dir);
}

TEST_F(AudioDriverTest, AMissingAlsaDeviceLeavesOnlyOurWarning) {
    UseDriver("alsa");
    // Whatever reaches the process's stderr while the device is tried.
    std::FILE* captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(::fileno(captured), 2);
    const AudioBackendKind kind = Audio::Of(engine).UseBackend(AudioBackendKind::Device);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(captured);
    std::string text;
    for (int ch; (ch = std::fgetc(captured)) != EOF;) text.push_back(static_cast<char>(ch));
    std::fclose(captured);
    if (kind == AudioBackendKind::Device) GTEST_SKIP() << "this machine has an ALSA device";
    EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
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

// The device chosen when the backend is, or its library loaded and the
// device opened ahead on other threads (as a window does while it opens):
// either way UseBackend takes the outcome.
class DeviceOpeningTest : public AudioDriverTest, public ::testing::WithParamInterface<bool> {
protected:
    AudioBackendKind ChooseDevice() {
        if (GetParam()) {
            Audio::Of(engine).LoadDeviceLibraryAhead();
            Audio::Of(engine).StartOpeningDevice();
        }
        return Audio::Of(engine).UseBackend(AudioBackendKind::Device);
    }
    void TearDown() override {
        AudioDriverTest::TearDown();
        ::unsetenv("ALSA_CONFIG_PATH");
    }
};

TEST_P(DeviceOpeningTest, AnOpenedDevicePlays) {
    UseDriver("dummy");
    ASSERT_EQ(ChooseDevice(), AudioBackendKind::Device);
    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->PlayOneShot(AudioClip::Silence("tick", 0.1f));
    EXPECT_EQ(Audio::Of(engine).voiceCount(), 1u);
}

TEST_P(DeviceOpeningTest, ADeviceThatDoesNotOpenWarnsAndClipsStillDecode) {
    // ALSA with a configuration naming no device: the driver starts, the
    // device does not open, on any machine.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("inkway_no_device_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "alsa.conf") << "# no devices\n";
    ::setenv("ALSA_CONFIG_PATH", (dir / "alsa.conf").c_str(), 1);
    UseDriver("alsa");
    engine::log::Capture capture;
    EXPECT_EQ(ChooseDevice(), AudioBackendKind::Null);
    EXPECT_TRUE(capture.ContainsFragment(engine::log::Level::Warning, "null backend"));

    // SDL audio stays started on ALSA after the failure; decoding needs the
    // dummy driver all the same.
    std::string error;
    auto clip = AudioClip::Decode(WriteSilentWave(dir / "tick.wav", 8000, 0.25f), "tick", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), static_cast<size_t>(AudioClip::kSampleRate / 4));
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(WhenChosenOrAhead, DeviceOpeningTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ahead" : "WhenChosen"; });

}  // namespace
