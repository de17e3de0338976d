#include "game/progress/progress_types.h"

#include "engine/resources/type_registry.h"
#include "game/progress/item_skin.h"
#include "game/progress/store_controller.h"
#include "game/progress/store_page.h"
#include "game/progress/store_popup.h"

void RegisterProgressTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<ItemSkin>("ItemSkin");
    registry.Register<StoreController>("StoreController");
    registry.Register<StorePage>("StorePage");
    registry.Register<Page>("Page");
    registry.Register<Tab>("Tab");
    registry.Register<StorePopup>("StorePopup");
}
