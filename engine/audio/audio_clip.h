// AudioClip: a sound held in memory as 16-bit stereo samples at 44.1 kHz,
// whatever the file it came from, so every backend plays it as it is.
//
// Clips are shared assets: template fields of type std::shared_ptr<AudioClip>
// name them by resource path ("Audio/Effects/button"), which resolves to
// Audio/Effects/button.ogg, else .wav, in the resource roots. A file that is
// missing or cannot be decoded is logged as an error naming the path and
// becomes a silent clip of zero length, so a bad sound never stops a scene
// from loading. That silent stand-in is cached like any clip until
// Resources::UnloadUnused finds nobody holding it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/asset_cache.h"

namespace engine {

class AudioClip {
public:
    /// Frames per second of every clip.
    static constexpr int kSampleRate = 44100;
    /// Interleaved channels per frame (left, right).
    static constexpr int kChannels = 2;

    /// A clip from interleaved stereo samples at kSampleRate; a trailing odd
    /// sample (half a frame) is dropped. `name` is shown in messages.
    AudioClip(std::string name, std::vector<int16_t> interleavedStereo);

    /// `seconds` of silence (0 gives the empty clip that stands in for a bad file).
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds);
    /// Decodes a WAV or OGG file of any rate and channel count through
    /// SDL_mixer; null with `error` naming the file and the problem.
    static std::shared_ptr<AudioClip> Decode(const std::filesystem::path& file, std::string name,
                                             std::string& error);
    /// The clip at resource path `path` (".ogg" tried before ".wav"), uncached;
    /// on failure logs an error under "audio" and returns an empty clip.
    static std::shared_ptr<AudioClip> Load(std::string_view path);

    /// Resource path or the name given at creation.
    const std::string& name() const { return name_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(frames()) / kSampleRate; }
    /// Number of stereo frames.
    size_t frames() const { return samples_.size() / kChannels; }
    /// True for a clip without frames (plays as nothing).
    bool empty() const { return samples_.empty(); }
    /// Interleaved samples, frames() * kChannels of them.
    const std::vector<int16_t>& samples() const { return samples_; }

private:
    std::string name_;
    std::vector<int16_t> samples_;
};

/// Lets templates name clips by resource path; never fails (see the header comment).
template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string& error);
};

}  // namespace engine
