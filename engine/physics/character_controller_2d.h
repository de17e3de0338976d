// CharacterController2D: moves its object by code, stopping against solid
// colliders instead of being pushed by the solver, and tells whether the
// last move ended standing on something.
//
// The character's shape is the BoxCollider2D on the same object (its size
// and offset, scaled by the object, rotation ignored). Move(motion) sweeps
// that box along the motion, one axis after the other (x, then y), with
// rays from the leading edge; solid (non-trigger) colliders of other
// objects in `collisionMask` stop it `skinWidth` short of the surface.
// Triggers never stop it: pair the controller with a kinematic Rigidbody2D
// and the box's trigger overlaps are reported as usual after each step.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

template <typename T>
class ComponentType;
class BoxCollider2D;

/// Which sides a move was stopped on (bits).
enum CollisionFlags2D : uint32_t {
    kCollidedNone = 0,
    kCollidedSides = 1u << 0,
    kCollidedAbove = 1u << 1,
    kCollidedBelow = 1u << 2,
};

class CharacterController2D final : public Component {
public:
    std::string_view typeName() const override { return "CharacterController2D"; }
    /// Template fields: skinWidth, collisionMask.
    static void Reflect(ComponentType<CharacterController2D>& type);

    /// Gap kept between the box and what stops it, metres.
    float skinWidth = 0.01f;
    /// Layers (bits) whose solid colliders stop the character.
    uint32_t collisionMask = ~0u;

    /// Moves by `motion` (world metres) and returns the sides that stopped it.
    /// Without a BoxCollider2D on the object the move is made unchecked.
    uint32_t Move(Vec2 motion);
    /// The last Move was stopped from below (the character stands on something).
    bool isGrounded() const { return (lastFlags_ & kCollidedBelow) != 0; }
    /// The sides that stopped the last Move.
    uint32_t collisionFlags() const { return lastFlags_; }

private:
    /// The distance, at most `distance`, the box centred at `center` with
    /// half extents `half` can travel along axis `axis` (0 x, 1 y) in
    /// direction `sign` before reaching a solid collider.
    float Sweep(Vec2 center, Vec2 half, int axis, float sign, float distance, bool& hit) const;

    uint32_t lastFlags_ = kCollidedNone;
};

}  // namespace engine
