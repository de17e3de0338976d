/*
 * Turns a stereo clip into the bytes of a WAV or Ogg Vorbis file. Both writers build the complete
 * file in memory and hand it to one shared save step, so a refused encoder setup leaves the target
 * file untouched. Both read left and right with the same frame index up to the clip's size, which
 * is the left channel's length, so the channels must be equally long.
 */
#include "tools/audio_synth/audio_file.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace synth {
namespace {

// WAV numbers are little-endian, so the low byte goes first: 0x1234 becomes 34 12.
void Put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}
void PutTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool Save(const std::filesystem::path& file, const std::vector<char>& bytes, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open already puts the stream in its failed state, which turns the write into a
    // no-op, so one test covers both.
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const Buffer& clip, std::string& error) {
    const uint32_t frames = static_cast<uint32_t>(clip.size());
    // A frame is two channels of two bytes; one second gives 44100 * 4 = 176400 bytes.
    const uint32_t dataBytes = frames * 4;
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 header bytes plus the
    // data.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 2);
    Put32(out, kRate);
    Put32(out, kRate * 4);
    Put16(out, 4);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    Rng dither(0xD1CE);
    for (uint32_t i = 0; i < frames; ++i) {
        for (float s : {clip.left[i], clip.right[i]}) {
            // Triangular dither of one LSB keeps quiet tails free of distortion.
            const double d = (dither.Uniform() - dither.Uniform());
            // Full scale plus dither can pass the 16-bit range, for example 32767 + 0.6; without
            // the clamp the cast below would wrap to a loud negative click.
            const double v = std::clamp(static_cast<double>(s) * 32767.0 + d, -32768.0, 32767.0);
            Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
        }
    }
    return Save(file, out, error);
}

bool WriteOgg(const std::filesystem::path& file, const Buffer& clip, float quality,
              std::string& error) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the Vorbis encoder refused its settings";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "inkway audio_synth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x1a2b3c4d);

    std::vector<char> bytes;
    auto append = [&](const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // The three Vorbis headers must come first and in this order; the flush below ends their page
    // so that audio data starts on a fresh one.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) append(page);

    // Feed the clip in blocks, then signal the end; drain packets as they come.
    constexpr size_t kBlock = 4096;
    for (size_t fed = 0;;) {
        const size_t count = std::min(kBlock, clip.size() - fed);
        // Once fed reaches the clip's size, count is 0; an empty clip gets here on the first turn.
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy_n(clip.left.begin() + static_cast<std::ptrdiff_t>(fed), count, buffer[0]);
            std::copy_n(clip.right.begin() + static_cast<std::ptrdiff_t>(fed), count, buffer[1]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            fed += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) append(page);
            }
        }
        // Leave only after draining, because the end signal above releases the last packets.
        if (count == 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) append(page);
    // Tear down in reverse order of setup: the block depends on the dsp state, which refers to
    // info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return Save(file, bytes, error);
}

}  // namespace synth
