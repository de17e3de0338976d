/*
 * Ties the fields of the ad settings records to the string keys they are read under, and loads
 * each record from its own kPath. The Reflect methods describe the records and the Load methods
 * ask engine::Resources for the asset, which the AssetLoader specialisations in the header pass to
 * JsonRecordLoader. The loaded records are shared and const, so a caller copies what it wants to
 * change.
 */
#include "game/services/ad_settings.h"

#include "engine/resources/resources.h"

void AdSettings::Reflect(engine::RecordType<AdSettings>& t) {
    t.Field("network", &AdSettings::network)
        .Field("showAdInspector", &AdSettings::showAdInspector)
        .Field("androidRewardedAdUnitID", &AdSettings::androidRewardedAdUnitID)
        .Field("iOSRewardedAdUnitID", &AdSettings::iOSRewardedAdUnitID)
        .Field("useBackupAdsNetwork", &AdSettings::useBackupAdsNetwork);
}

// Callers must expect null: AdsManager::SetupAdUnitIds then substitutes a default AdSettings,
// which means the "local" network with the fallback switched on.
std::shared_ptr<const AdSettings> AdSettings::Load() {
    return engine::Resources::LoadAsset<AdSettings>(kPath);
}

void BackupAdsSettings::Reflect(engine::RecordType<BackupAdsSettings>& t) {
    t.Field("network", &BackupAdsSettings::network)
        .Field("androidGameID", &BackupAdsSettings::androidGameID)
        .Field("iOSGameID", &BackupAdsSettings::iOSGameID)
        .Field("androidRewardedAdUnitID", &BackupAdsSettings::androidRewardedAdUnitID)
        .Field("iOSRewardedAdUnitID", &BackupAdsSettings::iOSRewardedAdUnitID);
}

// On null, AdsManager leaves the game and unit ids empty and still treats the fallback's network
// as "local".
std::shared_ptr<const BackupAdsSettings> BackupAdsSettings::Load() {
    return engine::Resources::LoadAsset<BackupAdsSettings>(kPath);
}

void LocalAdNetworkBehaviour::Reflect(engine::RecordType<LocalAdNetworkBehaviour>& t) {
    t.Field("initLatency", &LocalAdNetworkBehaviour::initLatency)
        .Field("initError", &LocalAdNetworkBehaviour::initError)
        .Field("loadLatency", &LocalAdNetworkBehaviour::loadLatency)
        .Field("fillRate", &LocalAdNetworkBehaviour::fillRate)
        .Field("loadError", &LocalAdNetworkBehaviour::loadError)
        .Field("showError", &LocalAdNetworkBehaviour::showError)
        .Field("closeAfterSeconds", &LocalAdNetworkBehaviour::closeAfterSeconds)
        .Field("videos", &LocalAdNetworkBehaviour::videos)
        .Field("revenueMicros", &LocalAdNetworkBehaviour::revenueMicros)
        .Field("currency", &LocalAdNetworkBehaviour::currency)
        .Field("readyAdapters", &LocalAdNetworkBehaviour::readyAdapters)
        .Field("notReadyAdapters", &LocalAdNetworkBehaviour::notReadyAdapters)
        .Field("adapterName", &LocalAdNetworkBehaviour::adapterName)
        .Field("adSourceName", &LocalAdNetworkBehaviour::adSourceName)
        .Field("inspectorError", &LocalAdNetworkBehaviour::inspectorError);
}

// Both members are LocalAdNetworkBehaviour records, so the two networks take the same keys, nested
// under "adSdk" and "backupAds".
void LocalAdNetworks::Reflect(engine::RecordType<LocalAdNetworks>& t) {
    t.Field("adSdk", &LocalAdNetworks::adSdk).Field("backupAds", &LocalAdNetworks::backupAds);
}

std::shared_ptr<const LocalAdNetworks> LocalAdNetworks::Load() {
    return engine::Resources::LoadAsset<LocalAdNetworks>(kPath);
}
