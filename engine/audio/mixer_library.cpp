#include "engine/audio/mixer_library.h"

#include <dlfcn.h>

namespace engine::audio_detail {
namespace {

// SDL_mixer 2's soname.
constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";

struct Loaded {
    Mixer table;
    std::string error;
    bool ok = false;
};

Loaded Load() {
    Loaded out;
    // Kept open for the rest of the process: the mixer's threads run its code.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = std::string("cannot load ") + kSoname + ": " + (why ? why : "unknown");
        return out;
    }
#define INKWAY_MIXER_RESOLVE(name)                                              \
    out.table.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    if (!out.table.name) {                                                      \
        out.error = std::string(kSoname) + " has no function " #name;           \
        return out;                                                             \
    }
    INKWAY_MIXER_FUNCTIONS(INKWAY_MIXER_RESOLVE)
#undef INKWAY_MIXER_RESOLVE
    out.ok = true;
    return out;
}

}  // namespace

const Mixer* LoadMixer(std::string& error) {
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace engine::audio_detail
