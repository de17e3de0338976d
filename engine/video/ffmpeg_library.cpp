#include "engine/video/ffmpeg_library.h"

#include <dlfcn.h>
#include <fmt/format.h>
#include <libavutil/macros.h>
#include <libswscale/version.h>

namespace engine::video_detail {
namespace {

// The sonames the headers were built against: another major version has
// another interface.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

struct Loaded {
    Ffmpeg table;
    std::string error;
    bool ok = false;
};

Loaded Load() {
    Loaded out;
    struct Library {
        const char* soname;
        void* handle;
    };
    Library avutil{kAvutil, nullptr}, avcodec{kAvcodec, nullptr}, avformat{kAvformat, nullptr},
        swscale{kSwscale, nullptr};
    // In dependency order; the handles stay open for the rest of the process.
    for (Library* library : {&avutil, &avcodec, &avformat, &swscale}) {
        library->handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!library->handle) {
            const char* why = dlerror();
            out.error = fmt::format("cannot load {}: {}", library->soname, why ? why : "unknown");
            return out;
        }
    }
#define INKWAY_FFMPEG_RESOLVE(library, name)                                            \
    out.table.name = reinterpret_cast<decltype(&::name)>(dlsym(library.handle, #name)); \
    if (!out.table.name) {                                                              \
        out.error = fmt::format("{} has no function {}", library.soname, #name);        \
        return out;                                                                     \
    }
    INKWAY_FFMPEG_FUNCTIONS(INKWAY_FFMPEG_RESOLVE)
#undef INKWAY_FFMPEG_RESOLVE
    out.ok = true;
    return out;
}

}  // namespace

const Ffmpeg* LoadFfmpeg(std::string& error) {
    static const Loaded loaded = Load();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace engine::video_detail
