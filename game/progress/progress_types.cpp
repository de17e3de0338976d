/*
 * Ties each component class of the progress folder to the name by which templates refer to it,
 * after registering the engine's UI types.
 */
#include "game/progress/progress_types.h"

#include "engine/resources/type_registry.h"
#include "engine/ui/ui_types.h"
#include "game/progress/fly_view_manager.h"
#include "game/progress/item_skin.h"
#include "game/progress/obj_fly.h"
#include "game/progress/store_controller.h"
#include "game/progress/store_page.h"
#include "game/progress/store_popup.h"

void RegisterProgressTypes() {
    engine::RegisterUiTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // These strings must stay equal to the type names written in templates; renaming a class does
    // not require changing them.
    registry.Register<FlyViewManager>("FlyViewManager");
    registry.Register<ObjFly>("ObjFly");
    registry.Register<ItemSkin>("ItemSkin");
    registry.Register<StoreController>("StoreController");
    registry.Register<StorePage>("StorePage");
    registry.Register<Page>("Page");
    registry.Register<Tab>("Tab");
    registry.Register<StorePopup>("StorePopup");
}
