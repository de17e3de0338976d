// Video decoding and playing: a generated clip of known size and length, and
// files that are missing, broken or not videos.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Exercises video at two levels: the decoder is pulled directly, picture by picture, and the
// player is driven by engine frames while a thread decodes for it. Both are measured against one
// clip, whose 12 pictures at 10 per second give the times 0.0 to 1.1 and the length 1.2 s. A
// decoder is opened before its output size is set and its pictures are read, and a player is given
// a file before Play. Bad input comes from a scratch folder, and each failure has to surface as
// error text, a logged error or a stopped player.
const fs::path kClip = INKWAY_TEST_CLIP;  // 64x48, 12 pictures at 10 per second
constexpr int kClipFrames = 12;

/// A scratch folder removed with the fixture.
class ScratchFiles {
public:
    // The process id keeps test processes running side by side apart. Two instances in one process
    // would share the folder, and the first to go would delete the other's files, so keep one
    // alive at a time.
    ScratchFiles()
        : dir_(fs::temp_directory_path() / ("inkway_video_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~ScratchFiles() {
        std::error_code ec;
        // The error_code overload reports a failed removal in ec instead of throwing, since an
        // exception leaving a destructor would end the process.
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the returned path names a finished file.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }
    /// The first `count` bytes of the test clip.
    fs::path Truncated(const std::string& name, size_t count) const {
        std::ifstream in(kClip, std::ios::binary);
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        // Cuts the zero padding when the clip is shorter than asked: a request for 64 bytes from a
        // 50-byte file keeps 50.
        bytes.resize(static_cast<size_t>(in.gcount()));
        return Write(name, bytes);
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

/// Decodes every picture; returns their times.
std::vector<double> DecodeAll(engine::VideoDecoder& decoder, int& width, int& height,
                              std::string& error) {
    std::vector<double> times;
    engine::VideoFrame frame;
    // Next returns false both at the end and on a failure. The caller tells them apart by error,
    // which a normal end leaves empty.
    while (decoder.Next(frame, error)) {
        times.push_back(frame.time);
        // The size kept is that of the last picture; when nothing decodes, the caller's width and
        // height stay as they were.
        width = frame.image.width;
        height = frame.image.height;
        EXPECT_TRUE(frame.image.valid());
    }
    return times;
}

TEST(VideoDecoderTest, DecodesTheClipAtTheAskedSize) {
    struct Case {
        const char* name;
        int askedWidth, askedHeight;
        int width, height;
    };
    // Asking for 0 x 0 means the native size. The last case turns a 4:3 picture into 2:1, so the
    // asked size is taken exactly, without keeping the shape.
    for (const Case& c : {Case{"native", 0, 0, 64, 48}, Case{"half", 32, 24, 32, 24},
                          Case{"stretched", 200, 100, 200, 100}}) {
        SCOPED_TRACE(c.name);
        engine::VideoDecoder decoder;
        std::string error;
        ASSERT_TRUE(decoder.Open(kClip, error)) << error;
        EXPECT_EQ(decoder.nativeWidth(), 64);
        EXPECT_EQ(decoder.nativeHeight(), 48);
        EXPECT_NEAR(decoder.frameRate(), 10.0, 1e-6);
        // 12 pictures of 0.1 s make 1.2 s; the tolerance is half a picture.
        EXPECT_NEAR(decoder.duration(), 1.2, 0.05);
        decoder.SetOutputSize(c.askedWidth, c.askedHeight);
        int width = 0, height = 0;
        const std::vector<double> times = DecodeAll(decoder, width, height, error);
        EXPECT_EQ(error, "");
        // Has to be an ASSERT, because the loop below indexes times up to kClipFrames - 1.
        ASSERT_EQ(static_cast<int>(times.size()), kClipFrames);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Times count from zero in steps of 0.1 s, so picture 3 is due at 0.3.
        for (int i = 0; i < kClipFrames; ++i) EXPECT_NEAR(times[i], i * 0.1, 1e-6) << i;
    }
}

TEST(VideoDecoderTest, RewindStartsFromTheFirstPictureAgain) {
    engine::VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.Open(kClip, error)) << error;
    int width = 0, height = 0;
    // Reads to the end first, so the rewind is tried from an exhausted decoder and not from a
    // fresh one.
    ASSERT_EQ(static_cast<int>(DecodeAll(decoder, width, height, error).size()), kClipFrames);
    ASSERT_TRUE(decoder.Rewind(error)) << error;
    const std::vector<double> again = DecodeAll(decoder, width, height, error);
    ASSERT_EQ(static_cast<int>(again.size()), kClipFrames);
    EXPECT_NEAR(again.front(), 0.0, 1e-6);
}

TEST(VideoDecoderTest, BrokenFilesAreErrorsNamingTheFile) {
    ScratchFiles files;
    struct Case {
        const char* name;
        fs::path file;
    };
    const std::vector<Case> cases = {
        {"missing", files.dir() / "absent.mp4"},
        {"empty", files.Write("empty.mp4", "")},
        {"text", files.Write("text.mp4", std::string(4096, 'x'))},
        {"truncated header", files.Truncated("head.mp4", 64)},
        {"truncated body", files.Truncated("body.mp4", fs::file_size(kClip) / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::VideoDecoder decoder;
        std::string error;
        if (!decoder.Open(c.file, error)) {
            // Looks for the file name only, so the message is free to give the path in any form.
            EXPECT_NE(error.find(c.file.filename().string()), std::string::npos) << error;
            EXPECT_FALSE(decoder.isOpen());
            engine::VideoFrame frame;
            // A decoder whose Open failed must still answer Next, with false.
            EXPECT_FALSE(decoder.Next(frame, error));
            continue;
        }
        // Some damage only shows while decoding: fewer pictures, never a crash.
        int width = 0, height = 0;
        EXPECT_LT(static_cast<int>(DecodeAll(decoder, width, height, error).size()), kClipFrames);
    }
}

class VideoPlayerTest : public engine::testing::EngineTest {
protected:
    engine::VideoPlayer* MakePlayer(bool looping = false) {
        auto* player = Make("Video")->AddComponent<engine::VideoPlayer>();
        player->isLooping = looping;
        // Counts the end signals for the whole test; the player tests compare the count with 1 for
        // a single pass and 0 for a loop.
        player->loopPointReached.Connect([this](engine::VideoPlayer&) { ++ends; });
        return player;
    }
    /// One game frame, once the decode thread has the next picture ready,
    /// so the test does not depend on how fast this machine decodes.
    void FrameWithDecoder(engine::VideoPlayer& player) {
        player.WaitForFrame(5.0);
        engine.Frame();
    }

    int ends = 0;
    // Lives as long as the fixture, so it covers errors logged at any point in the test body.
    engine::log::Capture log;
};

TEST_F(VideoPlayerTest, PlaysEveryPictureOnceAndReportsTheEnd) {
    engine::VideoPlayer* player = MakePlayer();
    ASSERT_TRUE(player->OpenFile(kClip));
    EXPECT_EQ(player->texture(), nullptr) << "nothing before Play";
    player->Play();
    FrameWithDecoder(*player);
    ASSERT_NE(player->texture(), nullptr) << "the first picture shows in the first frame";
    EXPECT_EQ(player->texture()->width(), 64);
    EXPECT_EQ(player->texture()->height(), 48);
    // 1.2 s is about 72 frames at 60 per second. The cap of 90 makes a player that never ends fail
    // the check below instead of hanging the test.
    for (int i = 0; i < 90 && player->isPlaying(); ++i) FrameWithDecoder(*player);
    EXPECT_FALSE(player->isPlaying());
    // framesShown counts pictures, not engine frames: each picture stays up for about six frames
    // but counts once.
    EXPECT_EQ(player->framesShown(), kClipFrames);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(player->playbackTime(), 1.2, 0.05);
}

TEST_F(VideoPlayerTest, PauseHoldsThePictureAndLoopingStartsOver) {
    engine::VideoPlayer* player = MakePlayer(/*looping=*/true);
    ASSERT_TRUE(player->OpenFile(kClip));
    player->Play();
    // 30 frames are 0.5 s, so the pause falls in the middle of the clip, away from both ends.
    for (int i = 0; i < 30; ++i) FrameWithDecoder(*player);
    player->Pause();
    const double paused = player->playbackTime();
    const int shown = player->framesShown();
    engine.RunFrames(30);
    // Compared exactly, because a paused clock may not move at all.
    EXPECT_EQ(player->playbackTime(), paused);
    EXPECT_EQ(player->framesShown(), shown);

    player->Play();
    for (int i = 0; i < 120; ++i) FrameWithDecoder(*player);  // 2 s of a 1.2 s clip
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(ends, 0) << "a looping video never ends";
    // With the 0.5 s before the pause, about 2.5 s have played: two passes end at 2.4 s and the
    // third has just begun. The time therefore wraps at each loop, while framesShown keeps adding
    // up across them.
    EXPECT_LT(player->playbackTime(), 1.2);
    EXPECT_GT(player->framesShown(), kClipFrames);

    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    // Unlike Pause, Stop gives up the position and goes back to 0.
    EXPECT_EQ(player->playbackTime(), 0.0);
}

TEST_F(VideoPlayerTest, ABrokenFileIsALoggedErrorAndAnEmptyFrame) {
    ScratchFiles files;
    engine::VideoPlayer* player = MakePlayer();
    EXPECT_FALSE(player->OpenFile(files.Write("junk.mp4", std::string(2048, '\x7f'))));
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error, "junk.mp4"));
    EXPECT_FALSE(player->Open("Videos/no_such_video"));
    EXPECT_TRUE(log.ContainsFragment(engine::log::Level::Error, "Videos/no_such_video"));
    // Play after a failed open must leave the player idle, with no texture and a native size of 0.
    player->Play();
    engine.RunFrames(5);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->texture(), nullptr);
    EXPECT_EQ(player->nativeWidth(), 0);
}

TEST_F(VideoPlayerTest, ALoopThatCannotSeekBackStopsWithOneErrorAndSaysSo) {
    engine::VideoPlayer* player = MakePlayer(/*looping=*/true);
    int failures = 0;
    player->playbackFailed.Connect([&](engine::VideoPlayer&) { ++failures; });
    ASSERT_TRUE(player->OpenFile(INKWAY_UNSEEKABLE_CLIP));
    player->Play();
    // 1.2 s of pictures, then 3 s more in which a loop would start over.
    for (int i = 0; i < 250; ++i) FrameWithDecoder(*player);
    EXPECT_GT(player->framesShown(), 0) << "the first pass plays";
    EXPECT_FALSE(player->isPlaying());
    // One failure although frames keep running long after it: the player stops at the first failed
    // seek and does not try again each frame.
    EXPECT_EQ(failures, 1);
    EXPECT_NE(player->failure().find("cannot seek to the start"), std::string::npos)
        << player->failure();
    EXPECT_EQ(log.Count(engine::log::Level::Error), 1u);
    ASSERT_TRUE(player->OpenFile(kClip)) << "the next file plays as usual";
    // Opening another file clears the old failure text.
    EXPECT_TRUE(player->failure().empty());
}

TEST_F(VideoPlayerTest, DestroyingThePlayerMidVideoEndsItsThread) {
    engine::VideoPlayer* player = MakePlayer(/*looping=*/true);
    ASSERT_TRUE(player->OpenFile(kClip));
    player->Play();
    FrameWithDecoder(*player);
    // The looping clip has no natural end, so the decode thread can only finish because its player
    // is destroyed.
    scene().DestroyImmediate(player->gameObject());
    engine.RunFrames(2);  // joins the decode thread without a hang or a crash
}

}  // namespace
