// The remote configuration as a hostile server answers it: the input is a
// 2xx answer's body. It is read or refused with a message; what is read has
// every key once, in the order written, and each value reads back as text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "game/services/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    RemoteConfig::Values values;
    std::string error;
    if (!RemoteConfig::ParseAnswer(body, values, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    std::set<std::string> keys;
    for (const auto& [key, value] : values) {
        if (!keys.insert(key).second) __builtin_trap();
        if (value.size() > size) __builtin_trap();
    }
    return 0;
}
