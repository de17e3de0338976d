/*
 * Plays a video's pictures by passing them from a decode thread to the per-frame Update through a
 * short queue. Opening a file closes the previous one, then starts a worker in DecodeLoop that
 * fills frames_; Update takes the picture due by clock_ and hands it to Show. The queue and the
 * stop, rewind, end and failure state are shared under mutex_, while the clock and the displayed
 * picture are used without it. wake_ carries requests and freed queue space to the worker, ready_
 * tells WaitForFrame about its results.
 */
#include "engine/video/video_player.h"

#include <chrono>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/ui_image.h"

namespace engine {

void VideoPlayer::Reflect(ComponentType<VideoPlayer>& type) {
    type.Field("url", &VideoPlayer::url)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("outputSize", &VideoPlayer::outputSize)
        .Field("targetImage", &VideoPlayer::targetImage);
}

void RegisterVideoTypes() { TypeRegistry::Instance().Register<VideoPlayer>("VideoPlayer"); }

VideoPlayer::~VideoPlayer() { Close(); }

void VideoPlayer::Awake() {
    if (url.empty()) return;
    if (Open(url) && playOnAwake) Play();
}

void VideoPlayer::OnDestroy() { Close(); }

bool VideoPlayer::Open(std::string_view path) {
    const auto file = ResourcePaths::Resolve(path, ".mp4");
    if (!file) {
        // A path that does not resolve still ends the previous video, just as a failed OpenFile
        // does.
        Close();
        log::Error("video", "Cannot open video \"{}\": no such resource", path);
        return false;
    }
    return OpenFile(*file);
}

bool VideoPlayer::OpenFile(const std::filesystem::path& file) {
    // The old worker must be joined first: it uses decoder_, and assigning to a joinable
    // std::thread terminates the program.
    Close();
    std::string error;
    if (!decoder_.Open(file, error)) {
        log::Error("video", "Cannot open {}", error);
        return false;
    }
    decoder_.SetOutputSize(static_cast<int>(outputSize.x), static_cast<int>(outputSize.y));
    nativeWidth_ = decoder_.nativeWidth();
    nativeHeight_ = decoder_.nativeHeight();
    length_ = decoder_.duration();
    stopWorker_ = false;
    rewind_ = false;
    streamEnded_ = false;
    // Started last, so the worker sees the flags above without a lock.
    worker_ = std::thread([this] { DecodeLoop(); });
    return true;
}

// Runs from OnDestroy and again from the destructor; the joinable check makes the repeat harmless.
void VideoPlayer::Close() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock, so the worker cannot miss the wake-up between testing its
            // condition and going to sleep.
            stopWorker_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    decoder_.Close();
    frames_.clear();
    streamEnded_ = false;
    failure_.clear();
    failureReported_ = false;
    playing_ = false;
    clock_ = 0.0;
    length_ = 0.0;
    nativeWidth_ = nativeHeight_ = 0;
    framesShown_ = 0;
    texture_.reset();
    sprite_.reset();
    if (targetImage) targetImage->SetSprite(nullptr);
}

void VideoPlayer::DecodeLoop() {
    std::string error;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] {
                return stopWorker_ || rewind_ || (!streamEnded_ && frames_.size() < kQueuedFrames);
            });
            if (stopWorker_) return;
            if (rewind_) {
                rewind_ = false;
                frames_.clear();
                streamEnded_ = false;
                // Seeking runs unlocked, so Update is not held up by it.
                lock.unlock();
                if (!decoder_.Rewind(error)) {
                    // Logged once: the player stops instead of asking again.
                    log::Error("video", "{}", error);
                    std::lock_guard<std::mutex> relock(mutex_);
                    streamEnded_ = true;
                    failure_ = error;
                    ready_.notify_all();
                    return;
                }
                continue;
            }
        }
        // Decoding happens outside the lock; only this thread touches the decoder.
        VideoFrame frame;
        error.clear();
        const bool decoded = decoder_.Next(frame, error);
        if (!decoded && !error.empty()) log::Error("video", "{}", error);
        std::lock_guard<std::mutex> lock(mutex_);
        // Skipping here also keeps an old pass's end from being recorded as the new one's.
        if (rewind_ && error.empty()) continue;  // a frame of the pass that was abandoned
        if (decoded) {
            frames_.push_back(std::move(frame));
        } else {
            // After a normal end the worker stays alive, asleep until a rewind or a stop.
            streamEnded_ = true;
            if (!error.empty()) {
                failure_ = error;
                ready_.notify_all();
                return;  // a damaged file is not read again
            }
        }
        ready_.notify_all();
    }
}

void VideoPlayer::Play() {
    if (!decoder_.isOpen()) {
        log::Error("video", "VideoPlayer \"{}\": Play without an open video", gameObject()->name());
        return;
    }
    playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
    playing_ = false;
    clock_ = 0.0;
    if (!decoder_.isOpen()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rewind_ = true;
        streamEnded_ = false;
        frames_.clear();
    }
    wake_.notify_all();
}

bool VideoPlayer::WaitForFrame(double timeoutSeconds) {
    if (!decoder_.isOpen()) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // A timeout and an ended stream with nothing queued both give false.
    return ready_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [this] {
        return !frames_.empty() || streamEnded_;
    }) && !frames_.empty();
}

std::string VideoPlayer::failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_;
}

void VideoPlayer::Update() {
    if (!playing_) return;
    // The first picture shows at once; later ones when their time has come.
    if (framesShown_ > 0) clock_ += time().unscaledDeltaTime;
    bool haveFrame = false;
    bool ended = false;
    bool failed = false;
    VideoFrame due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Late pictures are dropped in favour of the newest one due: with clock_ at 0.10 and
        // frames at 0.04, 0.08 and 0.12, 0.08 is shown and 0.12 stays queued. The very first is
        // taken alone, whatever its time.
        while (!frames_.empty() && (frames_.front().time <= clock_ || framesShown_ == 0)) {
            due = std::move(frames_.front());
            frames_.pop_front();
            haveFrame = true;
            if (framesShown_ == 0) break;
        }
        ended = streamEnded_ && frames_.empty() && !rewind_;
        // Pictures decoded before the failure are shown before it is reported.
        failed = !failure_.empty() && frames_.empty();
        if (haveFrame) wake_.notify_one();
    }
    // Outside the lock, so creating the texture does not block the worker.
    if (haveFrame) Show(std::move(due.image));
    if (failed && !failureReported_) {
        failureReported_ = true;
        playing_ = false;
        playbackFailed.Emit(*this);
        return;
    }
    // Holds the last picture for its full time: in a 2.0 s video whose last frame is at 1.96, the
    // end comes when clock_ reaches 2.0. The small margin absorbs rounding in the summed frame
    // times.
    if (!ended || clock_ < length_ - 1e-6) return;
    if (isLooping) {
        clock_ = 0.0;
        std::lock_guard<std::mutex> lock(mutex_);
        rewind_ = true;
        streamEnded_ = false;  // the next pass is on its way
        wake_.notify_one();
        return;
    }
    // Cleared before the signal, so a handler that calls Play is not overridden.
    playing_ = false;
    loopPointReached.Emit(*this);
}

void VideoPlayer::Show(Image image) {
    texture_ = Texture::Create(std::move(image), TextureFilter::Linear, "video");
    if (!texture_) return;
    // Counted only once a texture exists; until then Update keeps treating the next frame as the
    // first.
    ++framesShown_;
    sprite_ = Sprite::FromTexture(texture_);
    if (targetImage) targetImage->SetSprite(sprite_);
}

}  // namespace engine
