/*
 * Opens four ffmpeg libraries by versioned name and fills the function table from them. Load stops
 * at the first failure with the error text set and ok still false; LoadFfmpeg keeps that one
 * result and hands it to its callers.
 */
#include "engine/video/ffmpeg_library.h"

#include <libavutil/macros.h>
#include <libswscale/version.h>

#include "engine/core/shared_library.h"

namespace engine::video_detail {
namespace {

// The sonames the headers were built against: another major version has
// another interface.
constexpr const char* kAvutil = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvcodec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kAvformat = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* kSwscale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);

using Loaded = LoadedFunctions<Ffmpeg>;

Loaded Load() {
    Loaded out;
    // In dependency order; they stay open for the rest of the process.
    const SharedLibrary avutil = SharedLibrary::Open(kAvutil, out.error);
    if (!avutil.isOpen()) return out;
    const SharedLibrary avcodec = SharedLibrary::Open(kAvcodec, out.error);
    if (!avcodec.isOpen()) return out;
    const SharedLibrary avformat = SharedLibrary::Open(kAvformat, out.error);
    if (!avformat.isOpen()) return out;
    const SharedLibrary swscale = SharedLibrary::Open(kSwscale, out.error);
    if (!swscale.isOpen()) return out;
// The first column of the function list must match a local variable above: X(avutil, av_strerror)
// becomes avutil.Resolve("av_strerror", out.table.av_strerror, out.error).
#define INKWAY_FFMPEG_RESOLVE(library, name) \
    if (!library.Resolve(#name, out.table.name, out.error)) return out;
    INKWAY_FFMPEG_FUNCTIONS(INKWAY_FFMPEG_RESOLVE)
#undef INKWAY_FFMPEG_RESOLVE
    out.ok = true;
    return out;
}

}  // namespace

const Ffmpeg* LoadFfmpeg(std::string& error) {
    // The static runs Load once, even with several threads calling. A failure is kept too, so
    // later calls report the same error without trying again.
    static const Loaded loaded = Load();
    return loaded.Get(error);
}

}  // namespace engine::video_detail
