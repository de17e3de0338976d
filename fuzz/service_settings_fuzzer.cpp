// "Settings/services" as a tampered install leaves it: the input is read as
// services.json by its record reader; read settings give addresses that the
// services only ever use as http or https, escaped where they are built on.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/net/http_client.h"
#include "engine/resources/json_text.h"
#include "engine/resources/record_type.h"
#include "game/services/service_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json json;
    std::string error;
    if (!engine::ParseJsonText(text, "services.json", json, error)) return 0;
    ServiceSettings settings;
    engine::DataLoadContext context;
    if (!engine::FieldTraits<ServiceSettings>::Parse(json, settings, context, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    for (const std::string* url :
         {&settings.storePageUrl, &settings.privacyPolicyUrl, &settings.collectorUrl,
          &settings.remoteConfigUrl, &settings.pushUrl}) {
        (void)engine::http::IsWebAddress(*url);
        const std::string escaped = engine::http::EscapeUrlComponent(*url);
        if (escaped.find_first_of(" &?#/\"") != std::string::npos) __builtin_trap();
    }
    return 0;
}
