/*
 * Binds each component class of the runner to the string name it is registered under.
 */
#include "game/endless/endless_types.h"

#include "engine/resources/type_registry.h"
#include "game/endless/animated_sprite.h"
#include "game/endless/despawn.h"
#include "game/endless/dino_game_controller.h"
#include "game/endless/endless.h"
#include "game/endless/object_pool_manager.h"
#include "game/endless/player.h"
#include "game/endless/spawners.h"

// Has to run before a template naming these types is instantiated. The names are plain strings, so
// a renamed class keeps its old key until the string changes too; a new runner component needs its
// own line here.
void RegisterEndlessTypes() {
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<Endless>("Endless");
    registry.Register<DinoGameController>("DinoGameController");
    registry.Register<Player>("Player");
    registry.Register<Ground>("Ground");
    registry.Register<SpawnerObstacle>("SpawnerObstacle");
    registry.Register<SpawnerBird>("SpawnerBird");
    registry.Register<SpawnerCloud>("SpawnerCloud");
    registry.Register<Despawn>("Despawn");
    registry.Register<Obstacle>("Obstacle");
    registry.Register<AnimatedSprite>("AnimatedSprite");
    registry.Register<ObjectPoolManager>("ObjectPoolManager");
}
