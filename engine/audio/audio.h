// Audio: the engine system that plays AudioSources.
//
// Every sound that plays is a voice: a source's own clip (Play) or one of
// its one-shots (PlayOneShot), any number at once. The system keeps each
// voice's play state and clock itself and mirrors them to a backend:
//   Device  SDL_mixer on the system's audio device, one mixer channel per
//           voice, volume changes heard at once;
//   Null    nothing reaches a speaker (headless runs, tests, no device).
// Both behave the same to game code, which is what lets tests assert on
// play state and time frame by frame.
//
// Clock: voices advance by the frame's unscaled delta (real time), in
// BeginFrame, like sound in a real mixer: pausing the game with
// timeScale 0 does not freeze sound. A voice started during frame N is at
// time 0 for the rest of frame N; a clip of length L that is not looping has
// ended once L seconds of frames have begun after its start (1e-5 s
// tolerance for float steps). Looping voices wrap around their clip.
//
// Volume of a voice: the source's volume (0..1) times the one-shot's scale,
// 0 while the source is muted, clamped to 0..1.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/system.h"

namespace engine {

class AudioClip;
class AudioSource;
class Engine;

namespace audio_detail {
class AudioBackend;
}

/// Where the Audio system sends sound. Recording sounds nothing but keeps
/// every voice started, for tests that check which sounds the game asked for.
enum class AudioBackendKind { Null, Device, Recording };

/// One voice started on the recording backend.
struct AudioPlayRecord {
    std::string clip;
    bool loop = false;
    float volume = 0.0f;
};

/// One sounding voice, as Audio::Voices reports it.
struct AudioVoiceInfo {
    std::shared_ptr<const AudioClip> clip;
    /// Seconds into the clip.
    float time = 0.0f;
    /// Volume the backend plays it at (0..1, mute applied).
    float volume = 0.0f;
    bool loop = false;
    bool oneShot = false;
};

class Audio final : public System {
public:
    /// Order among systems: early, so voice clocks are current before
    /// anything reads them in the frame.
    static constexpr int kSystemOrder = 50;

    /// Starts on the null backend; prefer Of(), which adds it to `engine`.
    explicit Audio(Engine& engine);
    /// Stops every voice and closes the device.
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// The system of `engine`, added (with the null backend) if it has none.
    /// Call where the engine is built; components never add it.
    static Audio& Of(Engine& engine);

    /// Chooses the backend, normally once at start-up (voices playing at the
    /// call are stopped). A Device request that cannot open the device logs
    /// a warning and falls back to Null. Returns the kind now in use.
    AudioBackendKind UseBackend(AudioBackendKind wanted);
    /// Begins opening the sound device on another thread for a coming
    /// UseBackend(Device), which then takes the outcome. Until that call the
    /// main thread must make no SDL call that changes SDL's state (starting
    /// or stopping subsystems, setting hints, making windows or renderers,
    /// which add hint entries); SDL's video must be started already.
    void StartOpeningDevice();
    /// Begins loading the mixer library on another thread, for a device
    /// opened soon after. Safe beside anything the main thread does with
    /// SDL, so it may come before SDL's video starts.
    void LoadDeviceLibraryAhead();
    /// The backend in use.
    AudioBackendKind backend() const { return kind_; }
    /// Every voice started since the recording backend was chosen, oldest first.
    const std::vector<AudioPlayRecord>& recorded() const { return recorded_; }
    /// Names of the recorded clips, oldest first.
    std::vector<std::string> RecordedClips() const;
    void ClearRecorded() { recorded_.clear(); }

    /// The voices of `source` that are sounding, its own clip first.
    std::vector<AudioVoiceInfo> Voices(const AudioSource& source) const;
    /// Number of sounding voices of every source.
    size_t voiceCount() const { return voices_.size(); }

    /// Advances every voice by the frame's unscaled delta and ends those done.
    void BeginFrame() override;
    /// Sound never asks for frames: nothing on screen shows it, a device
    /// mixes on its own thread, and the other backends only keep clocks, so
    /// a window may sleep while music plays on any backend.
    bool IsBusy() const override { return false; }

private:
    friend class AudioSource;

    struct Voice {
        Ref<AudioSource> source;
        std::shared_ptr<const AudioClip> clip;
        float volumeScale = 1.0f;
        bool loop = false;
        bool oneShot = false;
        double time = 0.0;
        int handle = -1;
    };

    // Called by AudioSource.
    void StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool loop,
                    float volumeScale, bool oneShot);
    /// Stops the source's own clip, and its one-shots unless `ownClipOnly`.
    void StopVoices(const AudioSource& source, bool ownClipOnly);
    void RefreshVolume(const AudioSource& source);
    const Voice* OwnVoice(const AudioSource& source) const;
    bool HasVoices(const AudioSource& source) const;

    float VolumeOf(const Voice& voice) const;
    void StopAll();

    Engine& engine_;
    AudioBackendKind kind_ = AudioBackendKind::Null;
    std::unique_ptr<audio_detail::AudioBackend> backend_;
    std::vector<Voice> voices_;
    std::vector<AudioPlayRecord> recorded_;
};

}  // namespace engine
