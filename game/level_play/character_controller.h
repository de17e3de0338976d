// CharacterController: the character rig of a level.
//
// Authoring (under the level's rootObject):
//   - the character's body: a dynamic Rigidbody2D with a collider tagged
//     "Player" and a CharacterCollision, hung by joints from the two anchor
//     bodies `fixedLeft` and `fixedRight` (kinematic or static);
//   - `headAnim`, the head's SkeletonAnimation on a child object whose parent
//     marks the resting point used by the win check;
//   - `suggestion` (authored at scale 0) when `showSuggestion` is on;
//   - optional components named "Balance" on the rig's objects.
// The rig shows its suggestion until the run starts, releases the character
// when the path ends or a hazard catches it (the two anchor bodies are
// removed), plays a random lose animation of the hazard's family and fades
// the character at the end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/resources/template.h"
#include "game/common/callback.h"
#include "game/events/lose_type.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class Transform;
class Rigidbody2D;
class SkeletonAnimation;
}  // namespace engine

class CharacterController : public engine::Component {
public:
    /// Seconds the suggestion waits, then grows to scale 1, when the rig starts.
    static constexpr float kSuggestionDelay = 0.35f;
    static constexpr float kSuggestionGrow = 0.65f;
    /// Seconds the suggestion takes to shrink when the run starts.
    static constexpr float kSuggestionHide = 0.2f;
    /// Around a "BoxContainWin" box: seconds to the lose animation, then to the lose.
    static constexpr float kContainWinAnimDelay = 1.75f;
    static constexpr float kContainWinLoseDelay = 0.25f;

    /// The character's head; its object's parent is the resting point for the win check.
    engine::Ref<engine::SkeletonAnimation> headAnim;
    /// The two anchor bodies the character hangs from; removed to release it.
    engine::Ref<engine::Rigidbody2D> fixedLeft, fixedRight;
    /// A detect box, trap or lose box caught the character; stays set.
    bool isDetected = false;
    /// The character has been released and falls freely.
    bool isDrop = false;

    /// Template fields: headAnim, randomHeadAnimLose, randomHeadAnimBoom,
    /// randomHeadAnimElectrocution, fixedLeft, fixedRight, showSuggestion,
    /// suggestion, fxSmoke (template path), balances (filled at start).
    static void Reflect(engine::ComponentType<CharacterController>& type);
    std::string_view typeName() const override { return "CharacterController"; }

    /// Shrinks the suggestion (0.2 s), hides it, then runs `callback`; at once without a
    /// suggestion.
    void HideSuggestion(Callback callback);
    /// Fades every sprite of the rig to `endValue` and the head out over `duration`.
    void FadeCharater(float endValue, float duration);
    /// Removes both anchor bodies, clears the drawn line and hides the level's swing item.
    void UnLinked();
    /// Releases the character: isDrop, UnLinked, balances off, path movement stopped.
    void Drop();
    /// A hazard caught the character: drops it and loses (after 2 s around a win zone).
    void Collision(bool boxContainWin, LoseType loseType);
    /// Plays a random head animation of `loseType`'s list, looping, on track 0;
    /// returns its name ("" when none could be played).
    std::string SetAnimLose(LoseType loseType);
    /// Enables every balance component of the rig.
    void EnableBalance();
    /// Disables every balance component of the rig.
    void DisableBalance();
    /// Creates the smoke effect under `parent` at `position` and plays it.
    void ShowFxSmoke(engine::Transform& parent, engine::Vec2 position);

    /// The balance components found (authored, or refreshed by Drop).
    const std::vector<engine::Ref<engine::Component>>& balanceComponents() const {
        return balances;
    }

    /// Collects the balances; grows the suggestion after 0.35 s.
    void Start() override;

private:
    /// Every enabled-or-not component named "Balance" on the rig's active objects.
    std::vector<engine::Ref<engine::Component>> FindBalances() const;
    const std::vector<std::string>& AnimList(LoseType loseType) const;

    std::vector<std::string> randomHeadAnimLose, randomHeadAnimBoom, randomHeadAnimElectrocution;
    bool showSuggestion = true;
    engine::Ref<engine::GameObject> suggestion;
    std::shared_ptr<const engine::Template> fxSmoke;
    std::vector<engine::Ref<engine::Component>> balances;
};
