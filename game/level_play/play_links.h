// The scene singletons of level play (GameController and the level on
// stage, SoundController), each of which may be absent (a bare test scene,
// a scene still being built): every helper here answers null then. Code
// reaches a singleton through these, not through its own null-guard; the
// screens' singletons are in game/ui/screen_links.h.
#pragma once

#include "game/audio/sound_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"

namespace scene_links {

/// The sound controller, or null.
inline SoundController* Sound() { return SoundController::instance.get(); }
/// The game controller, or null.
inline GameController* Controller() { return GameController::instance.get(); }
/// The level on stage, or null.
inline Level* CurrentLevel() { return Controller() ? Controller()->currentLevel.get() : nullptr; }

}  // namespace scene_links
