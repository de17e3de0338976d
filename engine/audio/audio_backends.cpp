// The null backend and the SDL_mixer device backend.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer_device.h"
#include "engine/audio/mixer_library.h"

namespace engine::audio_detail {
namespace {

class NullBackend final : public AudioBackend {
public:
    int Start(const AudioClip&, bool, float) override { return 0; }
    void SetVolume(int, float) override {}
    void Stop(int) override {}
};

class RecordingBackend final : public AudioBackend {
public:
    explicit RecordingBackend(std::vector<AudioPlayRecord>& log) : log_(log) {}
    int Start(const AudioClip& clip, bool loop, float volume) override {
        log_.push_back({clip.name(), loop, volume});
        return static_cast<int>(log_.size());
    }
    void SetVolume(int, float) override {}
    void Stop(int) override {}

private:
    std::vector<AudioPlayRecord>& log_;
};

int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(volume, 0.0f), 1.0f) * MIX_MAX_VOLUME));
}

// One mixer channel per voice. Channels are numbered by this backend, never
// by the mixer's "first free channel", so a number is reused only after its
// voice was stopped here. A long clip (music) streams from its file on the
// mixer's one music stream instead, so it is never decoded whole; a second
// long clip while one streams takes a channel like an effect.
class DeviceBackend final : public AudioBackend {
public:
    ~DeviceBackend() override {
        StopMusic();
        MixerDevice::Instance().ClosePlayback();
    }

    int Start(const AudioClip& clip, bool loop, float volume) override {
        if (clip.streamed() && !music_ && StartMusic(clip, loop, volume)) return kMusicHandle;
        int channel = AcquireChannel();
        // The chunk points into the clip's samples; the mixer reads it from
        // the audio thread until the channel is halted, and the Audio system
        // holds the clip until then. Looping re-reads the chunk, so its
        // address must not move: each channel owns one on the heap.
        Mix_Chunk& chunk = *chunks_[channel];
        chunk.allocated = 0;
        chunk.abuf = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip.samples().data()));
        chunk.alen = static_cast<Uint32>(clip.samples().size() * sizeof(int16_t));
        chunk.volume = MIX_MAX_VOLUME;
        mix_.Mix_Volume(channel, MixerVolume(volume));
        mix_.Mix_PlayChannelTimed(channel, &chunk, loop ? -1 : 0, -1);
        return channel;
    }

    void SetVolume(int handle, float volume) override {
        if (handle == kMusicHandle) {
            mix_.Mix_VolumeMusic(MixerVolume(volume));
        } else {
            mix_.Mix_Volume(handle, MixerVolume(volume));
        }
    }

    void Stop(int handle) override {
        if (handle == kMusicHandle) {
            StopMusic();
            return;
        }
        mix_.Mix_HaltChannel(handle);
        freeChannels_.push_back(handle);
    }

private:
    static constexpr int kMusicHandle = -2;

    bool StartMusic(const AudioClip& clip, bool loop, float volume) {
        music_ = mix_.Mix_LoadMUS(clip.file().string().c_str());
        if (!music_) return false;
        mix_.Mix_VolumeMusic(MixerVolume(volume));
        if (mix_.Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
            StopMusic();
            return false;
        }
        return true;
    }

    void StopMusic() {
        if (!music_) return;
        mix_.Mix_HaltMusic();
        mix_.Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    // Open before this backend is made, so the mixer is loaded.
    const Mixer& mix_ = MixerDevice::Instance().mixer();
    Mix_Music* music_ = nullptr;

    int AcquireChannel() {
        if (freeChannels_.empty()) {
            // Grow by doubling; new channels start free.
            int old = static_cast<int>(chunks_.size());
            int grown = old == 0 ? 16 : old * 2;
            mix_.Mix_AllocateChannels(grown);
            for (int c = old; c < grown; ++c) chunks_.push_back(std::make_unique<Mix_Chunk>());
            for (int c = grown - 1; c >= old; --c) freeChannels_.push_back(c);  // lowest first
        }
        int channel = freeChannels_.back();
        freeChannels_.pop_back();
        return channel;
    }

    std::vector<std::unique_ptr<Mix_Chunk>> chunks_;
    std::vector<int> freeChannels_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }

std::unique_ptr<AudioBackend> MakeRecordingBackend(std::vector<AudioPlayRecord>& log) {
    return std::make_unique<RecordingBackend>(log);
}

std::unique_ptr<AudioBackend> MakeDeviceBackend(std::string& error) {
    if (!MixerDevice::Instance().OpenPlayback(error)) return nullptr;
    return std::make_unique<DeviceBackend>();
}

}  // namespace engine::audio_detail
