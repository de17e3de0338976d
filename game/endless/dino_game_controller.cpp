/*
 * Runs the endless game's round: StartGame opens it waiting, StartRun sets it going, Update raises
 * speed and score, and GameOver freezes it until NewGame resets everything. isStarted and over_
 * guard these steps against being repeated or taken out of order. Score texts come from the
 * Endless screen, and run events tell the rest of the game what happened.
 */
#include "game/endless/dino_game_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/resources/type_registry.h"
#include "engine/ui/text.h"
#include "game/endless/despawn.h"
#include "game/endless/endless.h"
#include "game/endless/object_pool_manager.h"
#include "game/endless/player.h"
#include "game/endless/spawners.h"
#include "game/events/game_events.h"
#include "game/progress/owned_keys.h"
#include "game/ui/screen_links.h"

void DinoGameController::Reflect(engine::ComponentType<DinoGameController>& type) {
    type.Field("initialGameSpeed", &DinoGameController::initialGameSpeed)
        .Field("gameSpeedIncrease", &DinoGameController::gameSpeedIncrease)
        .Field("objectPoolManager", &DinoGameController::objectPoolManager)
        .Field("player", &DinoGameController::player)
        .Field("spawnerObstacle", &DinoGameController::spawnerObstacle)
        .Field("spawnerBird", &DinoGameController::spawnerBird)
        .Field("spawnerCloud", &DinoGameController::spawnerCloud)
        .Field("gameOverClip", &DinoGameController::gameOverClip);
}

void DinoGameController::Awake() {
    if (Instance && Instance.get() != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = engine::Ref<DinoGameController>(this);
}

void DinoGameController::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here and must not clear the registered
    // controller.
    if (Instance.get() == this) Instance.Reset();
}

std::string DinoGameController::FormatScore(float score) {
    // Rounds down and pads to four digits: 12.7 gives "0012", while 12345.6 keeps all five.
    const double whole = std::floor(static_cast<double>(score));
    return fmt::format("{:04d}", static_cast<long long>(whole));
}

void DinoGameController::StartGame() {
    gameObject()->SetActive(true);
    // Without the screen the run still works, because the score texts are tested before each use.
    if (UIController* ui = scene_links::Ui())
        if (Endless* screen = engine::RefCast<Endless>(ui->endless).get()) {
            scoreText = screen->scoreText;
            hiScoreText = screen->hiScoreText;
        }
    NewGame(true);
}

void DinoGameController::NewGame(bool firstOpen) {
    // A first opening waits for StartRun; a restart with false is under way at once and so emits
    // the event below itself.
    isStarted = !firstOpen;
    over_ = false;
    score = 0.0f;
    gameSpeed_ = initialGameSpeed;
    // Undoes the disabling done by GameOver.
    SetEnabled(true);
    SetRunnerActive(true);
    // No score of 0 or more matches -1, so ShowScore is forced to write the text again.
    shownScore_ = -1;
    ShowScore();
    UpdateHiscore();
    if (isStarted) game_events::runStarted.Emit(game_events::RunStarted{true});
}

void DinoGameController::StartRun() {
    // over_ is tested too, so a finished run can resume only through NewGame.
    if (isStarted || over_) return;
    isStarted = true;
    game_events::runStarted.Emit(game_events::RunStarted{false});
}

void DinoGameController::SetRunnerActive(bool active) {
    if (player) player->gameObject()->SetActive(active);
    if (spawnerObstacle) spawnerObstacle->gameObject()->SetActive(active);
    if (spawnerBird) spawnerBird->gameObject()->SetActive(active);
    if (spawnerCloud) spawnerCloud->gameObject()->SetActive(active);
}

void DinoGameController::Update() {
    if (!isStarted) return;
    const float dt = time().deltaTime;
    // Speed grows first and the score uses the new value: from speed 5, an increase of 0.1 and a
    // frame of 0.5 s give speed 5.05 and 2.525 points.
    gameSpeed_ += gameSpeedIncrease * dt;
    score += gameSpeed_ * dt;
    ShowScore();
}

void DinoGameController::ShowScore() {
    const long long whole = static_cast<long long>(std::floor(static_cast<double>(score)));
    if (whole == shownScore_) return;  // the text changes only with the shown number
    shownScore_ = whole;
    if (scoreText) scoreText->SetText(FormatScore(score));
}

void DinoGameController::UpdateHiscore() {
    float best = DinoGameKeys::HiScore();
    // Equalling the best is not a new record: nothing is stored or emitted.
    if (best < score) {
        const float previous = best;
        DinoGameKeys::SetHiScore(score);
        best = score;
        game_events::bestScoreChanged.Emit(game_events::BestScoreChanged{best, previous});
    }
    if (hiScoreText) hiScoreText->SetText(FormatScore(best));
}

void DinoGameController::GameOver() {
    if (over_) return;
    // Set first, so a second hit in the same run does not repeat the sound, the events or the lose
    // screen.
    over_ = true;
    gameSpeed_ = 0.0f;
    // isStarted stays true after the run, so it is disabling the component that keeps Update from
    // adding to the score.
    SetEnabled(false);
    // Obstacles in use are destroyed, not returned: the next run starts clear.
    for (Obstacle* obstacle : gameObject()->GetComponentsInChildren<Obstacle>())
        scene().Destroy(obstacle->gameObject());
    SetRunnerActive(false);
    // Must precede the runOver event, which reads the stored best and so already includes this
    // run's score.
    UpdateHiscore();
    if (SoundController* sound = scene_links::Sound()) sound->PlayAudioClip(gameOverClip);
    game_events::runOver.Emit(game_events::RunOver{score, DinoGameKeys::HiScore()});
    if (UIController* ui = scene_links::Ui())
        if (Endless* screen = engine::RefCast<Endless>(ui->endless).get()) screen->OnLose();
}
