/*
 * Ties each service class to the string by which templates name it, after the engine has
 * registered its own video types, so renaming a string here means changing every template that
 * uses it as well.
 */
#include "game/services/services_types.h"

#include "engine/resources/type_registry.h"
#include "engine/video/video_player.h"
#include "game/services/ads_manager.h"
#include "game/services/bridge.h"
#include "game/services/cross_ads_manager.h"
#include "game/services/cross_ads_panel.h"
#include "game/services/services_manager.h"

void RegisterServicesTypes() {
    engine::RegisterVideoTypes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Bridge>("Bridge");
    registry.Register<AdsManager>("AdsManager");
    registry.Register<ServicesManager>("ServicesManager");
    registry.Register<CrossAdsManager>("CrossAdsManager");
    registry.Register<CrossAdsPanel>("CrossAdsPanel");
    registry.Register<CrossAds>("CrossAds");
}
