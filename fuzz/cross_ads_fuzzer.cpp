// The cross-promotion list as a hostile remote configuration or a tampered
// save sends it: the input is read as the "ad_inhouse" value and as a stored
// entry. Every entry read must store and read back: unchanged when its text
// is UTF-8, with the same id when it is not (bad bytes are stored replaced).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "game/services/cross_ads_info.h"

namespace {

bool IsUtf8(const CrossAdsInfo& entry) {
    try {
        (void)nlohmann::json{entry.videoUrl, entry.gameUrl, entry.gameName}.dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

void CheckRoundTrip(const CrossAdsInfo& entry) {
    std::string error;
    const auto back = CrossAdsInfo::FromJson(entry.ToJson(), error);
    if (!back || back->id != entry.id) __builtin_trap();
    if (IsUtf8(entry) && !(*back == entry)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const CrossAdsInfo::ParsedList list = CrossAdsInfo::ParseList(input);
    if (list.entries.size() > input.size() / 4 + 1) __builtin_trap();
    for (const CrossAdsInfo& entry : list.entries) CheckRoundTrip(entry);
    std::string error;
    if (const auto stored = CrossAdsInfo::FromJson(input, error)) CheckRoundTrip(*stored);
    return 0;
}
