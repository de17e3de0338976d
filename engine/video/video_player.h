// VideoPlayer: a component that plays a video file into a texture, and onto
// a UI image when one is given.
//
// Decoding runs on a thread of the player's own, which keeps a few frames
// ready in a small queue; the per-frame step only takes the frame that is
// due and uploads it, so a slow decode shows the previous frame a little
// longer and never stalls a game frame. Time runs on the unscaled clock:
// a video plays at its own pace whatever the game's time scale.
//
// Only pictures are played; sound streams are skipped, so a video is always
// silent. A file that is missing, truncated or not a video logs an error and
// leaves an empty frame (no texture; the target image shows its plain
// colour). A file that opens but fails later (a picture that cannot be
// decoded, a loop that cannot seek back to the start) logs once, stops, and
// raises playbackFailed, so its owner can replace the file.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/video/video_decoder.h"

namespace engine {

class Sprite;
class Texture;
class UiImage;
template <typename T>
class ComponentType;

class VideoPlayer final : public Component {
public:
    /// Frames the decode thread keeps ready ahead of the picture on display.
    static constexpr size_t kQueuedFrames = 3;

    /// Resource path of the video (".mp4" is added), opened on wake when set.
    std::string url;
    /// Starts playing as soon as the video is open.
    bool playOnAwake = false;
    /// Starts again from the first picture at the end.
    bool isLooping = false;
    /// Size of the decoded frames in pixels; 0 for a side keeps the native size.
    Vec2 outputSize;
    /// Shows each new frame, when set.
    Ref<UiImage> targetImage;

    /// Raised on the main thread when a video that does not loop reaches its end.
    Signal<VideoPlayer&> loopPointReached;
    /// Raised once on the main thread when the open file cannot be played on
    /// (failure() says why); the player has stopped.
    Signal<VideoPlayer&> playbackFailed;

    ~VideoPlayer() override;

    /// Template fields: url, playOnAwake, isLooping, outputSize, targetImage.
    static void Reflect(ComponentType<VideoPlayer>& type);
    std::string_view typeName() const override { return "VideoPlayer"; }

    /// Opens the video at resource path `path`; false (logged) when it cannot.
    bool Open(std::string_view path);
    /// Opens a video file; false (logged) when it cannot.
    bool OpenFile(const std::filesystem::path& file);
    /// Starts or resumes playing an open video.
    void Play();
    /// Holds the picture on display; Play resumes from there.
    void Pause();
    /// Stops and goes back to the first picture.
    void Stop();

    bool isPrepared() const { return decoder_.isOpen(); }
    bool isPlaying() const { return playing_; }
    /// Seconds of the video played since the start (or the last loop).
    double playbackTime() const { return clock_; }
    /// Length in seconds the file declares.
    double length() const { return length_; }
    /// Size of the pictures in the file (0 when nothing is open).
    int nativeWidth() const { return nativeWidth_; }
    int nativeHeight() const { return nativeHeight_; }
    /// Pictures shown since the video was opened.
    int framesShown() const { return framesShown_; }
    /// Why the open video could not be played on; empty while it can.
    std::string failure() const;
    /// The picture on display, null before the first (an empty frame).
    const std::shared_ptr<Texture>& texture() const { return texture_; }

    /// Blocks until the decode thread has a frame ready (or the stream has
    /// ended); for tools that need the first picture before the first frame.
    bool WaitForFrame(double timeoutSeconds);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Close();
    void DecodeLoop();
    void Show(Image image);

    VideoDecoder decoder_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ready_;
    std::deque<VideoFrame> frames_;  // guarded by mutex_
    bool stopWorker_ = false;        // guarded by mutex_
    bool rewind_ = false;            // guarded by mutex_
    bool streamEnded_ = false;       // guarded by mutex_
    std::string failure_;            // guarded by mutex_
    bool failureReported_ = false;

    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Sprite> sprite_;
    double clock_ = 0.0;
    double length_ = 0.0;
    int nativeWidth_ = 0;
    int nativeHeight_ = 0;
    int framesShown_ = 0;
    bool playing_ = false;
};

/// Registers VideoPlayer with TypeRegistry. Repeated calls do nothing more.
void RegisterVideoTypes();

}  // namespace engine
