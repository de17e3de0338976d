#include "engine/net/curl_library.h"

#include "engine/core/shared_library.h"

namespace engine::net_detail {
namespace {

// libcurl's soname has stayed 4 across its 7.x and 8.x releases.
constexpr const char* kSoname = "libcurl.so.4";

using Loaded = LoadedFunctions<Curl>;

Loaded Load() {
    Loaded out;
    // Kept open for the rest of the process.
    const SharedLibrary library = SharedLibrary::Open(kSoname, out.error);
    if (!library.isOpen()) return out;
#define INKWAY_CURL_RESOLVE(name) \
    if (!library.Resolve(#name, out.table.name, out.error)) return out;
    INKWAY_CURL_FUNCTIONS(INKWAY_CURL_RESOLVE)
#undef INKWAY_CURL_RESOLVE
    if (out.table.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.error = "libcurl did not start";
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace

const Curl* LoadCurl(std::string& error) {
    static const Loaded loaded = Load();
    return loaded.Get(error);
}

}  // namespace engine::net_detail
