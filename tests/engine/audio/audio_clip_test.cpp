// Clip loading: decoding through SDL_mixer, silent stand-ins for bad files,
// AudioSource fields from templates, and a generated clip when the build
// made them.
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using engine::AudioClip;
using engine::AudioSource;
using engine::log::Level;

// Minimal 16-bit PCM WAV writer for test fixtures.
void WriteWav(const fs::path& file, int rate, int channels, const std::vector<int16_t>& samples) {
    // The value's bytes go out as they lie in memory, so the header has the little-endian order
    // WAVE needs only on a little-endian host.
    auto put32 = [](std::ofstream& o, uint32_t v) {
        o.write(reinterpret_cast<const char*>(&v), 4);
    };
    auto put16 = [](std::ofstream& o, uint16_t v) {
        o.write(reinterpret_cast<const char*>(&v), 2);
    };
    // samples holds the values of all channels interleaved, so its size is frames times channels,
    // at two bytes each.
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::ofstream o(file, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. For 5512 mono samples the field is 36 + 11024 = 11060.
    put32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);
    put16(o, static_cast<uint16_t>(channels));
    put32(o, static_cast<uint32_t>(rate));
    // Bytes per second, then below it bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(o, static_cast<uint32_t>(rate * channels * 2));
    put16(o, static_cast<uint16_t>(channels * 2));
    put16(o, 16);
    o.write("data", 4);
    put32(o, bytes);
    o.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// A private resource root for the test's files, put in front of the others.
class AudioClipTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("inkway_audio_clip_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "Audio");
        engine::ResourcePaths::PrependRoot(root);
        engine::RegisterAudioTypes();
        engine::Audio::Of(engine);
    }
    void TearDown() override {
        // The base class tears down first, so the clip files stay on disk until that is done.
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    // The name is relative to root, and its folder must exist already; SetUp makes only "Audio".
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it.
    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(root / name, std::ios::binary) << bytes;
    }

    fs::path root;
};

TEST_F(AudioClipTest, DecodesWavOfAnotherRateAndChannelCountIntoTheClipFormat) {
    // 0.25 s of a mono square wave at 22.05 kHz.
    std::vector<int16_t> mono(22050 / 4);
    // The sign flips every 50 samples, starting at -8000, so one period is 100 samples, about 220
    // Hz at this rate.
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = (i / 50) % 2 ? 8000 : -8000;
    WriteWav(root / "Audio/square.wav", 22050, 1, mono);

    std::shared_ptr<AudioClip> clip = AudioClip::Load("Audio/square");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Audio/square");
    // 22050 / 4 is cut to 5512 samples, which last 0.24998 s; the tolerance covers that and
    // rounding in the rate conversion.
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);
    EXPECT_EQ(clip->samples().size(), clip->frames() * AudioClip::kChannels);
    // Stereo from mono: both channels carry the signal.
    int16_t peakLeft = 0, peakRight = 0;
    // The indices 2 * f and 2 * f + 1 rely on interleaved stereo. A channel left silent would keep
    // its peak at 0.
    for (size_t f = 0; f < clip->frames(); ++f) {
        peakLeft = std::max<int16_t>(peakLeft, clip->samples()[2 * f]);
        peakRight = std::max<int16_t>(peakRight, clip->samples()[2 * f + 1]);
    }
    // The wave peaks at 8000; a limit of 6000 leaves room for the level to shift a little in
    // resampling.
    EXPECT_GT(peakLeft, 6000);
    EXPECT_GT(peakRight, 6000);
}

TEST_F(AudioClipTest, OggIsPreferredOverWavOfTheSameName) {
    // This file is valid and lasts 0.1 s, so an empty clip below can only mean that the .ogg was
    // taken and that its failure did not lead back to the .wav.
    WriteWav(root / "Audio/both.wav", 44100, 2, std::vector<int16_t>(2 * 4410, 0));
    WriteFile("Audio/both.ogg", "not an ogg stream");
    engine::log::Capture capture;
    std::shared_ptr<AudioClip> clip = AudioClip::Load("Audio/both");
    // The .ogg was chosen, and it is broken.
    EXPECT_TRUE(clip->empty());
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "both.ogg"));
}

TEST_F(AudioClipTest, LoadingReadsTheLengthAndDecodesOnlyWhenSamplesAreAsked) {
    WriteWav(root / "Audio/tone.wav", 44100, 2, std::vector<int16_t>(2 * 22050, 1200));
    std::shared_ptr<AudioClip> clip = AudioClip::Load("Audio/tone");
    // 22050 frames at 44100 Hz are 0.5 s. The length must be known here although the next check
    // finds no samples decoded.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
    EXPECT_FALSE(clip->decoded());

    // Playing on the null backend keeps the clip's clock without decoding it.
    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->SetClip(clip);
    source->Play();
    // This is half the clip's length, so the voice must still be running afterwards.
    engine.RunSeconds(0.25f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(clip->decoded());

    // Asking for samples() is what triggers the decoding, so this has to come after the checks
    // that expect an undecoded clip.
    ASSERT_EQ(clip->samples().size(), clip->frames() * AudioClip::kChannels);
    EXPECT_TRUE(clip->decoded());
    // Compared without a tolerance: constant 16-bit stereo at 44.1 kHz is expected to come through
    // unchanged.
    EXPECT_EQ(clip->samples()[0], 1200);
}

TEST_F(AudioClipTest, WaveChunksBeforeTheFormatAreSkipped) {
    // "LIST" metadata of odd length (padded) ahead of the format and data chunks.
    std::vector<int16_t> samples(2 * 441, 0);
    WriteWav(root / "Audio/plain.wav", 44100, 2, samples);
    std::ifstream plain(root / "Audio/plain.wav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    // The length 12 is given because the literal has zero bytes inside, where a plain C string
    // would end. The chunk is 4 bytes of id, a size of 3, "abc" and one pad byte that the size
    // does not count; a reader that steps only 3 bytes on would miss the next chunk's start.
    const std::string list("LIST\x03\0\0\0abc\0", 12);
    // The first 12 bytes are "RIFF", the size and "WAVE", so the extra chunk lands directly before
    // "fmt ".
    WriteFile("Audio/tagged.wav", bytes.substr(0, 12) + list + bytes.substr(12));

    std::shared_ptr<AudioClip> clip = AudioClip::Load("Audio/tagged");
    EXPECT_EQ(clip->frames(), 441u);
    EXPECT_EQ(clip->samples().size(), 2u * 441u);
}

struct BadClipCase {
    const char* label;
    // Passed to Load as it stands, without an extension.
    const char* path;
    const char* file;  // written under the root when set
    // A view keeps its length, so the case with zero bytes inside, written with the sv suffix,
    // reaches the file whole.
    std::string_view contents;
    const char* fragment;  // expected in the error line
};

class BadClipTest : public AudioClipTest, public ::testing::WithParamInterface<BadClipCase> {};

TEST_P(BadClipTest, LogsTheReasonAndPlaysAsSilence) {
    const BadClipCase& c = GetParam();
    // A null file writes nothing, as for the missing clip. The "empty file" case differs: its file
    // is set and its contents are "", so a file of zero bytes is made.
    if (c.file) WriteFile(c.file, std::string(c.contents));
    engine::log::Capture capture;
    std::shared_ptr<AudioClip> clip = AudioClip::Load(c.path);
    // A failed load still gives a clip object, one without samples, so callers can hand it to a
    // source without a null check.
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->empty());
    EXPECT_FLOAT_EQ(clip->length(), 0.0f);
    // The log must quote the path as the caller asked for it, besides the reason checked below.
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, std::string("\"") + c.path + "\""))
        << c.label;
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, c.fragment)) << c.label;

    auto* source = Make("Speaker")->AddComponent<AudioSource>();
    source->SetClip(clip);
    // A clip of zero length must not leave a voice behind that counts as playing.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadClipTest,
    ::testing::Values(BadClipCase{"missing", "Audio/nothing_here", nullptr, "",
                                  "no Audio/nothing_here.ogg or Audio/nothing_here.wav"},
                      BadClipCase{"garbage wav", "Audio/garbage", "Audio/garbage.wav",
                                  "RIFF....WAVEjunk", "garbage.wav"},
                      BadClipCase{"empty file", "Audio/empty", "Audio/empty.wav", "", "empty.wav"},
                      BadClipCase{"data before format", "Audio/nofmt", "Audio/nofmt.wav",
                                  "RIFF\x10\0\0\0WAVEdata\0\0\0\0"sv, "nofmt.wav"},
                      BadClipCase{"neither wave nor ogg", "Audio/text", "Audio/text.wav",
                                  "just some text here", "neither a WAVE nor an Ogg file"},
                      BadClipCase{"climbs out", "../secrets", nullptr, "", "unsafe resource path"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "garbage wav"
        // becomes "garbage_wav". Labels must stay distinct after the replacement. The cast to
        // unsigned char is needed because isalnum is undefined for negative values.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(AudioClipTest, TemplateSetsEverySourceField) {
    WriteWav(root / "Audio/beep.wav", 44100, 2, std::vector<int16_t>(2 * 44100, 0));
    engine::GameObject* music = engine::Resources::InstantiateFromJson(R"({
        "name": "Music",
        "components": [{"type": "AudioSource", "clip": "Audio/beep", "volume": 0.25,
                        "loop": true, "playOnAwake": true, "mute": true}]})",
                                                                       "Tests/Music");
    ASSERT_NE(music, nullptr);
    auto* source = music->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    // A failed load would also give a non-null clip, so it is the length of 1 s (44100 frames)
    // that shows beep.wav was found.
    EXPECT_NEAR(source->clip()->length(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);
    EXPECT_TRUE(source->loop());
    EXPECT_TRUE(source->mute());
    EXPECT_TRUE(source->isPlaying());  // played on awake
}

TEST_F(AudioClipTest, TemplateRefusesAVolumeOutsideZeroToOne) {
    engine::log::Capture capture;
    engine::GameObject* loud = engine::Resources::InstantiateFromJson(
        R"({"components": [{"type": "AudioSource", "volume": 1.5}]})", "Tests/Loud");
    // The template is refused as a whole and no object comes back. AudioSource::SetVolume treats
    // the same value differently: it clamps.
    EXPECT_EQ(loud, nullptr);
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "volume must be between 0 and 1, got 1.5"));
    EXPECT_TRUE(capture.ContainsFragment(Level::Error, "Tests/Loud"));
}

// The build writes resources/Audio/manifest.txt beside the generated clips
// ("<file> <seconds>" per line); the test binary lives below the build folder.
std::optional<fs::path> FindGeneratedAudio() {
    // With the error code, a failed read of the link does not throw; the loop below then does not
    // run and the result is nullopt.
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // Looks in the binary's own folder and up to three above it. The count is what ends the walk
    // at the top, since the parent of "/" is "/" again and never empty.
    for (int up = 0; up < 4 && !ec && !dir.empty(); ++up, dir = dir.parent_path())
        if (fs::is_regular_file(dir / "resources/Audio/manifest.txt")) return dir / "resources";
    return std::nullopt;
}

TEST_F(AudioClipTest, GeneratedClipsDecodeToTheirStatedLength) {
    std::optional<fs::path> generated = FindGeneratedAudio();
    if (!generated) GTEST_SKIP() << "no generated clips next to this build (target audio_clips)";
    // Prepended after the fixture's own root, so the generated folder is searched first.
    engine::ResourcePaths::PrependRoot(*generated);

    std::ifstream manifest(*generated / "Audio/manifest.txt");
    std::string file;
    double seconds = 0;
    int checked = 0;
    // One music track (OGG) and one effect (WAV) are enough to cover both decoders.
    bool sawOgg = false, sawWav = false;
    // Reading ends at the end of the file or at the first line whose second word is not a number.
    while (manifest >> file >> seconds) {
        fs::path p(file);
        bool ogg = p.extension() == ".ogg";
        // Whatever is not .ogg counts as WAV; once a kind has been seen, its further lines are
        // skipped.
        if ((ogg && sawOgg) || (!ogg && sawWav)) continue;
        (ogg ? sawOgg : sawWav) = true;
        // Load wants the resource path without its extension, so an entry such as
        // "Audio/theme.ogg" is loaded as "Audio/theme". Entries must therefore be relative to the
        // resource root.
        std::shared_ptr<AudioClip> clip = AudioClip::Load((p.parent_path() / p.stem()).string());
        EXPECT_FALSE(clip->empty()) << file;
        EXPECT_NEAR(clip->length(), seconds, 1e-3) << file;
        ++checked;
    }
    // A manifest without usable lines fails here instead of passing with nothing checked.
    EXPECT_GT(checked, 0);
}

}  // namespace
