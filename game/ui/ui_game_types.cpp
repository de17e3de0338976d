#include "game/ui/ui_game_types.h"

#include "engine/anim/skeleton_component.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/ui_types.h"
#include "game/progress/fly_view_manager.h"
#include "game/progress/obj_fly.h"
#include "game/ui/base_button.h"
#include "game/ui/base_popup.h"
#include "game/ui/base_ui.h"
#include "game/ui/demo_components.h"
#include "game/ui/particle_mask.h"
#include "game/ui/responsive_view.h"
#include "game/ui/ui_controller.h"

void RegisterUiGameTypes() {
    engine::RegisterUiTypes();
    engine::RegisterAnimTypes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<UIController>("UIController");
    registry.Register<FlyViewManager>("FlyViewManager");
    registry.Register<ObjFly>("ObjFly");
    registry.Register<BaseUI>("BaseUI");
    registry.Register<BasePopup>("BasePopup");
    registry.Register<BaseButton>("BaseButton");
    registry.Register<ResponsiveView>("ResponsiveView");
    registry.Register<ParticleMask>("ParticleMask");
    registry.Register<DemoScreen>("DemoScreen");
    registry.Register<DemoPopup>("DemoPopup");
    registry.Register<DemoController>("DemoController");
}
