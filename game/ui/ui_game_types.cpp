/*
 * Enters the game's UI components in the engine's TypeRegistry, each under a string equal to its
 * class name, so that templates can refer to them by name. The engine's own UI and animation types
 * are registered first through the same call. Nothing is kept here: the entries go into the one
 * registry that TypeRegistry::Instance() returns.
 */
#include "game/ui/ui_game_types.h"

#include "engine/anim/skeleton_component.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/ui_types.h"
#include "game/ui/base_button.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"
#include "game/ui/button_rewarded.h"
#include "game/ui/fly_view_manager.h"
#include "game/ui/game_play.h"
#include "game/ui/gift_rate_popups.h"
#include "game/ui/item_skin.h"
#include "game/ui/main_menu.h"
#include "game/ui/obj_fly.h"
#include "game/ui/particle_mask.h"
#include "game/ui/picker_wheel.h"
#include "game/ui/reward_spin.h"
#include "game/ui/rewarded_video_overlay.h"
#include "game/ui/select_level.h"
#include "game/ui/spin_popup.h"
#include "game/ui/store_controller.h"
#include "game/ui/store_page.h"
#include "game/ui/store_popup.h"
#include "game/ui/ui_controller.h"
#include "game/ui/win.h"

void RegisterUiGameTypes() {
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // The string is the name by which templates know the component, and it matches the class's
    // typeName(), as "UIController" does here. Renaming a class therefore means keeping the old
    // string or changing the templates with it, and a new component needs an entry of its own
    // before a template can use it.
    registry.Register<UIController>("UIController");
    registry.Register<BaseUI>("BaseUI");
    registry.Register<BasePopup>("BasePopup");
    registry.Register<BaseButton>("BaseButton");
    registry.Register<ParticleMask>("ParticleMask");
    registry.Register<GamePlay>("GamePlay");
    registry.Register<MainMenu>("MainMenu");
    registry.Register<Win>("Win");
    registry.Register<SelectLevel>("SelectLevel");
    registry.Register<CellUI>("CellUI");
    registry.Register<RowCellView>("RowCellView");
    registry.Register<CrossAdsCellView>("CrossAdsCellView");
    registry.Register<PickerWheel>("PickerWheel");
    registry.Register<RewardSpin>("RewardSpin");
    registry.Register<SpinPopup>("SpinPopup");
    registry.Register<GiftPopup>("GiftPopup");
    registry.Register<RatePopup>("RatePopup");
    registry.Register<FlyViewManager>("FlyViewManager");
    registry.Register<ButtonRewarded>("ButtonRewarded");
    registry.Register<RewardedVideoOverlay>("RewardedVideoOverlay");
    registry.Register<ObjFly>("ObjFly");
    registry.Register<ItemSkin>("ItemSkin");
    registry.Register<StoreController>("StoreController");
    registry.Register<StorePage>("StorePage");
    registry.Register<Page>("Page");
    registry.Register<Tab>("Tab");
    registry.Register<StorePopup>("StorePopup");
}
