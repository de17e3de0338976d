// The addresses the game opens outside itself, read from the data asset
// "Settings/services" (resources/Settings/services.json). Only http and
// https addresses are ever opened (engine::OpenUrl checks).
#pragma once

#include <string>
#include <string_view>

#include "engine/resources/record_type.h"

struct ServiceSettings {
    /// Resource path of the settings asset.
    static constexpr std::string_view kPath = "Settings/services";

    /// The game's page in the app store (the rate popup's button).
    std::string storePageUrl;
    /// The privacy-policy page (the main menu's button).
    std::string privacyPolicyUrl;
    /// Where analytics and attribution events are posted; empty keeps them
    /// in the outbox.
    std::string collectorUrl;
    /// Where the remote configuration is fetched from; empty: no fetch.
    std::string remoteConfigUrl;
    /// Where push messages are received from; empty: no messaging.
    std::string pushUrl;

    /// Record fields: storePageUrl, privacyPolicyUrl, collectorUrl,
    /// remoteConfigUrl, pushUrl (the last three optional).
    static void Reflect(engine::RecordType<ServiceSettings>& t);
};

/// ServiceSettings files load as data assets.
template <>
struct engine::AssetLoader<ServiceSettings> : engine::JsonRecordLoader<ServiceSettings> {};
