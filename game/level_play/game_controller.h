// GameController: the scene singleton that owns the level on stage.
//
// It loads the level template for a level number under `levelParent`,
// destroys it, advances and stores progress and slots bonus levels between
// numbered ones. The attempt and its outcome belong to its LevelAttempt
// (game/level_play/level_attempt.h), the drawn path to the Pen beside it
// (game/level_play/pen.h).
//
// It raises the game's level, hint, path and outcome signals
// (game/events/game_events.h) at the moment it decides each.
//
// It never calls a screen: it announces where the session starts, each level
// it begins to load, when the hint is offered, when a won level has played
// out and when the last one is passed, and the screens (game/ui/screen_flow.h)
// change accordingly; a fade is asked for through ScreenCover. Without
// screens or sound it still runs. Delayed steps re-read `currentLevel` when
// they fire; the win/lose flags of the level guard every ending.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/resources/record_type.h"
#include "engine/resources/template.h"
#include "game/common/context_instance.h"
#include "game/level_play/level_attempt.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class Transform;
}  // namespace engine

class Level;

/// One bonus level: where it is slotted and which template it loads.
/// Written inline in GameController::listLevelBonusData, or kept as a data
/// asset ("LevelsBonus/Bonus_5" reads resources/LevelsBonus/Bonus_5.json).
struct LevelBonusData {
    /// The bonus level counts as passed and is never offered.
    bool isPass = false;
    /// The numbered level after whose win the bonus level is offered.
    int position = 0;
    /// Full resource path of the bonus level's template.
    std::string resourcesPath = "LevelsBonus/LevelBonus_";

    /// Record fields: isPass, position, resourcesPath.
    static void Reflect(engine::RecordType<LevelBonusData>& t);
};

/// LevelBonusData files load as data assets.
template <>
struct engine::AssetLoader<LevelBonusData> : engine::JsonRecordLoader<LevelBonusData> {};

class GameController : public engine::Component {
public:
    /// The singleton: the first controller to wake.
    /// (Kept in the current engine context: each engine has its own.)
    static inline ContextInstance<GameController> instance;
    /// Resource path prefix of numbered levels.
    static constexpr std::string_view LevelPath = "Levels/Level_";
    /// Levels up to kAutoHintLastLevel show their hint by themselves this long after loading.
    static constexpr float kAutoHintDelay = 0.5f;
    static constexpr int kAutoHintLastLevel = 2;

    // --- Scene fields ---
    /// Parent object under which level objects are created (scene root when unset).
    engine::Ref<engine::GameObject> levelParent;
    /// Bonus levels are offered at all.
    bool showLevelBonus = false;
    /// The bonus levels, in the order they are searched.
    std::vector<LevelBonusData> listLevelBonusData;
    /// Template of the character skin's swing item in use (follows skinInUse).
    std::shared_ptr<const engine::Template> currentSwingObject;

    // --- State ---
    /// The Level of the level object on stage; null once it is destroyed.
    engine::Ref<Level> currentLevel;
    /// Number of the level on stage, or after a win or skip the level to play next.
    int currentLevelID = 1;
    /// The loaded numbered level is the one before the last.
    bool isPlayBeforeLastLevel = false;
    /// The loaded numbered level is the newest unlocked one.
    bool isPlayNewLevel = false;
    /// The bonus level chosen by the last successful CheckLevelBonus.
    LevelBonusData currentLevelBonusData;

    /// Template fields: levelParent, showLevelBonus, listLevelBonusData,
    /// currentSwingObject.
    static void Reflect(engine::ComponentType<GameController>& type);
    std::string_view typeName() const override { return "GameController"; }

    // --- Level lifecycle ---
    /// Loads numbered level `id` ("Levels/Level_<id>") under levelParent.
    /// A missing template plays PlayableLevel(id) instead; one that cannot be
    /// built logs an error naming the path, and the screen stays playable.
    void LoadLevel(int id);
    /// True when the template of numbered level `id` exists.
    static bool LevelExists(int id);
    /// `id` when its template exists, else the nearest lower level that has
    /// one (logged); `id` clamped to the level range when none has.
    static int PlayableLevel(int id);
    /// Destroys the level object on stage, removes the item slots, unloads unused resources.
    void DestroyLevel();
    /// Loads currentLevelID again after a lose (levelStarting says so, and the
    /// gameplay screen stops its tasks).
    void ReloadLevel();
    /// Loads currentLevelID again (for scene controls).
    void ReplayLevel();
    /// Advances currentLevelID, and the stored progress when this was the newest level.
    void NextLevelData();
    /// Loads the bonus level due now, else level currentLevelID.
    void NextLevel();
    /// Skips the level on stage under a fade (endless screen after the last level).
    void SkipLevel();
    /// After a skip or a win: the next level, or after the last one
    /// allLevelsPassed and the level leaves the stage.
    void GoOnAfterPassed();
    /// Shows the level's hint line, plays the hint sound and raises hintRequested.
    void ShowHint();
    /// True when a bonus level is due now; it becomes currentLevelBonusData.
    bool CheckLevelBonus();
    /// Loads the bonus level `data`; progress stays as it is.
    void LoadLevelBonus(const LevelBonusData& data);

    /// The attempt at the level on stage and its outcome.
    LevelAttempt& attempt() { return attempt_; }
    /// Marks the bonus level just played as passed for this run, so Next goes
    /// on to the numbered level instead of offering the same bonus again.
    void MarkBonusPassed();
    /// After a win: the win screen shows its reward (the level was the newest) rather than
    /// only Next of a replay.
    bool WinPaysCoins() const;

    /// Registers the instance (which follows skinInUse), repairs stored
    /// progress, takes currentLevelID.
    void Awake() override;
    /// Start-up: raises sessionStarted. On the very first start the gameplay
    /// music plays and the current level loads; with every level passed the
    /// screens decide; otherwise the main menu music plays.
    void Start() override;
    /// Forgets the instance if it is this one.
    void OnDestroy() override;

private:
    /// Instantiates `path` under levelParent as `name`; null after logging.
    engine::GameObject* InstantiateLevel(const std::string& path, const std::string& name);
    /// Loads numbered level `id`, raising levelStarting with `reload`.
    void LoadNumberedLevel(int id, bool reload);
    /// Raises levelLoaded for the level now on stage (nothing when it has no Level).
    void AnnounceLevel();

    /// The level object on stage.
    engine::Ref<engine::GameObject> levelObject_;
    LevelAttempt attempt_{*this};
};
