#include "game/level_play/game_controller.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/anim/skeleton_component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/resources/resource_paths.h"
#include "engine/resources/resources.h"
#include "game/audio/sound_controller.h"
#include "game/common/screen_cover.h"
#include "game/common/task_util.h"
#include "game/events/game_events.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/item_collect.h"
#include "game/level_play/level.h"
#include "game/level_play/pen.h"
#include "game/level_play/play_links.h"
#include "game/progress/local_storage.h"
#include "game/progress/pending_win_reward.h"

using scene_links::Sound;

// --- Waking and start-up ---

void GameController::Awake() {
    if (!instance) {
        instance = engine::Ref<GameController>(this);
        // The store decides the skins; the controller shows them.
        game_events::skinInUse.Connect(*this, [this](const game_events::SkinInUse& e) {
            if (e.swing) currentSwingObject = e.swing;
        });
    }
    // Levels were added since the player finished them all: continue at the next one.
    if (LocalStorage::CurrentLevelID() < LocalStorage::TotalLevel() &&
        LocalStorage::IsPassedAllLevel()) {
        LocalStorage::SetIsPassedAllLevel(false);
        LocalStorage::SetCurrentLevelID(LocalStorage::CurrentLevelID() + 1);
    }
    currentLevelID = LocalStorage::CurrentLevelID();
    PendingWinReward::PayLeftover();
}

void GameController::Start() {
    SoundController* sound = Sound();
    if (LocalStorage::FirstOpen()) {
        LocalStorage::SetFirstOpen(false);
        game_events::sessionStarted.Emit({game_events::SessionEntry::FirstPlay});
        if (sound) sound->PlayBackgroundSound(sound->listMusicGamePlay);
        LoadLevel(currentLevelID);
        return;
    }
    if (currentLevelID == LocalStorage::TotalLevel() && LocalStorage::IsPassedAllLevel()) {
        game_events::sessionStarted.Emit({game_events::SessionEntry::AllPassed});
        return;
    }
    game_events::sessionStarted.Emit({game_events::SessionEntry::Menu});
    if (sound) sound->PlayBackgroundSound(sound->listMusicMainMenu);
}

void GameController::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

// --- Loading ---

engine::GameObject* GameController::InstantiateLevel(const std::string& path,
                                                     const std::string& name) {
    std::string error;
    // A level edited on disk while the game runs is played from its next attempt on.
    switch (engine::Resources::ReloadIfChanged(path, error)) {
        case engine::ReloadResult::Reloaded:
            engine::log::Info("level", "Reloaded level template \"{}\" changed on disk", path);
            break;
        case engine::ReloadResult::Failed:
            engine::log::Error("level",
                               "Level template \"{}\" changed on disk and does not load: {}; "
                               "playing the version loaded before",
                               path, error);
            // Load below reports through the same string, so the reload's message must not linger
            // in it.
            error.clear();
            break;
        case engine::ReloadResult::Unchanged:
            break;
    }
    std::shared_ptr<const engine::Template> level = engine::Resources::Load(path, error);
    if (!level) {
        engine::log::Error("level", "Cannot load level template \"{}\": {}", path, error);
        return nullptr;
    }
    engine::Transform* parent = levelParent ? &levelParent->transform() : nullptr;
    engine::GameObject* object = engine::Resources::Instantiate(*level, scene(), parent, error);
    if (!object) {
        engine::log::Error("level", "Cannot create level \"{}\": {}", path, error);
        return nullptr;
    }
    object->SetName(name);
    Level* component = object->GetComponent<Level>();
    if (!component)
        engine::log::Error("level", "Level template \"{}\" has no Level on its root", path);
    // The object is kept even when its Level component is missing, so DestroyLevel can still
    // remove it. In that case currentLevel is empty and the object is still returned as a success.
    levelObject_ = engine::Ref<engine::GameObject>(object);
    currentLevel = engine::Ref<Level>(component);
    return object;
}

bool GameController::LevelExists(int id) {
    return engine::Resources::Exists(std::string(LevelPath) + std::to_string(id));
}

int GameController::PlayableLevel(int id) {
    // With 10 levels and templates up to 7, a request for 12 is first limited to 10, then steps
    // down to 7 and logs the change. A request for 0 becomes 1.
    const int wanted = std::clamp(id, 1, LocalStorage::TotalLevel());
    for (int n = wanted; n >= 1; --n) {
        if (!LevelExists(n)) continue;
        if (n != id)
            engine::log::Error("level", "Level {} does not exist; playing level {} instead", id, n);
        return n;
    }
    // With no template at or below the number, the caller's load fails, logs the error and leaves
    // the stage empty.
    return wanted;
}

void GameController::LoadLevel(int id) { LoadNumberedLevel(id, false); }

void GameController::LoadNumberedLevel(int id, bool reload) {
    // A level number without a template (past the last level made, or from a
    // damaged save) plays the nearest level below it instead of an empty stage.
    id = PlayableLevel(id);
    const std::string number = std::to_string(id);
    game_events::levelStarting.Emit({id, false, reload});
    DestroyLevel();
    // The number is taken even when the template cannot be built, so Skip and
    // Back still lead somewhere from the empty stage.
    currentLevelID = id;
    isPlayBeforeLastLevel = LocalStorage::TotalLevel() == id + 1;
    isPlayNewLevel = id == LocalStorage::CurrentLevelID();
    if (!InstantiateLevel(std::string(LevelPath) + number, "Level_" + number)) return;

    // The first levels show their hint by themselves instead of offering it.
    game_events::hintOffered.Emit({id > kAutoHintLastLevel});
    AnnounceLevel();
    if (id <= kAutoHintLastLevel) {
        // Shows the hint of whatever level is on stage by then.
        TaskUtil::Delay(kAutoHintDelay, [] {
            if (instance && instance->currentLevel) instance->currentLevel->UseHint();
        });
    }
}

void GameController::DestroyLevel() {
    if (engine::GameObject* level = levelObject_.get()) {
        // Sent before the destruction, while listeners can still read the level. The pointer is
        // null when the object had no Level component.
        game_events::levelUnloaded.Emit(game_events::LevelUnloaded{currentLevel.get()});
        // The object goes at once rather than later, so the old level is gone before the next one
        // is instantiated.
        level->scene().DestroyImmediate(level);
    }
    levelObject_.Reset();
    currentLevel.Reset();
    // Level templates stay parsed: replaying or coming back to a level
    // instantiates from the cache instead of reading the file again.
    engine::Resources::UnloadUnusedAssets();
}

void GameController::ReloadLevel() { LoadNumberedLevel(currentLevelID, true); }

void GameController::ReplayLevel() { LoadLevel(currentLevelID); }

void GameController::NextLevelData() {
    const int total = LocalStorage::TotalLevel();
    // The clamp keeps the result between 1 and the total: with 20 levels, 5 becomes 6, and 20 is
    // first cut to 19 and so stays 20.
    currentLevelID = std::clamp(currentLevelID, 0, total - 1) + 1;
    // Progress moves from the newest level, and also when the stored value
    // lags behind the level played because an earlier write failed.
    if (currentLevelID > LocalStorage::CurrentLevelID())
        LocalStorage::SetCurrentLevelID(currentLevelID);
}

bool GameController::CheckLevelBonus() {
    // The bonus at position 5 is due when currentLevelID is 6, after level 5 has been passed and
    // the number already raised. One marked as passed is not offered again, and the numbered level
    // follows.
    if (!showLevelBonus) return false;
    auto due =
        std::find_if(listLevelBonusData.begin(), listLevelBonusData.end(),
                     [this](const LevelBonusData& d) { return d.position + 1 == currentLevelID; });
    if (due == listLevelBonusData.end() || due->isPass) return false;
    // A copy, kept so that a lost bonus can be loaded again and a finished one found in the list.
    currentLevelBonusData = *due;
    return true;
}

void GameController::NextLevel() {
    if (CheckLevelBonus()) {
        LoadLevelBonus(currentLevelBonusData);
    } else {
        LoadLevel(currentLevelID);
    }
}

void GameController::LoadLevelBonus(const LevelBonusData& data) {
    if (Pen* pen = gameObject()->GetComponent<Pen>()) pen->Reset();
    game_events::levelStarting.Emit({currentLevelID, true, false});
    const LevelBonusData chosen = data;  // `data` may be currentLevelBonusData itself
    DestroyLevel();
    if (!InstantiateLevel(chosen.resourcesPath, "Level_Bonus")) return;
    if (currentLevel) currentLevel->isLevelBonus = true;
    game_events::hintOffered.Emit({true});
    AnnounceLevel();
}

void GameController::AnnounceLevel() {
    if (Level* level = currentLevel.get())
        game_events::levelLoaded.Emit(
            game_events::LevelLoaded{*level, currentLevelID, level->isLevelBonus});
}

void GameController::MarkBonusPassed() {
    for (LevelBonusData& d : listLevelBonusData)
        if (d.position == currentLevelBonusData.position &&
            d.resourcesPath == currentLevelBonusData.resourcesPath)
            d.isPass = true;
}

void GameController::SkipLevel() {
    Level* level = currentLevel.get();
    if (level) level->HideHint();
    if (level && level->isLevelBonus) {
        // Skipping a bonus level leads to the numbered level it stands before.
        MarkBonusPassed();
    } else {
        NextLevelData();
    }
    engine::Ref<GameController> self(this);
    ScreenCover::Run([self] {
        if (self) self->GoOnAfterPassed();
    });
}

void GameController::GoOnAfterPassed() {
    if (currentLevelID != LocalStorage::TotalLevel() || isPlayBeforeLastLevel) {
        NextLevel();
        return;
    }
    LocalStorage::SetIsPassedAllLevel(true);
    // The screens leave the gameplay (destroying the level as they do) and
    // show where the player goes on.
    game_events::allLevelsPassed.Emit({});
    DestroyLevel();
}

void GameController::ShowHint() {
    if (currentLevel) currentLevel->UseHint();
    if (SoundController* sound = Sound()) sound->PlayAudioClip(sound->hintButton);
    game_events::hintRequested.Emit(game_events::HintRequested{currentLevelID});
}

bool GameController::WinPaysCoins() const {
    return currentLevelID - 1 >= LocalStorage::CurrentLevelID() || isPlayNewLevel;
}
