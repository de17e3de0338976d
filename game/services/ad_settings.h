// The settings assets of the rewarded videos, each a data asset named after
// its class ("Settings/AdSettings", "Settings/BackupAdsSettings",
// "Settings/LocalAdNetworks") and loaded once, on first use.
//
// `network` names the implementation behind each source; "local" is the one
// there is: a network in this process that serves the game's house videos
// and behaves as LocalAdNetworks says (latency, fill, failures).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/record_type.h"

/// The primary ad source (the ad SDK).
struct AdSettings {
    static constexpr std::string_view kPath = "Settings/AdSettings";

    std::string network = "local";
    /// Opens the ad inspector after start-up and registers the developer's test device.
    bool showAdInspector = false;
    std::string androidRewardedAdUnitID;
    std::string iOSRewardedAdUnitID;
    /// Sends requests to the fallback network while the ad SDK has no video.
    bool useBackupAdsNetwork = true;

    static void Reflect(engine::RecordType<AdSettings>& t);
    /// The asset, loaded on the first call; null (logged) when it cannot be read.
    static std::shared_ptr<const AdSettings> Load();
};

/// The fallback ad network.
struct BackupAdsSettings {
    static constexpr std::string_view kPath = "Settings/BackupAdsSettings";

    std::string network = "local";
    std::string androidGameID;
    std::string iOSGameID;
    std::string androidRewardedAdUnitID;
    std::string iOSRewardedAdUnitID;

    static void Reflect(engine::RecordType<BackupAdsSettings>& t);
    static std::shared_ptr<const BackupAdsSettings> Load();
};

/// How one local network behaves. Seconds are on the services' clock (real
/// time in windowed play, the engine's frames elsewhere): its callbacks run
/// on a worker thread of its own.
struct LocalAdNetworkBehaviour {
    /// Seconds from asking to initialise to the answer.
    float initLatency = 0.2f;
    /// Non-empty: initialisation fails with this message (fallback network).
    std::string initError;
    /// Seconds from a load request to its answer.
    float loadLatency = 0.5f;
    /// Share of load requests answered with a video, 0..1; the rest get no fill.
    float fillRate = 1.0f;
    /// Non-empty: every load fails with this message.
    std::string loadError;
    /// Non-empty: every show fails with this message.
    std::string showError;
    /// 0 or more: the player closes a video after this many seconds.
    float closeAfterSeconds = -1.0f;
    /// Resource paths of the videos served, in turn.
    std::vector<std::string> videos;
    /// Revenue of one shown video, in micro-units of `currency`.
    int revenueMicros = 0;
    std::string currency = "USD";
    /// Names of the mediation adapters reported ready and not ready.
    std::vector<std::string> readyAdapters;
    std::vector<std::string> notReadyAdapters;
    /// The adapter said to have served each video, and its ad source name.
    std::string adapterName;
    std::string adSourceName;
    /// Non-empty: the ad inspector fails to open with this message.
    std::string inspectorError;

    static void Reflect(engine::RecordType<LocalAdNetworkBehaviour>& t);
};

struct LocalAdNetworks {
    static constexpr std::string_view kPath = "Settings/LocalAdNetworks";

    LocalAdNetworkBehaviour adSdk;
    LocalAdNetworkBehaviour backupAds;

    static void Reflect(engine::RecordType<LocalAdNetworks>& t);
    static std::shared_ptr<const LocalAdNetworks> Load();
};

template <>
struct engine::AssetLoader<AdSettings> : engine::JsonRecordLoader<AdSettings> {};
template <>
struct engine::AssetLoader<BackupAdsSettings> : engine::JsonRecordLoader<BackupAdsSettings> {};
template <>
struct engine::AssetLoader<LocalAdNetworks> : engine::JsonRecordLoader<LocalAdNetworks> {};
