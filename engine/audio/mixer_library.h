// SDL_mixer's functions, reached through a table filled when the first mixer
// session opens. Linked directly, SDL_mixer brought a dozen shared libraries
// of its own (FluidSynth, JACK, GObject, readline...) whose loading and
// binding cost about 9 ms at every start, before main; a window opens its
// sound device on a worker thread, which now loads them there. Internal to
// engine/audio.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine::audio_detail {

#define INKWAY_MIXER_FUNCTIONS(X) \
    X(Mix_Init)                   \
    X(Mix_OpenAudioDevice)        \
    X(Mix_CloseAudio)             \
    X(Mix_AllocateChannels)       \
    X(Mix_Volume)                 \
    X(Mix_PlayChannelTimed)       \
    X(Mix_HaltChannel)            \
    X(Mix_LoadWAV_RW)             \
    X(Mix_FreeChunk)              \
    X(Mix_LoadMUS)                \
    X(Mix_FreeMusic)              \
    X(Mix_PlayMusic)              \
    X(Mix_VolumeMusic)            \
    X(Mix_HaltMusic)

struct Mixer {
#define INKWAY_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    INKWAY_MIXER_FUNCTIONS(INKWAY_MIXER_POINTER)
#undef INKWAY_MIXER_POINTER
};

/// The table, loaded on first use (thread-safe); null when the library or a
/// function is missing, with `error` saying which.
const Mixer* LoadMixer(std::string& error);

}  // namespace engine::audio_detail
