/*
 * Makes clips either from samples in memory or from a sound file whose length is probed first and
 * whose samples are decoded later. Loading by resource path checks the path, resolves it to a file
 * and opens it, which reads no samples. The first call to samples() then runs Decode through the
 * mixer library and takes over the resulting buffer. Failures inside Open and Decode come back as
 * null with a message, while the loader and samples() log them and carry on with silence.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "engine/audio/audio_probe.h"
#include "engine/audio/mixer_device.h"
#include "engine/audio/mixer_library.h"
#include "engine/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<int16_t> interleavedStereo)
    : name_(std::move(name)), samples_(std::move(interleavedStereo)) {
    // Five samples become four, which is two whole frames.
    if (samples_.size() % kChannels != 0) samples_.pop_back();
    frames_ = samples_.size() / kChannels;
}

// A file of zero frames counts as decoded from the start, so samples() never opens it.
AudioClip::AudioClip(std::string name, std::filesystem::path file, size_t frames)
    : name_(std::move(name)), file_(std::move(file)), frames_(frames), decoded_(frames == 0) {}

std::shared_ptr<AudioClip> AudioClip::Open(const std::filesystem::path& file, std::string name,
                                           std::string& error) {
    size_t frames = 0;
    if (!audio_detail::ProbeFrames(file, frames, error)) return nullptr;
    return std::make_shared<AudioClip>(std::move(name), file, frames);
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (decoded_) return samples_;
    // Set before the attempt, so a failed decode is neither retried nor logged again. After this
    // call samples_ keeps its address, which the device backend relies on while a channel plays
    // from it.
    decoded_ = true;
    std::string error;
    if (std::shared_ptr<AudioClip> pcm = Decode(file_, name_, error)) {
        samples_ = std::move(pcm->samples_);
    } else {
        log::Error("audio", "Audio clip \"{}\" plays as silence: {}", name_, error);
    }
    // The length read from the headers stands; a resampler may end a few
    // frames off it, and a failed decode plays as that long a silence.
    samples_.resize(frames_ * kChannels, 0);
    return samples_;
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds) {
    // Half a second gives 22050 frames, stored as 44100 samples; zero or negative seconds give
    // none.
    size_t frames = seconds > 0.0f ? static_cast<size_t>(std::lround(seconds * kSampleRate)) : 0;
    return std::make_shared<AudioClip>(std::move(name),
                                       std::vector<int16_t>(frames * kChannels, 0));
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::filesystem::path& file, std::string name,
                                             std::string& error) {
    std::string decoderError;
    audio_detail::MixerDevice& device = audio_detail::MixerDevice::Instance();
    // Must succeed before device.mixer() is used below.
    if (!device.EnsureDecoder(decoderError)) {
        error = "cannot decode " + file.string() + ": " + decoderError;
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!rw) {
        error = "cannot open " + file.string() + ": " + SDL_GetError();
        return nullptr;
    }
    // The session runs in the clip format, so the chunk holds our layout.
    const audio_detail::Mixer& mix = device.mixer();
    // The 1 hands rw over: the mixer closes it whether or not the load succeeds.
    Mix_Chunk* chunk = mix.Mix_LoadWAV_RW(rw, 1);
    if (!chunk) {
        error = "cannot decode " + file.string() + ": " + Mix_GetError();
        return nullptr;
    }
    // alen counts bytes, so 8 bytes are 4 samples, or 2 stereo frames. They are copied because the
    // chunk's buffer belongs to the mixer and goes with Mix_FreeChunk.
    std::vector<int16_t> samples(chunk->alen / sizeof(int16_t));
    std::memcpy(samples.data(), chunk->abuf, samples.size() * sizeof(int16_t));
    mix.Mix_FreeChunk(chunk);
    return std::make_shared<AudioClip>(std::move(name), std::move(samples));
}

namespace {

std::shared_ptr<AudioClip> LoadByPath(const std::string& path, std::string& error) {
    std::optional<std::filesystem::path> file = ResourcePaths::Resolve(path, ".ogg");
    if (!file) file = ResourcePaths::Resolve(path, ".wav");
    if (!file) {
        error = "no " + path + ".ogg or " + path + ".wav in the resource roots";
        return nullptr;
    }
    return AudioClip::Open(*file, path, error);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
    std::string error;
    return AssetLoader<AudioClip>::Load(std::string(path), error);
}

// The caller's error string is left untouched, since the problem is logged here and the result is
// never null.
std::shared_ptr<AudioClip> AssetLoader<AudioClip>::Load(const std::string& path, std::string&) {
    std::string error;
    if (!ResourcePaths::IsSafe(path)) {
        error = "unsafe resource path (it must be relative, without \"..\")";
    } else if (auto clip = LoadByPath(path, error)) {
        return clip;
    }
    log::Error("audio", "Audio clip \"{}\" plays as silence: {}", path, error);
    // Having no frames, this clip is turned away by Audio::StartVoice and never becomes a voice.
    return AudioClip::Silence(path, 0.0f);
}

}  // namespace engine
