#include "engine/audio/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer_library.h"
#include "engine/core/shared_library.h"

namespace engine::audio_detail {
namespace {

// Bytes the device asks for per callback: about 23 ms at 44.1 kHz, short
// enough for button clicks to feel immediate.
constexpr int kDeviceChunkFrames = 1024;

// ALSA's library prints its own lines to stderr for every device it fails to
// find, before SDL reports the failure to us; the Audio system then logs one
// warning with SDL's reason. The handler is set in the copy of the library
// SDL loads (dlopen hands back the same one), and only when it is present.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaMessages() {
    static const bool done = [] {
        std::string ignored;  // without ALSA there is nothing to quiet
        // Kept loaded: the handler must outlive every later device attempt.
        const SharedLibrary alsa = SharedLibrary::Open("libasound.so.2", ignored);
        int (*set)(AlsaErrorHandler) = nullptr;
        if (!alsa.isOpen() || !alsa.Resolve("snd_lib_error_set_handler", set, ignored))
            return false;
        set(&IgnoreAlsaMessage);
        return true;
    }();
    (void)done;
}

}  // namespace

MixerDevice& MixerDevice::Instance() {
    static MixerDevice device;
    return device;
}

// A subsystem kept after a failed open is left to end with the process:
// stopping it would only wait for the device watcher's next wake.
MixerDevice::~MixerDevice() {
    FinishOpening();
    if (loading_.joinable()) loading_.join();
    Close();
}

void MixerDevice::LoadLibraryAhead() {
    if (loading_.joinable()) return;
    loading_ = std::thread([] {
        std::string ignored;  // a failure is reported by the open that needs the library
        LoadMixer(ignored);
    });
}

void MixerDevice::StartOpeningPlayback() {
    FinishOpening();
    if (mode_ == Mode::Playback) return;
    Close();
    openingFailed_ = false;
    openingError_.clear();
    // The worker waits for a load begun ahead, never the main thread.
    opening_ = std::thread([this, loading = std::move(loading_)]() mutable {
        if (loading.joinable()) loading.join();
        openingFailed_ = !Open(nullptr, openingError_);
        // SDL frees what it keeps per thread (its error text) only for its
        // own threads.
        SDL_TLSCleanup();
    });
}

void MixerDevice::FinishOpening() {
    if (!opening_.joinable()) return;
    opening_.join();
    if (!openingFailed_) mode_ = Mode::Playback;
}

bool MixerDevice::Open(const char* driver, std::string& error) {
    ReleaseFailedSubsystem();
    if (!driver) QuietAlsaMessages();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        // A driver hint of normal priority loses to $SDL_AUDIODRIVER; the
        // decoder must get the dummy driver whatever the environment says.
        if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (rc != 0) {
            error = std::string("SDL audio did not start: ") + SDL_GetError();
            return false;
        }
        ownsAudioSubsystem_ = true;
    }
    mixer_ = LoadMixer(error);
    if (!mixer_) return false;
    mixer_->Mix_Init(MIX_INIT_OGG);
    if (mixer_->Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels,
                                    kDeviceChunkFrames, nullptr, 0) != 0) {
        error = std::string("the audio device did not open: ") + Mix_GetError();
        // Stopping SDL audio now would hold the caller until SDL's ALSA
        // device watcher wakes (it sleeps in 100 ms steps), longer than the
        // whole window takes to open. It stays started, watching for a device
        // as SDL means it to, until another session opens or the process ends.
        return false;
    }
    return true;
}

void MixerDevice::ReleaseFailedSubsystem() {
    if (mode_ != Mode::Closed || !ownsAudioSubsystem_) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
}

void MixerDevice::Close() {
    if (mode_ == Mode::Closed) return;
    mixer_->Mix_HaltChannel(-1);
    mixer_->Mix_CloseAudio();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    mode_ = Mode::Closed;
}

bool MixerDevice::OpenPlayback(std::string& error) {
    if (opening_.joinable()) {
        FinishOpening();
        if (openingFailed_) {
            error = openingError_;
            return false;
        }
    }
    if (mode_ == Mode::Playback) return true;
    Close();
    if (!Open(nullptr, error)) return false;
    mode_ = Mode::Playback;
    return true;
}

void MixerDevice::ClosePlayback() {
    FinishOpening();
    if (mode_ == Mode::Playback) Close();
}

bool MixerDevice::EnsureDecoder(std::string& error) {
    FinishOpening();
    if (mode_ != Mode::Closed) return true;
    if (!Open("dummy", error)) return false;
    mode_ = Mode::Decoder;
    return true;
}

}  // namespace engine::audio_detail
