// Writing clips: 16-bit PCM WAV (effects: sample-exact starts, no decoder
// delay) and Ogg Vorbis (music: a tenth of the size).
#pragma once

#include <filesystem>
#include <string>

#include "tools/audio_synth/dsp.h"

namespace synth {

/// Writes `clip` as a 16-bit stereo WAV with triangular dither (seeded, so
/// the bytes are the same on every run). False with `error` on I/O failure.
bool WriteWav(const std::filesystem::path& file, const Buffer& clip, std::string& error);
/// Writes `clip` as Ogg Vorbis at VBR quality `quality` (0..1). Fixed
/// stream serial number, so the bytes are the same on every run.
bool WriteOgg(const std::filesystem::path& file, const Buffer& clip, float quality,
              std::string& error);

}  // namespace synth
