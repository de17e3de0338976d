#include "game/ui/ui_game_types.h"

#include "engine/anim/skeleton_component.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/ui_types.h"
#include "game/ui/base_button.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"
#include "game/ui/demo_components.h"
#include "game/ui/game_play.h"
#include "game/ui/main_menu.h"
#include "game/ui/particle_mask.h"
#include "game/ui/responsive_view.h"
#include "game/ui/ui_controller.h"
#include "game/ui/win.h"

void RegisterUiGameTypes() {
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<UIController>("UIController");
    registry.Register<BaseUI>("BaseUI");
    registry.Register<BasePopup>("BasePopup");
    registry.Register<BaseButton>("BaseButton");
    registry.Register<ResponsiveView>("ResponsiveView");
    registry.Register<ParticleMask>("ParticleMask");
    registry.Register<DemoScreen>("DemoScreen");
    registry.Register<DemoPopup>("DemoPopup");
    registry.Register<DemoController>("DemoController");
    registry.Register<GamePlay>("GamePlay");
    registry.Register<MainMenu>("MainMenu");
    registry.Register<Win>("Win");
}
