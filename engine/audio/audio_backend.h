// What the Audio system asks of a backend: start a voice, change its volume,
// stop it. Play state and clocks live in the Audio system, so a backend
// only mirrors them to a device. Internal to engine/audio.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
struct AudioPlayRecord;

namespace audio_detail {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Starts `clip` from its beginning at `volume` (0..1), once or looping;
    /// returns the backend's handle of the voice. The caller keeps the clip
    /// alive until it calls Stop with that handle.
    virtual int Start(const AudioClip& clip, bool loop, float volume) = 0;
    /// Sets the volume (0..1) of a started voice.
    virtual void SetVolume(int handle, float volume) = 0;
    /// Silences a voice and frees its handle; the clip may go after this.
    virtual void Stop(int handle) = 0;
};

/// A backend that sounds nothing (headless runs, tests, no device).
std::unique_ptr<AudioBackend> MakeNullBackend();
/// A backend that sounds nothing and appends every started voice to `log`
/// (owned by the caller, which outlives the backend).
std::unique_ptr<AudioBackend> MakeRecordingBackend(std::vector<AudioPlayRecord>& log);
/// A backend on the system's audio device through SDL_mixer; null with
/// `error` when the device cannot open.
std::unique_ptr<AudioBackend> MakeDeviceBackend(std::string& error);

}  // namespace audio_detail
}  // namespace engine
