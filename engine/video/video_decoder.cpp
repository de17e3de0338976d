/*
 * Opens a video with ffmpeg and turns its pictures into tightly packed RGBA images, one per call
 * of Next. Open builds a State step by step and installs it only when complete. Next then moves
 * packets from the demuxer to the codec until a picture comes out, and State::Convert scales it
 * and stamps its time. The flushing and ended flags carry the end of the stream from one call to
 * the next, and Rewind clears them for another pass.
 */
#include "engine/video/video_decoder.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/macros.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/video/ffmpeg_library.h"

namespace engine {

namespace {

using video_detail::Ffmpeg;

std::string AvError(const Ffmpeg& ff, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

// Owns the ffmpeg objects of one open file. Open can return at any step and leave the destructor
// to release what exists so far.
struct VideoDecoder::State {
    explicit State(const Ffmpeg& library) : ff(library) {}

    // Refers to the table held in a static by LoadFfmpeg, which outlives the decoders that use it.
    const Ffmpeg& ff;
    std::string file;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Kept between frames so that pictures of an unchanged size reuse the same memory.
    std::vector<uint8_t> scratch;
    // Index into format->streams; videoStream() may be called only once Open has found a valid
    // one.
    int stream = -1;
    int outWidth = 0;
    int outHeight = 0;
    bool flushing = false;  // the demuxer is done; draining the codec
    // Once set, Next returns false with an empty error until Rewind clears it.
    bool ended = false;

    // These ffmpeg functions accept null objects, so a State that was only partly filled is
    // released the same way as a complete one.
    ~State() {
        ff.sws_freeContext(scaler);
        ff.av_frame_free(&frame);
        ff.av_packet_free(&packet);
        ff.avcodec_free_context(&codec);
        ff.avformat_close_input(&format);
    }

    std::string Fail(std::string_view what, int code) const {
        return fmt::format("video \"{}\": {}: {}", file, what, AvError(ff, code));
    }

    const AVStream& videoStream() const { return *format->streams[stream]; }

    // Times count from the stream's own start, which need not be zero. With a time base of
    // 1/90000, a start of 1500 and a timestamp of 4500, the result is 3000/90000, about 0.033 s. A
    // picture without a timestamp gets 0.
    double TimeOf(const AVFrame& f) const {
        const int64_t pts = f.best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) return 0.0;
        const int64_t start =
            videoStream().start_time == AV_NOPTS_VALUE ? 0 : videoStream().start_time;
        return static_cast<double>(pts - start) * av_q2d(videoStream().time_base);
    }

    // Needs a decoded picture in `frame`. A side left at 0 takes the codec's size on its own, so
    // setting only the width does not keep the aspect ratio.
    bool Convert(VideoFrame& out, std::string& error) {
        const int width = outWidth > 0 ? outWidth : codec->width;
        const int height = outHeight > 0 ? outHeight : codec->height;
        // Open checks the native size as well, but a stream can change its picture size midway, so
        // the limit is tested again for each picture.
        if (width > kMaxImageSide || height > kMaxImageSide) {
            error = fmt::format("video \"{}\": frames of {}x{} are too large", file, width, height);
            return false;
        }
        // Returns the same context while sizes and format stay equal, otherwise frees it and makes
        // another, so the result must replace `scaler`. The source size comes from the frame
        // itself, which is what sws_scale will read.
        scaler = ff.sws_getCachedContext(scaler, frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), width, height,
                                         AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            error = fmt::format("video \"{}\": cannot convert its pictures to RGBA", file);
            return false;
        }
        // swscale's vector code may write past the end of a row whose length
        // is not a multiple of its block, so it converts into a padded
        // scratch picture and the rows are copied out from there.
        const int rowBytes = width * 4;
        // A width of 100 gives rows of 400 bytes and a stride of 448. The extra row and 64 bytes
        // below leave room after the last row as well.
        const int stride = FFALIGN(rowBytes, 64);
        scratch.resize(static_cast<size_t>(stride) * (height + 1) + 64);
        uint8_t* planes[1] = {scratch.data()};
        const int strides[1] = {stride};
        ff.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        out.image.width = width;
        out.image.height = height;
        out.image.rgba.resize(static_cast<size_t>(rowBytes) * height);
        // Drops the padding: the image's rows follow each other at rowBytes, while those of the
        // scratch picture lie `stride` apart.
        for (int y = 0; y < height; ++y)
            std::memcpy(out.image.rgba.data() + static_cast<size_t>(y) * rowBytes,
                        scratch.data() + static_cast<size_t>(y) * stride, rowBytes);
        out.time = TimeOf(*frame);
        return true;
    }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

// The previous video is closed first, so after a failed Open the decoder is closed rather than
// still on the old file.
bool VideoDecoder::Open(const std::filesystem::path& file, std::string& error) {
    Close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = fmt::format("video \"{}\": no such file", file.string());
        return false;
    }
    std::string loadError;
    const Ffmpeg* ff = video_detail::LoadFfmpeg(loadError);
    if (!ff) {
        error = fmt::format("video \"{}\": {}", file.string(), loadError);
        return false;
    }
    auto state = std::make_unique<State>(*ff);
    state->file = file.string();
    // On failure ffmpeg frees the context and nulls the pointer, so the State destructor does not
    // free it a second time.
    int code = ff->avformat_open_input(&state->format, state->file.c_str(), nullptr, nullptr);
    if (code < 0) {
        error = state->Fail("cannot open", code);
        return false;
    }
    if ((code = ff->avformat_find_stream_info(state->format, nullptr)) < 0) {
        error = state->Fail("cannot read its streams", code);
        return false;
    }
    const AVCodec* codec = nullptr;
    // Also picks the decoder for the stream. A video stream that ffmpeg has no decoder for gives a
    // negative result and is reported by the same message.
    state->stream = ff->av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (state->stream < 0 || !codec) {
        error = fmt::format("video \"{}\": holds no video stream", state->file);
        return false;
    }
    state->codec = ff->avcodec_alloc_context3(codec);
    state->packet = ff->av_packet_alloc();
    state->frame = ff->av_frame_alloc();
    if (!state->codec || !state->packet || !state->frame) {
        error = fmt::format("video \"{}\": out of memory", state->file);
        return false;
    }
    // The codec needs the stream's parameters, such as size and extra data, before avcodec_open2.
    ff->avcodec_parameters_to_context(state->codec, state->videoStream().codecpar);
    state->codec->thread_count = 1;  // the caller decides which thread decodes
    if ((code = ff->avcodec_open2(state->codec, codec, nullptr)) < 0) {
        error = state->Fail("cannot open its decoder", code);
        return false;
    }
    if (state->codec->width <= 0 || state->codec->height <= 0 ||
        state->codec->width > kMaxImageSide || state->codec->height > kMaxImageSide) {
        error = fmt::format("video \"{}\": pictures of {}x{} are out of range", state->file,
                            state->codec->width, state->codec->height);
        return false;
    }
    state_ = std::move(state);
    return true;
}

bool VideoDecoder::isOpen() const { return state_ != nullptr; }

void VideoDecoder::Close() { state_.reset(); }

int VideoDecoder::nativeWidth() const { return state_ ? state_->codec->width : 0; }
int VideoDecoder::nativeHeight() const { return state_ ? state_->codec->height : 0; }

// A zero denominator means the rate is unknown and must not reach the division in av_q2d. A rate
// of 30000/1001 gives about 29.97.
double VideoDecoder::frameRate() const {
    if (!state_) return 0.0;
    const AVRational rate = state_->videoStream().avg_frame_rate;
    return rate.den ? av_q2d(rate) : 0.0;
}

// The stream's length is in its own time base, the container's in units of AV_TIME_BASE:
// 12,500,000 of those are 12.5 s. The container is asked only when the stream declares none.
double VideoDecoder::duration() const {
    if (!state_) return 0.0;
    const AVStream& stream = state_->videoStream();
    if (stream.duration != AV_NOPTS_VALUE) return stream.duration * av_q2d(stream.time_base);
    if (state_->format->duration != AV_NOPTS_VALUE)
        return static_cast<double>(state_->format->duration) / AV_TIME_BASE;
    return 0.0;
}

// Has no effect before Open, and the next Open starts again at the native size because the values
// live in State. Negative sides become 0, and the change applies from the next converted picture.
void VideoDecoder::SetOutputSize(int width, int height) {
    if (!state_) return;
    state_->outWidth = std::clamp(width, 0, kMaxImageSide);
    state_->outHeight = std::clamp(height, 0, kMaxImageSide);
}

int VideoDecoder::outputWidth() const {
    return !state_ ? 0 : state_->outWidth > 0 ? state_->outWidth : state_->codec->width;
}
int VideoDecoder::outputHeight() const {
    return !state_ ? 0 : state_->outHeight > 0 ? state_->outHeight : state_->codec->height;
}

// One packet may yield no picture or several, so the loop first asks the codec for a picture and
// reads more of the file only when it has none ready.
bool VideoDecoder::Next(VideoFrame& out, std::string& error) {
    error.clear();
    if (!state_) {
        error = "no video is open";
        return false;
    }
    State& s = *state_;
    while (!s.ended) {
        int code = s.ff.avcodec_receive_frame(s.codec, s.frame);
        if (code == 0) {
            // Convert copies the pixels into `out`, so the codec's buffers can be released
            // straight after it, whether it succeeded or not.
            const bool converted = s.Convert(out, error);
            s.ff.av_frame_unref(s.frame);
            return converted;
        }
        if (code == AVERROR_EOF) {
            s.ended = true;
            break;
        }
        if (code != AVERROR(EAGAIN)) {
            error = s.Fail("cannot decode", code);
            return false;
        }
        // A draining codec gets no more input, so a request for more counts as the end; otherwise
        // the loop would read past the end again.
        if (s.flushing) {
            s.ended = true;
            break;
        }
        // The codec wants more input: feed it the next packet of our stream.
        code = s.ff.av_read_frame(s.format, s.packet);
        if (code == AVERROR_EOF) {
            // The null packet puts the codec into draining mode, so pictures it held back for
            // reordering still come out on the next turns.
            s.flushing = true;
            s.ff.avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (code < 0) {
            error = s.Fail("cannot read", code);
            return false;
        }
        // Packets of other streams are not decoded but must still be unreferenced, since
        // av_read_frame hands over a reference with each. For them `code` keeps the success value
        // of the read.
        if (s.packet->stream_index == s.stream) code = s.ff.avcodec_send_packet(s.codec, s.packet);
        s.ff.av_packet_unref(s.packet);
        if (code < 0 && code != AVERROR(EAGAIN)) {
            // A damaged packet: skip it like players do, the next key frame recovers.
            continue;
        }
    }
    return false;
}

bool VideoDecoder::Rewind(std::string& error) {
    if (!state_) {
        error = "no video is open";
        return false;
    }
    State& s = *state_;
    // The backward flag picks a key frame at or before timestamp 0, where decoding can begin. If
    // the seek fails, the flags stay as they were, so a decoder at its end remains there.
    const int code = s.ff.av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD);
    if (code < 0) {
        error = s.Fail("cannot seek to the start", code);
        return false;
    }
    // Discards pictures left from the old position and takes the codec out of draining mode;
    // without this it would go on reporting the end after a full pass.
    s.ff.avcodec_flush_buffers(s.codec);
    s.flushing = false;
    s.ended = false;
    return true;
}

}  // namespace engine
