/*
 * Works out how long a sound file plays from a few header fields. ProbeFrames reads the first 12
 * bytes and picks a path by them: a WAVE file goes on with the same open stream, an Ogg file is
 * opened again as a C FILE for vorbisfile. Both paths end in AtClipRate, which converts the file's
 * own frame count. `frames` is written only on success and `error` only on failure.
 */
#include "engine/audio/audio_probe.h"

#include <vorbis/vorbisfile.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {
namespace {

// Scales by the ratio of the rates and rounds to nearest: at a clip rate of 44100, 1000 frames at
// 48000 Hz are 918.75, so 919. `rate` must not be zero; both callers check that first.
size_t AtClipRate(uint64_t frames, uint64_t rate) {
    return static_cast<size_t>(std::llround(static_cast<double>(frames) * AudioClip::kSampleRate /
                                            static_cast<double>(rate)));
}

// Each byte passes through unsigned char, or a value of 0x80 and up would be sign-extended over
// the higher bytes. Bytes 44 AC 00 00 (hex) give 44100 on a host of either byte order.
uint32_t Le32(const char* p) {
    return static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

uint16_t Le16(const char* p) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1])
                                                                        << 8);
}

// Walks the RIFF chunks to "fmt " (rate, bytes per frame) and "data" (size).
bool ProbeWave(std::ifstream& in, const std::string& label, size_t& frames, std::string& error) {
    uint32_t rate = 0, blockAlign = 0;
    in.seekg(12);
    std::array<char, 8> header{};
    while (in.read(header.data(), header.size())) {
        const uint32_t size = Le32(header.data() + 4);
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            std::array<char, 16> fmt{};
            if (size < fmt.size() || !in.read(fmt.data(), fmt.size())) break;
            rate = Le32(fmt.data() + 4);
            blockAlign = Le16(fmt.data() + 12);
            // Skips what a longer format chunk holds past these 16 bytes, plus the pad byte of an
            // odd size: 18 skips 2, 16 skips none.
            in.seekg(size - fmt.size() + (size & 1), std::ios::cur);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            // Both start at zero and both are divisors below.
            if (rate == 0 || blockAlign == 0) {
                error = label + ": the data chunk comes before a usable format chunk";
                return false;
            }
            // The integer division drops an incomplete last frame: 10 bytes at 4 per frame count
            // as 2.
            frames = AtClipRate(size / blockAlign, rate);
            return true;
        } else {
            // Chunks are padded to an even size.
            in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
    }
    error = label + ": not a WAVE file with a format and a data chunk";
    return false;
}

bool ProbeVorbis(const std::filesystem::path& file, const std::string& label, size_t& frames,
                 std::string& error) {
    FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) {
        error = "cannot open " + label;
        return false;
    }
    OggVorbis_File vf;
    // On success the vorbis file owns and closes the FILE.
    if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        // A failed open leaves the FILE with the caller.
        std::fclose(f);
        error = label + ": not an Ogg Vorbis stream";
        return false;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    // -1 asks for the whole stream, not one link of a chain; a negative result means the length is
    // unknown.
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    const bool ok = info && info->rate > 0 && total >= 0;
    // Must run before ov_clear, which frees what `info` points to.
    if (ok) frames = AtClipRate(static_cast<uint64_t>(total), static_cast<uint64_t>(info->rate));
    ov_clear(&vf);
    if (!ok) error = label + ": the Ogg Vorbis stream has no length";
    return ok;
}

}  // namespace

bool ProbeFrames(const std::filesystem::path& file, size_t& frames, std::string& error) {
    const std::string label = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + label;
        return false;
    }
    std::array<char, 12> magic{};
    if (!in.read(magic.data(), magic.size())) {
        error = label + ": too short to be a sound file";
        return false;
    }
    if (std::memcmp(magic.data(), "RIFF", 4) == 0 && std::memcmp(magic.data() + 8, "WAVE", 4) == 0)
        return ProbeWave(in, label, frames, error);
    if (std::memcmp(magic.data(), "OggS", 4) == 0) return ProbeVorbis(file, label, frames, error);
    error = label + ": neither a WAVE nor an Ogg file";
    return false;
}

}  // namespace engine::audio_detail
