/*
 * Turns what happens to the character into one outcome per level and stages what follows. CheckWin
 * leads, at once or after a resting test, to CheckItemCollect, which ends in DOWin or a lose for
 * missing items; DOLose covers the other loses. An ending refuses a level already decided and
 * marks it through Decide before its staging starts. Delayed steps hold a Ref to that level and
 * fetch the controller afresh, so they do nothing after a level change.
 */
#include "game/level_play/level_attempt.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/anim/skeleton_component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preference_store.h"
#include "game/common/screen_cover.h"
#include "game/common/task_util.h"
#include "game/events/game_events.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/item_collect.h"
#include "game/level_play/level.h"
#include "game/progress/pending_win_reward.h"

void LevelAttempt::CheckWin() {
    Level* level = game_.currentLevel.get();
    if (!level || level->isWin || level->isLose) return;
    if (!level->character || !level->character->isDrop) {
        CheckItemCollect();
        return;
    }
    // The character fell into the zone: it must come to rest in or beside it.
    engine::Ref<Level> decided(level);
    // The level stays undecided during this wait, so a hazard can still lose it first; the flag
    // checks further on then turn this step into a no-op.
    TaskUtil::Delay(kDroppedWinCheckDelay, [decided] {
        GameController* gc = GameController::instance.get();
        if (!gc || !decided || !gc->currentLevel.SameAs(decided)) return;
        if (gc->attempt().StayAtBoxWin()) {
            gc->attempt().CheckItemCollect();
        } else {
            gc->attempt().DOLose();
        }
    });
}

// Casts rays left and right from the head's parent, or from the head when it has none, and
// searches all hits, so a collider in between does not hide the zone. From (2, 1), a zone spanning
// x 5 to 7 and y 0 to 2 is found by the right ray; one spanning y 3 to 4 is missed.
bool LevelAttempt::StayAtBoxWin() {
    Level* level = game_.currentLevel.get();
    if (!level || !level->character || !level->character->headAnim) return false;
    engine::Transform& head = level->character->headAnim->transform();
    engine::Transform* rest = head.parent() ? head.parent() : &head;
    const engine::Vec2 origin = rest->position().xy();
    engine::Physics2D* physics = engine::SystemOf<engine::Physics2D>(game_.engine(), "Physics2D");
    if (!physics) return false;
    engine::QueryFilter2D filter;
    // Win zones are triggers and the point may already lie inside one, so both flags are needed to
    // find them.
    filter.hitTriggers = true;
    filter.startInColliders = true;
    for (engine::Vec2 direction : {engine::Vec2{1, 0}, engine::Vec2{-1, 0}}) {
        for (const engine::RaycastHit2D& hit :
             physics->RaycastAll(origin, direction, std::numeric_limits<float>::infinity(), filter))
            if (hit.collider && hit.collider->gameObject()->CompareTag("BoxWin")) return true;
    }
    return false;
}

void LevelAttempt::CheckItemCollect() {
    Level* level = game_.currentLevel.get();
    if (!level) return;
    // An empty list and entries whose item no longer exists count as complete; one live
    // uncollected item is enough to lose.
    const bool missing = std::any_of(
        level->listItemCollect.begin(), level->listItemCollect.end(),
        [](const engine::Ref<ItemCollect>& item) { return item && !item->isCollected; });
    if (!missing) {
        DOWin(false);
        return;
    }
    if (level->isWin || level->isLose) return;
    Decide(*level, false, std::nullopt, {});
    engine::Ref<Level> decided(level);
    level->LoseCollectNotEnough([decided] {
        TaskUtil::Delay(kLoseCollectFadeDelay, [decided] {
            if (GameController* gc = GameController::instance.get())
                gc->attempt().ReloadAfterLose(decided);
        });
    });
}

void LevelAttempt::DOWin(bool isSkip) {
    Level* level = game_.currentLevel.get();
    if (!level || level->isWin || level->isLose) return;
    Decide(*level, true, std::nullopt, {});
    engine::Ref<Level> decided(level);
    level->Win(
        [decided] {
            // levelPassed comes 0.5 + 1 + 1 = 2.5 s after the win, or 2 s when skipped, because
            // the pose is then staged at once.
            TaskUtil::Delay(kWinScreenDelay, [decided] {
                if (GameController* gc = GameController::instance.get())
                    gc->attempt().AnnouncePassed(decided);
            });
        },
        isSkip);
    // The advance and the coins the win screen will pay are stored together:
    // a quit before the screen pays them pays them at the next start.
    engine::prefs::Current().WriteTogether([this, level] {
        if (!level->isLevelBonus) {
            game_.NextLevelData();
        } else {
            game_.MarkBonusPassed();
        }
        PendingWinReward::Set(game_.WinPaysCoins() ? level->coinEarned : 0);
    });
}

void LevelAttempt::AnnouncePassed(const engine::Ref<Level>& decided) {
    if (!decided || !game_.currentLevel.SameAs(decided)) return;
    game_events::levelPassed.Emit({*decided});
}

// Does not test for an earlier outcome, so callers must. The flag is set before the event, which
// turns away a listener that triggers another ending. DOWin calls this before NextLevelData, so
// the event carries the ID held during the attempt.
void LevelAttempt::Decide(Level& level, bool win, std::optional<LoseType> loseType,
                          std::string animation) {
    (win ? level.isWin : level.isLose) = true;
    game_events::outcomeDecided.Emit(
        game_events::OutcomeDecided{win ? game_events::Outcome::Win : game_events::Outcome::Lose,
                                    game_.currentLevelID, loseType, std::move(animation)});
}

void LevelAttempt::DOLose(std::optional<LoseType> loseType, std::string animation) {
    Level* level = game_.currentLevel.get();
    if (!level || level->isWin || level->isLose) return;
    Decide(*level, false, loseType, std::move(animation));
    engine::Ref<Level> decided(level);
    level->Lose([decided] {
        TaskUtil::Delay(kLoseFadeDelay, [decided] {
            if (GameController* gc = GameController::instance.get())
                gc->attempt().ReloadAfterLose(decided);
        });
    });
}

void LevelAttempt::ReloadAfterLose(const engine::Ref<Level>& decided) {
    // A level left meanwhile (or already replaced) is not reloaded.
    if (!decided || !game_.currentLevel.SameAs(decided)) return;
    engine::Ref<GameController> self(&game_);
    // The test is repeated under the cover because the controller or the level may be gone by the
    // time this step runs.
    ScreenCover::Run([self, decided] {
        if (!self || !decided || !self->currentLevel.SameAs(decided)) return;
        if (decided->isLevelBonus) {
            // A lost bonus level is tried again.
            self->LoadLevelBonus(self->currentLevelBonusData);
        } else {
            self->ReloadLevel();
        }
    });
}
