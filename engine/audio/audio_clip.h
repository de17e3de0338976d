// AudioClip: a sound as 16-bit stereo samples at 44.1 kHz, whatever the
// file it came from, so every backend plays it as it is.
//
// A clip loaded from a file knows its length from the file's headers and
// decodes its samples only when something first asks for them (a device
// playing it as an effect). The null and recording backends never do, so
// headless runs hold no PCM; a device streams long clips (music) from the
// file instead of decoding them (see streamed()).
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

    /// Clips at least this long are streamed from their file by a device.
    static constexpr float kStreamSeconds = 8.0f;

    /// A clip of `frames` frames read from `file` on first use of samples().
    AudioClip(std::string name, std::filesystem::path file, size_t frames);

    /// `seconds` of silence (0 gives the empty clip that stands in for a bad file).
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds);
    /// A clip of a WAV or OGG file of any rate and channel count, its length
    /// read from the headers; null with `error` naming the file and the
    /// problem when they are not those of a sound file.
    static std::shared_ptr<AudioClip> Open(const std::filesystem::path& file, std::string name,
                                           std::string& error);
    /// Decodes a WAV or OGG file of any rate and channel count through
    /// SDL_mixer at once; null with `error` naming the file and the problem.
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
    size_t frames() const { return frames_; }
    /// True for a clip without frames (plays as nothing).
    bool empty() const { return frames_ == 0; }
    /// Interleaved samples, frames() * kChannels of them. A file-backed clip
    /// decodes here on the first call (main thread); a file that fails to
    /// decode then is logged once and reads as silence.
    const std::vector<int16_t>& samples() const;
    /// True once the samples are in memory.
    bool decoded() const { return decoded_; }
    /// The file a loaded clip reads from; empty for clips made in memory.
    const std::filesystem::path& file() const { return file_; }
    /// True when a device should stream this clip from its file.
    bool streamed() const { return !file_.empty() && length() >= kStreamSeconds; }

private:
    std::string name_;
    std::filesystem::path file_;
    size_t frames_ = 0;
    mutable bool decoded_ = true;
    mutable std::vector<int16_t> samples_;
};

/// Lets templates name clips by resource path; never fails (see the header comment).
template <>
struct AssetLoader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string& error);
};

}  // namespace engine
