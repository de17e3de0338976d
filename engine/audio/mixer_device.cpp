#include "engine/audio/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include "engine/audio/audio_clip.h"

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
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaMessage);
        // Kept loaded: the handler must outlive every later device attempt.
        return true;
    }();
    (void)done;
}

}  // namespace

MixerDevice& MixerDevice::Instance() {
    static MixerDevice device;
    return device;
}

MixerDevice::~MixerDevice() { Close(); }

bool MixerDevice::Open(const char* driver, std::string& error) {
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
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels,
                            kDeviceChunkFrames, nullptr, 0) != 0) {
        error = std::string("the audio device did not open: ") + Mix_GetError();
        if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSubsystem_ = false;
        return false;
    }
    return true;
}

void MixerDevice::Close() {
    if (mode_ == Mode::Closed) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    mode_ = Mode::Closed;
}

bool MixerDevice::OpenPlayback(std::string& error) {
    if (mode_ == Mode::Playback) return true;
    Close();
    if (!Open(nullptr, error)) return false;
    mode_ = Mode::Playback;
    return true;
}

void MixerDevice::ClosePlayback() {
    if (mode_ == Mode::Playback) Close();
}

bool MixerDevice::EnsureDecoder(std::string& error) {
    if (mode_ != Mode::Closed) return true;
    if (!Open("dummy", error)) return false;
    mode_ = Mode::Decoder;
    return true;
}

}  // namespace engine::audio_detail
