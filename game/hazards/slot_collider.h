// SlotCollider: makes the colliders of its object lethal exactly while a
// slot of a skeleton shows a picture, so a hazard whose danger is drawn by
// its animation (a jet, a burst) hurts exactly while the player can see it.
//
//   {"type": "SlotCollider", "skeleton": {"ref": "TrapFire/Anim"}, "slot": "jet"}
//
// Each LateUpdate (after the skeleton has been posed, or one frame later
// when it sits after this object) it enables its colliders when the slot
// has an attachment and its drawn alpha is at least minAlpha, disables them
// otherwise, and raises hazardChanged when that flips.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class SkeletonAnimation;
template <typename T>
class ComponentType;
}  // namespace engine

class SlotCollider : public engine::Component {
public:
    /// Template fields: skeleton, slot, minAlpha.
    static void Reflect(engine::ComponentType<SlotCollider>& type);
    std::string_view typeName() const override { return "SlotCollider"; }
    void Start() override;
    void LateUpdate() override;

    bool lethal() const { return lethal_; }

private:
    bool SlotShows() const;
    void Apply(bool lethal, bool announce);

    engine::Ref<engine::SkeletonAnimation> skeleton;
    std::string slot;
    float minAlpha = 0.5f;
    bool lethal_ = false;
    std::vector<engine::Collider2D*> colliders_;  // scratch of Apply
};
