/*
 * Fills the type registry by running each module's registration function in turn, the engine's
 * modules first and then the game's own.
 */
#include "game/game_types.h"

#include "engine/anim/skeleton_component.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics_types.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "game/audio/audio_game_types.h"
#include "game/endless/endless_types.h"
#include "game/hazards/hazards_types.h"
#include "game/level_play/level_play_types.h"
#include "game/services/services_types.h"
#include "game/ui/ui_game_types.h"

void RegisterGameTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimTypes();
    engine::RegisterUiTypes();
    // A component added to one of these game modules belongs in that module's function; only a new
    // module needs another call here.
    RegisterAudioGameTypes();
    RegisterUiGameTypes();
    RegisterLevelPlayTypes();
    RegisterHazardsTypes();
    RegisterServicesTypes();
    RegisterEndlessTypes();
}
