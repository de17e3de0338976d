// DinoGameController: the root of the runner mini-game ("Endless/DinoGame").
//
// A run waits for its first tap after the endless screen opens, then the
// speed rises by gameSpeedIncrease per second from initialGameSpeed and the
// score grows by the distance run; touching an obstacle ends it (GameOver).
// Every moving part of the runner reads GameSpeed and isStarted from the one
// live controller, `Instance`. The best score is kept under "dino_hiscore".
// It raises runStarted, runOver and bestScoreChanged (game/events).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/context_instance.h"
#include "game/progress/owned_keys.h"

namespace engine {
class AudioClip;
class Text;
template <typename T>
class ComponentType;
}  // namespace engine

class ObjectPoolManager;
class Player;
class SpawnerObstacle;
class SpawnerBird;
class SpawnerCloud;

class DinoGameController : public engine::Component {
public:
    /// The one live controller; a second one destroys itself when it wakes.
    /// (Kept in the current engine context: each engine has its own.)
    static inline ContextInstance<DinoGameController> Instance;
    /// Preference key of the best score (float).
    static constexpr std::string_view HiscoreKey = DinoGameKeys::HiScoreKey;

    /// Speed at the start of a run, world units per second.
    float initialGameSpeed = 5.0f;
    /// Growth of the speed, world units per second per second.
    float gameSpeedIncrease = 0.1f;
    /// The pool of the spawned objects.
    engine::Ref<ObjectPoolManager> objectPoolManager;
    engine::Ref<Player> player;
    engine::Ref<SpawnerObstacle> spawnerObstacle;
    engine::Ref<SpawnerBird> spawnerBird;
    engine::Ref<SpawnerCloud> spawnerCloud;
    /// The endless screen's texts, taken when the game starts.
    engine::Ref<engine::Text> scoreText, hiScoreText;
    /// Played at a game over.
    std::shared_ptr<engine::AudioClip> gameOverClip;

    /// Distance of the current run.
    float score = 0.0f;
    /// The run is under way; while false nothing moves, spawns or animates.
    bool isStarted = false;

    /// Template fields: initialGameSpeed, gameSpeedIncrease, objectPoolManager,
    /// player, spawnerObstacle, spawnerBird, spawnerCloud, gameOverClip.
    static void Reflect(engine::ComponentType<DinoGameController>& type);
    std::string_view typeName() const override { return "DinoGameController"; }

    /// The current speed (0 after a game over).
    float GameSpeed() const { return gameSpeed_; }
    void SetGameSpeed(float speed) { gameSpeed_ = speed; }

    /// Activates the runner, takes the endless screen's texts, and waits for the first tap.
    void StartGame();
    /// A new run from score 0 at the initial speed; a first open waits for a tap,
    /// a replay moves at once.
    void NewGame(bool firstOpen);
    /// The first tap of a waiting run: it starts moving.
    void StartRun();
    /// Ends the run: everything stops, obstacles in use are destroyed, the
    /// best score is updated and the endless screen shows its lose panel.
    void GameOver();
    /// Stores the score as the best when it is higher, and shows the best.
    void UpdateHiscore();

    /// A score as shown: its floor in decimal, at least four digits ("0057").
    static std::string FormatScore(float score);
    /// The live controller's run is under way.
    static bool Running() { return Instance && Instance->isStarted; }
    /// The live controller's speed, 0 without one.
    static float CurrentSpeed() { return Instance ? Instance->gameSpeed_ : 0.0f; }

    /// Registers the instance, or destroys this second one.
    void Awake() override;
    /// Raises the speed and counts the score while the run is under way.
    void Update() override;
    void OnDestroy() override;

private:
    void ShowScore();
    void SetRunnerActive(bool active);

    float gameSpeed_ = 0.0f;
    /// The value last written into scoreText (-1: none yet).
    long long shownScore_ = -1;
    bool over_ = false;
};
