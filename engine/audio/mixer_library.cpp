#include "engine/audio/mixer_library.h"

#include "engine/core/shared_library.h"

namespace engine::audio_detail {
namespace {

// SDL_mixer 2's soname.
constexpr const char* kSoname = "libSDL2_mixer-2.0.so.0";

using Loaded = LoadedFunctions<Mixer>;

Loaded Load() {
    Loaded out;
    // Kept open for the rest of the process: the mixer's threads run its code.
    const SharedLibrary library = SharedLibrary::Open(kSoname, out.error);
    if (!library.isOpen()) return out;
#define INKWAY_MIXER_RESOLVE(name) \
    if (!library.Resolve(#name, out.table.name, out.error)) return out;
    INKWAY_MIXER_FUNCTIONS(INKWAY_MIXER_RESOLVE)
#undef INKWAY_MIXER_RESOLVE
    out.ok = true;
    return out;
}

}  // namespace

const Mixer* LoadMixer(std::string& error) {
    static const Loaded loaded = Load();
    return loaded.Get(error);
}

}  // namespace engine::audio_detail
