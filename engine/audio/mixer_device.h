// The process-wide SDL_mixer session shared by clip decoding and the device
// backend. Internal to engine/audio; no SDL type leaves this module.
//
// SDL_mixer decodes files only while a device is open, and always into the
// device's format. The session therefore opens in one of two modes, both
// with the clip format (44.1 kHz, 16-bit, stereo) and no format changes
// allowed, so decoded data is already in AudioClip's layout:
//   Decoder   the "dummy" driver: no sound reaches a speaker; used to decode
//             clips in headless runs and before a device backend starts.
//   Playback  the system's default driver, for the device backend.
// Opening for playback replaces a decoder session; closing playback leaves
// the session closed (the next decode reopens the decoder). Main thread
// only, but for the one opening StartOpeningPlayback hands to a worker.
#pragma once

#include <string>
#include <thread>

namespace engine::audio_detail {

struct Mixer;

class MixerDevice {
public:
    /// The one session of the process.
    static MixerDevice& Instance();
    ~MixerDevice();

    /// Opens the default audio device for playback; false with `error` when
    /// it cannot (no device, no driver). Replaces an open decoder session.
    bool OpenPlayback(std::string& error);
    /// Begins opening the default device for playback on a worker thread, so
    /// that finding a device (or that none answers) overlaps the caller's own
    /// work. Every other call waits for it first; the next OpenPlayback
    /// returns its outcome. SDL's video (and with it the event subsystem
    /// audio shares) must already be started, and until that wait the main
    /// thread must make no SDL call that changes SDL's state (subsystems,
    /// hints, windows or renderers, which add hint entries).
    void StartOpeningPlayback();
    /// Begins loading SDL_mixer on a worker thread; it touches no SDL state,
    /// so it may run beside SDL's video start, before StartOpeningPlayback.
    void LoadLibraryAhead();
    /// Closes a playback session (no effect in other modes).
    void ClosePlayback();
    /// Makes sure some session is open so files can be decoded; false with
    /// `error` when even the dummy driver cannot open.
    bool EnsureDecoder(std::string& error);
    /// SDL_mixer's functions; loaded once a session has opened.
    const Mixer& mixer() const { return *mixer_; }
    /// True while a playback session is open.
    bool playing() {
        FinishOpening();
        return mode_ == Mode::Playback;
    }

private:
    enum class Mode { Closed, Decoder, Playback };
    MixerDevice() = default;
    /// Initialises SDL audio with `driver` (null: SDL's choice) and opens the
    /// mixer in the clip format.
    bool Open(const char* driver, std::string& error);
    void Close();
    /// Stops SDL audio kept started after a failed open, before another open.
    void ReleaseFailedSubsystem();
    /// Waits for an opening begun by StartOpeningPlayback and takes its mode.
    void FinishOpening();

    Mode mode_ = Mode::Closed;
    const Mixer* mixer_ = nullptr;
    bool ownsAudioSubsystem_ = false;
    std::thread opening_;
    std::thread loading_;
    bool openingFailed_ = false;
    std::string openingError_;
};

}  // namespace engine::audio_detail
