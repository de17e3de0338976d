/*
 * Moves a box through the physics world by casting rays and then placing the transform, so no
 * forces are involved. Move turns the BoxCollider2D into a world-space centre and half extents,
 * calls Sweep for x and then for y, and writes the position back. The sides that stopped it stay
 * in `lastFlags_` until the next Move.
 */
#include "engine/physics/character_controller_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/resources/type_registry.h"

namespace engine {

namespace {

/// Rays per leading edge: both corners (pulled in by the skin) and the middle.
constexpr int kRaysPerEdge = 3;

}  // namespace

void CharacterController2D::Reflect(ComponentType<CharacterController2D>& type) {
    type.Field("skinWidth", &CharacterController2D::skinWidth)
        .Field("collisionMask", &CharacterController2D::collisionMask);
}

// Casts the rays of one leading edge and keeps the shortest free distance. `hit` is reset here, so
// the caller can reuse one variable for both axes.
float CharacterController2D::Sweep(Vec2 center, Vec2 half, int axis, float sign, float distance,
                                   bool& hit) const {
    const int other = 1 - axis;
    const float skin = std::max(skinWidth, 0.0f);
    QueryFilter2D filter;
    filter.layerMask = collisionMask;
    filter.hitTriggers = false;
    filter.startInColliders = false;
    Vec2 direction;
    (axis == 0 ? direction.x : direction.y) = sign;
    float allowed = distance;
    hit = false;
    for (int i = 0; i < kRaysPerEdge; ++i) {
        // Rays start just inside the leading edge, spread along it.
        const float t = -1.0f + 2.0f * static_cast<float>(i) / (kRaysPerEdge - 1);
        Vec2 origin = center;
        float& along = axis == 0 ? origin.x : origin.y;
        float& across = other == 0 ? origin.x : origin.y;
        const float halfAlong = axis == 0 ? half.x : half.y;
        const float halfAcross = other == 0 ? half.x : half.y;
        along += sign * (halfAlong - skin);
        // With a half extent of 0.5 and a skin of 0.01 the rays start at -0.49, 0 and 0.49 across
        // the edge. Pulling in the outer two keeps a floor the box rests on from blocking a
        // sideways move.
        across += t * std::max(halfAcross - skin, 0.0f);
        // The ray starts inside the character's own box, which a cast does not report.
        const RaycastHit2D h =
            Physics2D::Of(engine()).Raycast(origin, direction, distance + skin, filter);
        if (!h || h.collider->gameObject() == gameObject()) continue;
        const float free = std::max(h.distance - skin, 0.0f);
        // Equality counts as a hit, so an obstacle exactly at the end of the motion still sets the
        // flag.
        if (free <= allowed) {
            allowed = free;
            hit = true;
        }
    }
    return allowed;
}

// The flags are cleared on every call, so a Move without downward motion leaves isGrounded false
// even on the floor. Callers that need it must keep pressing down a little.
uint32_t CharacterController2D::Move(Vec2 motion) {
    Transform& t = transform();
    Vec3 position = t.position();
    lastFlags_ = kCollidedNone;
    const BoxCollider2D* box = gameObject()->GetComponent<BoxCollider2D>();
    if (!box || !box->enabled()) {
        t.SetPosition({position.x + motion.x, position.y + motion.y, position.z});
        return lastFlags_;
    }
    const Vec3 scale = t.lossyScale();
    // A mirrored object has a negative scale: size 2 at scale -0.5 gives a half extent of 0.5,
    // while an offset of 1 keeps the sign and becomes -0.5.
    const Vec2 half{std::abs(box->size().x * scale.x) * 0.5f,
                    std::abs(box->size().y * scale.y) * 0.5f};
    const Vec2 offset{box->offset().x * scale.x, box->offset().y * scale.y};
    Vec2 center{position.x + offset.x, position.y + offset.y};
    bool hit = false;
    if (motion.x != 0.0f) {
        const float sign = motion.x > 0 ? 1.0f : -1.0f;
        const float moved = Sweep(center, half, 0, sign, std::abs(motion.x), hit);
        center.x += sign * moved;
        if (hit) lastFlags_ |= kCollidedSides;
    }
    // Starts from the centre the x sweep left, so a character stopped by a wall can still fall or
    // rise along it.
    if (motion.y != 0.0f) {
        const float sign = motion.y > 0 ? 1.0f : -1.0f;
        const float moved = Sweep(center, half, 1, sign, std::abs(motion.y), hit);
        center.y += sign * moved;
        if (hit) lastFlags_ |= sign < 0 ? kCollidedBelow : kCollidedAbove;
    }
    // Takes the box offset off again to get back from the box centre to the object's position; z
    // is untouched.
    t.SetPosition({center.x - offset.x, center.y - offset.y, position.z});
    return lastFlags_;
}

}  // namespace engine
