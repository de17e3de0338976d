// ffmpeg's functions, reached through a table filled when the first video
// opens. Linked directly, ffmpeg's libraries and what they pull in were
// about 130 of the game's 188 shared libraries, and binding them made up
// most of the dynamic loader's work at every start, for videos that play
// only when a player asks for a reward. Internal to engine/video.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace engine::video_detail {

// Every ffmpeg function engine/video calls, with the library it lives in.
#define INKWAY_FFMPEG_FUNCTIONS(X)            \
    X(avutil, av_strerror)                    \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_send_packet)           \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_flush_buffers)         \
    X(avformat, avformat_open_input)          \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_close_input)         \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_read_frame)                \
    X(avformat, av_seek_frame)                \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_scale)                     \
    X(swscale, sws_freeContext)

struct Ffmpeg {
#define INKWAY_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    INKWAY_FFMPEG_FUNCTIONS(INKWAY_FFMPEG_POINTER)
#undef INKWAY_FFMPEG_POINTER
};

/// The table, loaded on first use (thread-safe); null when a library or a
/// function is missing, with `error` saying which.
const Ffmpeg* LoadFfmpeg(std::string& error);

}  // namespace engine::video_detail
