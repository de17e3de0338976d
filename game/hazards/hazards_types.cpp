/*
 * Makes the hazard and level-prop components known to the engine's type registry, each under a
 * string name, after the engine's own tween types. The registry is a single shared instance, so
 * one call serves the whole program.
 */
#include "game/hazards/hazards_types.h"

#include "engine/resources/type_registry.h"
#include "engine/tween/tween_animation.h"
#include "game/hazards/attempt_traps.h"
#include "game/hazards/cannon.h"
#include "game/hazards/moving_objects.h"
#include "game/hazards/physics_props.h"
#include "game/hazards/screen_props.h"
#include "game/hazards/slot_collider.h"
#include "game/hazards/timed_traps.h"

void RegisterHazardsTypes() {
    // BoxMove46 has a TweenAnimation field, so the tween types have to be registered along with
    // the components here.
    engine::RegisterTweenTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // The string is the name a template gives as "type"; renaming one here breaks templates that
    // use the old name.
    registry.Register<TrapFire>("TrapFire");
    registry.Register<TrapDragon>("TrapDragon");
    registry.Register<TrapFire119>("TrapFire119");
    registry.Register<TrapFire75>("TrapFire75");
    registry.Register<TrapElectric>("TrapElectric");
    registry.Register<TrapWater88>("TrapWater88");
    registry.Register<TrapIce135>("TrapIce135");
    registry.Register<TrapDoorSpecialLevel1>("TrapDoorSpecialLevel1");
    registry.Register<SlotCollider>("SlotCollider");
    registry.Register<Cannon>("Cannon");
    registry.Register<BoxMove>("BoxMove");
    registry.Register<BoxMove46>("BoxMove46");
    registry.Register<ObjMovement>("ObjMovement");
    registry.Register<IgnoreCollision>("IgnoreCollision");
    registry.Register<Balance>("Balance");
    registry.Register<CouplingDynamic>("CouplingDynamic");
    registry.Register<GroundDynamic>("GroundDynamic");
    registry.Register<ScaleScreen>("ScaleScreen");
}
