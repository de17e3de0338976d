#include "game/services/services_types.h"

#include "engine/resources/type_registry.h"
#include "game/services/bridge.h"
#include "game/services/rewarded_video_overlay.h"

void RegisterServicesTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Bridge>("Bridge");
    registry.Register<RewardedVideoOverlay>("RewardedVideoOverlay");
}
