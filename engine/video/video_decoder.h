// VideoDecoder: reads the pictures of a video file one after another with
// ffmpeg's libraries (libavformat demuxes, libavcodec decodes, libswscale
// converts to RGBA at the output size). Sound streams are ignored. One
// decoder is used by one thread at a time. A missing, truncated or non-video
// file makes Open or Next return false with a message naming the file;
// nothing throws.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.h"

namespace engine {

/// One decoded picture and when it is shown, in seconds from the start.
struct VideoFrame {
    Image image;
    double time = 0.0;
};

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Opens `file` and its first video stream; false with `error` set when
    /// the file is missing, unreadable or holds no decodable video.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool isOpen() const;
    void Close();

    /// Size of the stream's pictures, in pixels (0 before Open).
    int nativeWidth() const;
    int nativeHeight() const;
    /// Pictures per second the stream declares (0 when unknown).
    double frameRate() const;
    /// Length in seconds the container declares (0 when unknown).
    double duration() const;

    /// Size of the frames Next makes; 0 for a side keeps the native size.
    void SetOutputSize(int width, int height);
    int outputWidth() const;
    int outputHeight() const;

    /// Decodes the next picture into `out`. False at the end of the stream
    /// (`error` empty) or on a decoding error (`error` says what).
    bool Next(VideoFrame& out, std::string& error);
    /// Back to the first picture; false (with `error`) if the file cannot seek.
    bool Rewind(std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace engine
