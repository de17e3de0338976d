// LevelAttempt: the attempt at the level on stage and its outcome. The
// GameController holds one (GameController::attempt()); it turns what
// happens to the character (it reached a win zone, touched a hazard, came
// down without every listed item) into a win or a lose with fixed delays,
// marks the level decided and raises outcomeDecided, and hands the next
// step back to the GameController: progress after a win, and after its
// delay levelPassed; the reload under a fade after a lose.
//
// Delayed steps re-read the level on stage when they fire and do nothing
// when another one is there by then; the win/lose flags of the level guard
// every ending.
#pragma once

#include <optional>
#include <string>

#include "engine/core/object.h"
#include "game/events/lose_type.h"

class GameController;
class Level;

class LevelAttempt {
public:
    /// Seconds a character that fell into a win zone must rest there.
    static constexpr float kDroppedWinCheckDelay = 1.0f;
    /// Seconds from the level's win callback to levelPassed (the win screen).
    static constexpr float kWinScreenDelay = 1.0f;
    /// Seconds from the level's lose callback to the fade of the reload.
    static constexpr float kLoseFadeDelay = 0.5f;
    /// Seconds from the level's lose-collect callback to the fade of the reload.
    static constexpr float kLoseCollectFadeDelay = 1.0f;

    explicit LevelAttempt(GameController& game) : game_(game) {}

    /// The character entered a win zone: decides at once while it travels,
    /// 1 s later (by StayAtBoxWin) when it fell in.
    void CheckWin();
    /// True when the character's resting point lies in or straight beside a "BoxWin" collider.
    bool StayAtBoxWin();
    /// Wins, or loses when a listed item is not collected.
    void CheckItemCollect();
    /// Wins the attempt (ignored once decided); progress is stored at once,
    /// with the coins the win screen will pay (PendingWinReward).
    void DOWin(bool isSkip);
    /// Loses the attempt (ignored once decided); the level reloads under a fade.
    /// A trap passes the lose type and the head animation it chose.
    void DOLose(std::optional<LoseType> loseType = std::nullopt, std::string animation = {});

private:
    /// Marks `level` decided and raises outcomeDecided.
    void Decide(Level& level, bool win, std::optional<LoseType> loseType, std::string animation);
    /// After a lose of `decided`: under the fade, reload it (a bonus level is
    /// tried again); nothing when another level is on stage by then.
    void ReloadAfterLose(const engine::Ref<Level>& decided);
    /// After the win of `decided` has played out: levelPassed, unless another
    /// level is on stage by then.
    void AnnouncePassed(const engine::Ref<Level>& decided);

    GameController& game_;
};
