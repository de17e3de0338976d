/*
 * Runs one level on stage from its creation to its ending. Awake prepares the poses and the
 * camera, and Start creates the swing item and finds the optional helpers among the children.
 * RunCharacter then moves the root object along the drawn path, and one of three endings swaps the
 * poses and reports back through a callback. Much of this happens in delayed steps, which hold a
 * reference to the level and do nothing once it is destroyed. OnDestroy gives the shared camera,
 * pen and sound back to the scene.
 */
#include "game/level_play/level.h"

#include "engine/anim/skeleton_component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"
#include "game/audio/level_sound.h"
#include "game/common/task_util.h"
#include "game/events/game_events.h"
#include "game/level_play/character_controller.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/hint.h"
#include "game/level_play/item_collect.h"
#include "game/level_play/pen.h"
#include "game/level_play/play_links.h"
#include "game/level_play/pose.h"
#include "game/level_play/swing_item.h"
#include "game/level_play/tutorial.h"

using scene_links::Controller;
using scene_links::Sound;

namespace {

// Tells listeners that the hint is no longer on offer, either because it is being used or because
// a tutorial takes its place.
void WithdrawHint() { game_events::hintOffered.Emit({false}); }

/// The authoring component that recomputes line positions from control points.
constexpr std::string_view kCurvedLineRenderer = "CurvedLineRenderer";

}  // namespace

// The sound, tutorial, hint and swing item are not template fields, because Start looks them up or
// creates them.
void Level::Reflect(engine::ComponentType<Level>& type) {
    type.Field("rootObject", &Level::rootObject)
        .Field("character", &Level::character)
        .Field("focusWin", &Level::focusWin)
        .Field("endingSprite", &Level::endingSprite)
        .Field("listItemCollect", &Level::listItemCollect)
        .Field("poseBefore", &Level::poseBefore)
        .Field("poseWin", &Level::poseWin)
        .Field("poseLose", &Level::poseLose)
        .Field("poseLoseCollectNotEnough", &Level::poseLoseCollectNotEnough)
        .Field("defaultCoinEarnedPerLevel", &Level::defaultCoinEarnedPerLevel)
        .Field("lengthLineLimit", &Level::lengthLineLimit)
        .GeometryField("cameraOffset", &Level::cameraOffset)
        .Field("cameraZoom", &Level::cameraZoom);
}

LevelSound* Level::levelSoundComponent() const { return levelSound.get(); }

// --- Creation ---

void Level::Awake() {
    // Poses may be authored inactive. All are switched on here, and the ending poses are then
    // hidden by zero scale instead.
    for (const engine::Ref<Pose>* pose :
         {&poseBefore, &poseWin, &poseLose, &poseLoseCollectNotEnough})
        if (*pose) (*pose)->gameObject()->SetActive(true);
    for (const engine::Ref<Pose>* pose : {&poseWin, &poseLose, &poseLoseCollectNotEnough})
        if (*pose) (*pose)->transform().SetLocalScale({0, 0, 0});
    // Written as a negated range check so that NaN fails too, as every comparison with it is
    // false. Only the zoom is reset; a camera offset still applies.
    if (!(cameraZoom >= kMinCameraZoom && cameraZoom <= kMaxCameraZoom)) {
        engine::log::Error("level", "cameraZoom {} is outside {}..{}; the camera keeps its size",
                           cameraZoom, kMinCameraZoom, kMaxCameraZoom);
        cameraZoom = 1.0f;
    }
    // With the default zoom and offset the camera is not touched, and framedCamera_ stays empty,
    // so OnDestroy has nothing to restore.
    const bool framed = cameraZoom != 1.0f || cameraOffset.x != 0.0f || cameraOffset.y != 0.0f;
    if (engine::Camera* camera = framed ? engine::Camera::main() : nullptr) {
        framedCamera_ = engine::Ref<engine::Camera>(camera);
        // The old values must be read before the camera changes. The zoom multiplies the
        // orthographic size, so a value above 1 shows more of the level: size 5 at zoom 1.2
        // becomes 6.
        cameraPositionBefore_ = camera->transform().position();
        cameraSizeBefore_ = camera->orthographicSize();
        camera->transform().SetPosition(cameraPositionBefore_ + engine::Vec3(cameraOffset));
        camera->SetOrthographicSize(cameraSizeBefore_ * cameraZoom);
    }
}

void Level::Start() {
    doneDraw = false;
    coinEarned = isLevelBonus ? 0 : defaultCoinEarnedPerLevel;
    // Left enabled, this component could overwrite the line positions that other code sets. It is
    // recognised by type name, so its class need not be known here.
    for (engine::Component* c : gameObject()->GetComponentsInChildren<engine::Component>())
        if (c->enabled() && c->typeName() == kCurvedLineRenderer) c->SetEnabled(false);
    LoadSwingItem();
    // Each lookup may find nothing, so users of these three references test them first.
    levelSound = engine::Ref<LevelSound>(gameObject()->GetComponentInChildren<LevelSound>());
    tutorial = engine::Ref<Tutorial>(gameObject()->GetComponentInChildren<Tutorial>());
    hint = engine::Ref<Hint>(gameObject()->GetComponentInChildren<Hint>());
    if (tutorial) {
        WithdrawHint();  // the tutorial shows the way instead
        // The delay holds the tutorial itself, which may be destroyed or switched off before the
        // time is up.
        engine::Ref<Tutorial> hand = tutorial;
        TaskUtil::Delay(kTutorialDelay, [hand] {
            if (hand && hand->isActiveAndEnabled()) hand->ShowTutorial();
        });
    }
    // A negative x scale means the character is authored mirrored. It is read once, and
    // CheckDirection passes it on with each turn.
    isReverseDirection = rootObject && rootObject->transform().localScale().x < 0.0f;
}

void Level::LoadSwingItem() {
    GameController* gc = Controller();
    if (!gc || !gc->currentSwingObject) {
        engine::log::Error(
            "level", "{}: no swing item to load (GameController.currentSwingObject is not set)",
            gameObject()->name());
        return;
    }
    // The swing item hangs under the root object so that it travels along the path with it;
    // without a root there is nowhere to put it.
    if (!rootObject) return;
    std::string error;
    engine::GameObject* swing = engine::Resources::Instantiate(*gc->currentSwingObject, scene(),
                                                               &rootObject->transform(), error);
    if (!swing) {
        engine::log::Error("level", "{}: cannot create the swing item: {}", gameObject()->name(),
                           error);
        return;
    }
    // ReloadSwingItem compares this name with the template's root name to tell whether the item is
    // already the right one.
    swing->SetName(gc->currentSwingObject->root().name);
    currentSwingItem = engine::Ref<SwingItem>(swing->GetComponent<SwingItem>());
}

// Swaps the swing item after the controller's template has changed. Items are told apart by root
// name alone, so two templates with the same root name count as the same item.
void Level::ReloadSwingItem() {
    GameController* gc = Controller();
    if (!gc || !gc->currentSwingObject) return;
    if (currentSwingItem &&
        currentSwingItem->gameObject()->name() == gc->currentSwingObject->root().name)
        return;
    // The old item goes at once, so the two never hang under the root together. Clearing the
    // reference leaves it empty if the new item cannot be created.
    if (currentSwingItem) scene().DestroyImmediate(currentSwingItem->gameObject());
    currentSwingItem.Reset();
    LoadSwingItem();
}

// --- Hint ---

void Level::UseHint() {
    // The offer is withdrawn even when the level has no hint line to draw.
    WithdrawHint();
    if (!hint) return;
    // HideHint may have switched the object off, so it has to be active again before the drawing
    // starts.
    hint->gameObject()->SetActive(true);
    hint->ShowHint();
    game_events::hintShown.Emit(game_events::HintShown{*this});
}

void Level::HideHint() {
    if (hint) hint->gameObject()->SetActive(false);
}

void Level::HideGuides() {
    HideHint();
    if (tutorial) tutorial->HideTutorial();
}

// --- Running ---

void Level::RunCharacter(std::vector<engine::Vec3> path, float length, float speed) {
    doneDraw = true;
    // Kept in the level because CheckDirection reads the path at each waypoint, long after this
    // call has returned.
    path_ = std::move(path);
    if (SoundController* sound = Sound()) sound->PlayAudioClip(sound->flySound);
    engine::Ref<Level> self(this);
    // A length of 12 at speed 4 takes 3 s; a speed of zero or below gives duration 0 instead of a
    // division by zero.
    const float duration = speed > 0.0f ? length / speed : 0.0f;
    auto run = [self, duration] {
        Level* level = self.get();
        if (!level || !level->rootObject) return;
        level->HideGuides();
        // Balance is off while the tween moves the root, and comes back on arrival just before the
        // drop.
        if (level->character) level->character->DisableBalance();
        engine::TweenPath(*level->rootObject, level->path_, duration)
            .SetEase(engine::Ease::Linear)
            .OnWaypoint([self](int index) {
                if (self) self->CheckDirection(index);
            })
            .OnComplete([self] {
                if (!self || !self->character) return;
                self->character->EnableBalance();
                self->character->Drop();
            });
    };
    if (character) {
        // The movement is handed over as a callback, so the character decides when it starts;
        // without a character it starts at once.
        character->HideSuggestion(run);
    } else {
        run();
    }
}

void Level::CheckDirection(int value) {
    const std::vector<engine::Vec3>& path = path_;
    // The last waypoint has no following point to compare with. The size is cast before 1 is
    // subtracted, so an empty path gives -1 rather than a huge unsigned number.
    if (value < 0 || value >= static_cast<int>(path.size()) - 1 || !currentSwingItem) return;
    const size_t i = static_cast<size_t>(value);
    // With x values 0, 2, 1 the item heads right at waypoint 0 (2 > 0) and not at waypoint 1 (1 <
    // 2). A vertical stretch counts as not right.
    currentSwingItem->ChangeDirection(path[i + 1].x > path[i].x, isReverseDirection);
}

void Level::StopCharacter() {
    // Ends the movement by killing the tweens of the root object; tweens on other objects are not
    // named here.
    if (rootObject) engine::KillTweensOf(*rootObject);
}

// --- Endings ---

void Level::FadeOutCharacter() {
    if (Pen* pen = Pen::OfScene()) pen->ClearLine();
    if (currentSwingItem) currentSwingItem->Hide();
    if (character) character->FadeCharater(0.0f, kCharacterFade);
}

// Stages the win after a delay, or immediately for a skip, and calls back after a second delay.
// The guides go at once in both cases.
void Level::Win(Callback callback, bool isSkipToWin) {
    HideGuides();
    engine::Ref<Level> self(this);
    auto stage = [self, callback = std::move(callback)] {
        Level* level = self.get();
        if (!level) return;
        level->FadeOutCharacter();
        // Raised whether or not the level has a win pose, so listeners do not depend on the art.
        game_events::winStaged.Emit({*level});
        if (level->poseWin) {
            if (level->levelSound) level->levelSound->PlayWinSound();
            if (level->poseBefore) level->poseBefore->FadeOut();
            level->poseWin->FadeIn();
        }
        // If the level is destroyed during this wait, the callback is dropped, so an old level
        // cannot report an ending.
        TaskUtil::Delay(kEndingCallbackDelay, [self, callback] {
            if (self && callback) callback();
        });
    };
    if (isSkipToWin) {
        stage();
    } else {
        TaskUtil::Delay(kEndingStageDelay, stage);
    }
}

// Unlike the other endings, this one swaps the poses without a staging delay and does not fade the
// character out; only the callback waits.
void Level::Lose(Callback callback) {
    HideGuides();
    if (poseLose) {
        if (levelSound) levelSound->PlayLoseSound();
        if (poseBefore) poseBefore->FadeOut();
        poseLose->FadeIn();
    }
    if (SoundController* sound = Sound()) sound->PlayRandomAudioClip(sound->loseSound);
    engine::Ref<Level> self(this);
    TaskUtil::Delay(kLoseCallbackDelay, [self, callback = std::move(callback)] {
        if (self && callback) callback();
    });
}

// Follows the timing of an unskipped win, with its own pose and sound, but emits no signal.
void Level::LoseCollectNotEnough(Callback callback) {
    HideGuides();
    engine::Ref<Level> self(this);
    TaskUtil::Delay(kEndingStageDelay, [self, callback = std::move(callback)] {
        Level* level = self.get();
        if (!level) return;
        level->FadeOutCharacter();
        if (level->poseLoseCollectNotEnough) {
            if (level->levelSound) level->levelSound->PlayLoseCollectSound();
            if (level->poseBefore) level->poseBefore->FadeOut();
            level->poseLoseCollectNotEnough->FadeIn();
        }
        TaskUtil::Delay(kEndingCallbackDelay, [self, callback] {
            if (self && callback) callback();
        });
    });
}

void Level::OnDestroy() {
    // The camera outlives the level. The next level takes the camera's current values as its base,
    // so without this reset offsets and zooms would add up from level to level.
    if (engine::Camera* camera = framedCamera_.get()) {
        camera->transform().SetPosition(cameraPositionBefore_);
        camera->SetOrthographicSize(cameraSizeBefore_);
    }
    if (Pen* pen = Pen::OfScene()) pen->ClearLine();
    StopCharacter();
    if (SoundController* sound = Sound()) sound->StopAudioClip();
}

// --- Authoring aids ---

void Level::CheckDataAnim() {
    engine::log::Error("level", "GetLevel");
    for (engine::SkeletonAnimation* anim :
         gameObject()->GetComponentsInChildren<engine::SkeletonAnimation>(true))
        if (!anim->HasSkeletonData())
            engine::log::Error("level", "Missing Anim {} {}", anim->gameObject()->name(),
                               gameObject()->name());
    // The head animation is checked through the character's own reference as well, since it need
    // not be among the level's children.
    if (character && character->headAnim && !character->headAnim->HasSkeletonData())
        engine::log::Error("level", "Missing Head Anim {}", gameObject()->name());
}

void Level::DeleteTowel() {
    // Only the first child is looked at, and it is removed only when its name matches exactly;
    // GetChild(0) needs the count check before it.
    if (!rootObject || rootObject->transform().childCount() == 0) return;
    engine::GameObject* first = rootObject->transform().GetChild(0)->gameObject();
    if (first->name() != "khan") return;
    engine::log::Error("level", "DeleteTowel");
    scene().DestroyImmediate(first);
}
