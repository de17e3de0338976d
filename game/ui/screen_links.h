// The screen controller and the gameplay screen, reached like the level
// play singletons (game/level_play/play_links.h, included here): each may
// be absent, and every helper answers null or does nothing then.
#pragma once

#include "game/common/callback.h"
#include "game/level_play/play_links.h"
#include "game/ui/game_play.h"
#include "game/ui/ui_controller.h"

namespace scene_links {

/// The screen controller, or null.
inline UIController* Ui() { return UIController::instance.get(); }
/// The gameplay screen, or null.
inline GamePlay* GameScreen() { return Ui() ? Ui()->gamePlay.get() : nullptr; }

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
