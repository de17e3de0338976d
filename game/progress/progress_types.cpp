#include "game/progress/progress_types.h"

#include "engine/resources/type_registry.h"
#include "engine/ui/ui_types.h"
#include "game/progress/fly_view_manager.h"
#include "game/progress/obj_fly.h"

void RegisterProgressTypes() {
    engine::RegisterUiTypes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<FlyViewManager>("FlyViewManager");
    registry.Register<ObjFly>("ObjFly");
}
