// Level: the root component of every level template; one attempt's state.
//
// Authoring contract of a level template (see docs in the fields below):
//   - the root carries a Level with rootObject, character, focusWin,
//     endingSprite, listItemCollect and any poses set;
//   - under rootObject the character rig (CharacterController); the skin's
//     swing item is added there at start, so the template has none;
//   - win zones are trigger colliders tagged "BoxWin"; a falling character
//     must come to rest inside one or straight to its left or right;
//   - hazards are colliders tagged "BoxLose", "BoxDetect" or "Trap" (with a
//     Trap), water is a trigger tagged "BoxWater", and a "BoxDetect" around a
//     win zone sits on the layer "BoxContainWin";
//   - drawing obstacles sit on Pen::blockDrawLayer layers;
//   - optional, each on an active object: one Hint, one Tutorial, one LevelSound.
//
// The level runs the character along the drawn path at constant speed and
// stages the endings with fixed delays. Its delayed steps hold a Ref to the
// level and do nothing once it is destroyed.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/sprite.h"
#include "game/common/callback.h"

namespace engine {
template <typename T>
class ComponentType;
class Camera;
class GameObject;
}  // namespace engine

class CharacterController;
class Hint;
class ItemCollect;
class LevelSound;
class Pose;
class SwingItem;
class Tutorial;

class Level : public engine::Component {
public:
    /// Seconds from a win or a lose for missing items to its staging.
    static constexpr float kEndingStageDelay = 0.5f;
    /// Seconds from the staging to the ending's callback.
    static constexpr float kEndingCallbackDelay = 1.0f;
    /// Seconds from a lose to its callback.
    static constexpr float kLoseCallbackDelay = 1.0f;
    /// Seconds the character takes to fade out at the end.
    static constexpr float kCharacterFade = 0.25f;
    /// Seconds from the level's start to the tutorial's first cycle.
    static constexpr float kTutorialDelay = 0.25f;

    /// The object that travels along the path; a negative x scale mirrors the level.
    engine::Ref<engine::GameObject> rootObject;
    /// The character rig.
    engine::Ref<CharacterController> character;
    /// The attempt is won / lost (set only by GameController; they exclude each other).
    bool isWin = false;
    bool isLose = false;
    /// A path has been handed over; no more drawing in this attempt.
    bool doneDraw = false;
    /// The point the win screen brings to its centre.
    engine::Ref<engine::GameObject> focusWin;
    /// The picture the win screen shows for this level.
    std::shared_ptr<engine::Sprite> endingSprite;
    /// Items to collect before winning, in the order of their slots.
    std::vector<engine::Ref<ItemCollect>> listItemCollect;
    /// Found at start among the level's active objects (or none).
    engine::Ref<Tutorial> tutorial;
    engine::Ref<Hint> hint;
    /// The swing item created for this level from the skin in use.
    engine::Ref<SwingItem> currentSwingItem;
    /// Loaded as a bonus level (set right after creation, before start).
    bool isLevelBonus = false;
    /// Coins the win screen pays: 0 for a bonus level, else defaultCoinEarnedPerLevel.
    int coinEarned = 0;
    /// This level's ink budget in world units; 0 keeps the scene's
    /// (Pen::lengthLineLimit). Read through Pen::InkBudget.
    float lengthLineLimit = 0.0f;
    /// While the level is on stage the main camera looks `cameraOffset` away
    /// from where the scene put it and shows `cameraZoom` times as much
    /// (2: twice as wide and high); both are undone when the level goes.
    engine::Vec2 cameraOffset;
    float cameraZoom = 1.0f;
    static constexpr float kMinCameraZoom = 0.25f, kMaxCameraZoom = 4.0f;

    /// Template fields: rootObject, character, focusWin, endingSprite,
    /// listItemCollect, poseBefore, poseWin, poseLose,
    /// poseLoseCollectNotEnough, defaultCoinEarnedPerLevel (default 50),
    /// lengthLineLimit, cameraOffset, cameraZoom.
    static void Reflect(engine::ComponentType<Level>& type);
    std::string_view typeName() const override { return "Level"; }

    /// The path the character runs along (empty until RunCharacter).
    const std::vector<engine::Vec3>& PathArray() const { return path_; }

    /// Withdraws the hint offer (hintOffered); shows the hint and draws its line.
    void UseHint();
    /// Hides the hint's object.
    void HideHint();
    /// Runs the character along `path` (world points, its root first), `length`
    /// world units long, at `speed` units per second, once the suggestion has gone.
    void RunCharacter(std::vector<engine::Vec3> path, float length, float speed);
    /// At path point `value`: turns the swing item toward the next point.
    void CheckDirection(int value);
    /// Stages a win: the pose 0.5 s later (at once when `isSkipToWin`), `callback` 1 s after it.
    void Win(Callback callback, bool isSkipToWin);
    /// Stages a lose at once; `callback` 1 s later.
    void Lose(Callback callback);
    /// Stages a lose for missing items 0.5 s later; `callback` 1 s after it.
    void LoseCollectNotEnough(Callback callback);
    /// Instantiates GameController::currentSwingObject under rootObject.
    void LoadSwingItem();
    /// Replaces the swing item when the skin in use has changed.
    void ReloadSwingItem();
    /// Stops the path movement of rootObject.
    void StopCharacter();
    /// Authoring aid: logs skeletons without data.
    void CheckDataAnim();
    /// Authoring aid: removes a first child named "khan" of rootObject.
    void DeleteTowel();

    /// The level's own sounds (found at start), or null.
    LevelSound* levelSoundComponent() const;

    /// Shows the poses' objects; the end poses get scale 0; frames the camera.
    void Awake() override;
    /// Coins, swing item, hint/tutorial/sound lookup, tutorial start, mirroring.
    void Start() override;
    /// Clears the drawn line, stops the movement and the effects channel.
    void OnDestroy() override;

private:
    /// Hides the hint and the tutorial (first step of every ending).
    void HideGuides();
    /// Clears the line, hides the swing item and fades the character (win and missing items).
    void FadeOutCharacter();

    engine::Ref<Pose> poseBefore, poseWin, poseLose, poseLoseCollectNotEnough;
    engine::Ref<LevelSound> levelSound;
    /// The main camera as the scene had it, while this level moves it.
    engine::Ref<engine::Camera> framedCamera_;
    engine::Vec3 cameraPositionBefore_;
    float cameraSizeBefore_ = 0.0f;
    bool isReverseDirection = false;
    int defaultCoinEarnedPerLevel = 50;
    /// The released path, kept for the run and its turns.
    std::vector<engine::Vec3> path_;
};
