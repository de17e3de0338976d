// Reads how long a sound file plays from its headers alone, without
// decoding it, so clips can be listed at load time and decoded only when a
// device first plays them. Internal to engine/audio.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine::audio_detail {

/// Frames of `file` (a RIFF/WAVE or an Ogg Vorbis file, told apart by their
/// first bytes) at the clip rate (AudioClip::kSampleRate), rounded; false
/// with `error` naming the file and the problem when the headers are not
/// those of a playable file.
bool ProbeFrames(const std::filesystem::path& file, size_t& frames, std::string& error);

}  // namespace engine::audio_detail
