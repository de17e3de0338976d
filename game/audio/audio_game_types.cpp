/*
 * Registers the engine's audio types first, then adds the two game components under the names by
 * which templates refer to them.
 */
#include "game/audio/audio_game_types.h"

#include "engine/audio/audio_source.h"
#include "engine/resources/type_registry.h"
#include "game/audio/level_sound.h"
#include "game/audio/sound_controller.h"

void RegisterAudioGameTypes() {
    engine::RegisterAudioTypes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<SoundController>("SoundController");
    registry.Register<LevelSound>("LevelSound");
}
