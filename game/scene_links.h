// The scene singletons the game's folders call through (GameController,
// UIController, SoundController), each of which may be absent (a bare test
// scene, a scene still being built): every helper here answers null or does
// nothing then. Code reaches a singleton through these, not through its own
// null-guard.
#pragma once

#include "game/audio/sound_controller.h"
#include "game/common/callback.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"

namespace scene_links {

/// The screen controller, or null.
inline UIController* Ui() { return UIController::instance.get(); }
/// The gameplay screen, or null.
inline GamePlay* GameScreen() { return Ui() ? Ui()->gamePlay.get() : nullptr; }
/// The sound controller, or null.
inline SoundController* Sound() { return SoundController::instance.get(); }
/// The game controller, or null.
inline GameController* Controller() { return GameController::instance.get(); }
/// The level on stage, or null.
inline Level* CurrentLevel() { return Controller() ? Controller()->currentLevel.get() : nullptr; }

/// Covers the display and runs `step` under the cover; without a screen
/// controller there is nothing to cover and the step runs at once.
inline void Fade(Callback step) {
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(std::move(step));
    } else if (step) {
        step();
    }
}

}  // namespace scene_links
