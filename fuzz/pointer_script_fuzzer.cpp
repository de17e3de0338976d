// Pointer scripts (--script FILE): any text either parses or is refused
// with a message; parsing never crashes, recurses without bound or
// allocates without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/pointer_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::log::SetLevel(engine::log::Level::Off);
        return true;
    }();
    (void)quiet;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = engine::PointerScript::ParseText(text, "fuzz.json", error);
    if (!script && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
