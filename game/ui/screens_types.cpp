/*
 * Ties eleven component classes to the names that templates use for them, all in the one shared
 * TypeRegistry.
 */
#include "game/ui/screens_types.h"

#include "engine/resources/type_registry.h"
#include "game/ui/gift_rate_popups.h"
#include "game/ui/main_menu.h"
#include "game/ui/picker_wheel.h"
#include "game/ui/reward_spin.h"
#include "game/ui/select_level.h"
#include "game/ui/spin_popup.h"
#include "game/ui/win.h"

void RegisterScreensTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Win>("Win");
    registry.Register<MainMenu>("MainMenu");
    // The string matches the class's typeName(), here as for CellUI or SpinPopup, so a rename has
    // to change both along with the templates that use it.
    registry.Register<SelectLevel>("SelectLevel");
    registry.Register<CellUI>("CellUI");
    registry.Register<RowCellView>("RowCellView");
    registry.Register<CrossAdsCellView>("CrossAdsCellView");
    registry.Register<PickerWheel>("PickerWheel");
    registry.Register<RewardSpin>("RewardSpin");
    registry.Register<SpinPopup>("SpinPopup");
    registry.Register<GiftPopup>("GiftPopup");
    registry.Register<RatePopup>("RatePopup");
}
