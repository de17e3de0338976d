/*
 * Answers the announcements of level play by opening and closing screens. ConnectScreenFlow
 * registers one handler each for a started session, a passed level and the end of all levels. The
 * screens are optional, so the handlers test for them and fall back to another screen or straight
 * to the next level.
 */
#include "game/ui/screen_flow.h"

#include "engine/core/object.h"
#include "game/audio/sound_controller.h"
#include "game/events/game_events.h"
#include "game/level_play/game_controller.h"
#include "game/ui/base_ui.h"
#include "game/ui/game_play.h"
#include "game/ui/screen_links.h"
#include "game/ui/ui_controller.h"

namespace {

void Open(const engine::Ref<BaseUI>& screen) {
    if (screen) screen->OnOpen();
}
void Close(const engine::Ref<BaseUI>& screen) {
    if (screen) screen->OnClose();
}

// Takes a pointer to member so that the list is read only once a sound controller is known to
// exist.
void PlayMusic(SoundController::ClipList SoundController::*list) {
    if (SoundController* sound = scene_links::Sound()) sound->PlayBackgroundSound(sound->*list);
}

// Only the AllPassed entry chooses music here; Menu leaves the screens as they are.
void OnSessionStarted(UIController& ui, game_events::SessionEntry entry) {
    switch (entry) {
        case game_events::SessionEntry::FirstPlay:
            Close(ui.mainMenu);
            if (ui.gamePlay) ui.gamePlay->OnOpen();
            return;
        case game_events::SessionEntry::AllPassed:
            // Without an endless screen the main menu stays, from where level
            // select still offers every level.
            if (!ui.endless) {
                PlayMusic(&SoundController::listMusicMainMenu);
                return;
            }
            Close(ui.mainMenu);
            Open(ui.endless);
            PlayMusic(&SoundController::listMusicGamePlay);
            return;
        case game_events::SessionEntry::Menu:
            return;
    }
}

void OnLevelPassed(UIController& ui, Level& level) {
    if (ui.win) {
        if (ui.gamePlay) ui.gamePlay->OnClose();
        ui.win->OnOpen();
        return;
    }
    // No win screen: straight on to the next level under the fade.
    engine::Ref<Level> passed(&level);
    // The step runs later, under the fade, when the level may have been destroyed or replaced. It
    // therefore holds a Ref and goes on only if that same level is still the current one.
    ui.StartFadeScreen([passed] {
        GameController* gc = scene_links::Controller();
        if (gc && passed && gc->currentLevel.SameAs(passed)) gc->GoOnAfterPassed();
    });
}

void OnAllLevelsPassed(UIController& ui) {
    if (ui.gamePlay) ui.gamePlay->OnClose();
    // The played level is removed here, before the next screen opens.
    if (GameController* gc = scene_links::Controller()) gc->DestroyLevel();
    // Without an endless screen the main menu keeps the game playable.
    Open(ui.endless ? ui.endless : ui.mainMenu);
}

}  // namespace

void ConnectScreenFlow(UIController& ui) {
    // The handlers capture ui by reference, which relies on ui also being passed as the owner that
    // ends the connection.
    game_events::sessionStarted.Connect(
        ui, [&ui](const game_events::SessionStarted& e) { OnSessionStarted(ui, e.entry); });
    game_events::levelPassed.Connect(
        ui, [&ui](const game_events::LevelStage& e) { OnLevelPassed(ui, e.level); });
    game_events::allLevelsPassed.Connect(
        ui, [&ui](const game_events::AllLevelsPassed&) { OnAllLevelsPassed(ui); });
}
