// SwingItem: the root component of a character skin's swing item, the
// carrier the character hangs from. The level instantiates the skin in use
// under its rootObject; when it starts it places the rig's two anchors at
// this skin's positions, turns to face the direction of travel when
// `allowChangeDirection`, and fades out once when the character is released.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
template <typename T>
class ComponentType;
class GameObject;
class SpriteRenderer;
class SkeletonAnimation;
}  // namespace engine

class SwingItem : public engine::Component {
public:
    /// Seconds of the fade-out on Hide.
    static constexpr float kHideSeconds = 0.25f;

    /// Local x scale and z rotation (degrees) at start; the facing restored before each turn.
    float defaultX = 1.0f;
    float defaultRotate = 0.0f;
    /// The skin has been faded out.
    bool isHidden = false;
    /// The skin's own sprite (found on this object when not set).
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    /// Template fields: posFixedLeft, posFixedRight, anim, allowChangeDirection, spriteRenderer.
    static void Reflect(engine::ComponentType<SwingItem>& type);
    std::string_view typeName() const override { return "SwingItem"; }

    /// Faces the next path point: authored facing when `increase` differs
    /// from `isReverse`, mirrored (x scale and z rotation negated) otherwise.
    void ChangeDirection(bool increase, bool isReverse);
    /// Once only: fades the sprite and the animation out over 0.25 s.
    void Hide();

    /// Places the rig's anchors and records the default facing.
    void Start() override;

private:
    engine::Ref<engine::GameObject> fixedLeft, fixedRight;
    engine::Vec3 posFixedLeft{}, posFixedRight{};
    engine::Ref<engine::SkeletonAnimation> anim;
    bool allowChangeDirection = false;
};
