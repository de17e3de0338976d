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
// the session closed (the next decode reopens the decoder). Main thread only.
#pragma once

#include <string>

namespace engine::audio_detail {

class MixerDevice {
public:
    /// The one session of the process.
    static MixerDevice& Instance();
    ~MixerDevice();

    /// Opens the default audio device for playback; false with `error` when
    /// it cannot (no device, no driver). Replaces an open decoder session.
    bool OpenPlayback(std::string& error);
    /// Closes a playback session (no effect in other modes).
    void ClosePlayback();
    /// Makes sure some session is open so files can be decoded; false with
    /// `error` when even the dummy driver cannot open.
    bool EnsureDecoder(std::string& error);
    /// True while a playback session is open.
    bool playing() const { return mode_ == Mode::Playback; }

private:
    enum class Mode { Closed, Decoder, Playback };
    MixerDevice() = default;
    /// Initialises SDL audio with `driver` (null: SDL's choice) and opens the
    /// mixer in the clip format.
    bool Open(const char* driver, std::string& error);
    void Close();

    Mode mode_ = Mode::Closed;
    bool ownsAudioSubsystem_ = false;
};

}  // namespace engine::audio_detail
