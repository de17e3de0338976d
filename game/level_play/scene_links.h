// The scene singletons the level-play code talks to, each of which may be
// absent (a bare test scene, a scene still being built): every helper here
// answers null or does nothing then.
#pragma once

#include "game/audio/sound_controller.h"
#include "game/ui/callback.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"

namespace levelplay {

/// The screen controller, or null.
inline UIController* Ui() { return UIController::instance.get(); }
/// The gameplay screen, or null.
inline GamePlay* GameScreen() { return Ui() ? Ui()->gamePlay.get() : nullptr; }
/// The sound controller, or null.
inline SoundController* Sound() { return SoundController::instance.get(); }

/// Covers the display and runs `step` under the cover; without a screen
/// controller there is nothing to cover and the step runs at once.
inline void Fade(Callback step) {
    if (UIController* ui = Ui()) {
        ui->StartFadeScreen(std::move(step));
    } else if (step) {
        step();
    }
}

}  // namespace levelplay
