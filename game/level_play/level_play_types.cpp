/*
 * Makes the level-play components known to the engine's shared type registry, so that templates
 * can refer to them by name. One function does it all: it registers the physics, render, animation
 * and UI types first, then binds each game class to its name.
 */
#include "game/level_play/level_play_types.h"

#include "engine/anim/skeleton_component.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_types.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/ui_types.h"
#include "game/level_play/character_collision.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/hint.h"
#include "game/level_play/item_collect.h"
#include "game/level_play/item_collect_suggest.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/level_play/pose.h"
#include "game/level_play/swing_item.h"
#include "game/level_play/tutorial.h"

void RegisterLevelPlayTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    engine::RegisterUiTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // Each string is the name a template uses for the component and here equals the class name;
    // renaming one means changing the templates that mention it too.
    registry.Register<GameController>("GameController");
    registry.Register<Pen>("Pen");
    registry.Register<Level>("Level");
    registry.Register<Pose>("Pose");
    registry.Register<CharacterController>("CharacterController");
    registry.Register<CharacterCollision>("CharacterCollision");
    registry.Register<Trap>("Trap");
    registry.Register<SwingItem>("SwingItem");
    registry.Register<Hint>("Hint");
    registry.Register<LineAnimator>("LineAnimator");
    registry.Register<Tutorial>("Tutorial");
    registry.Register<ItemCollect>("ItemCollect");
    registry.Register<ItemCollectSuggest>("ItemCollectSuggest");
}
