// Props that tune bodies and colliders of a level.
//
//   IgnoreCollision  its object's colliders and those of its active children
//                    pass through each other; after the character's body
//                    first touches the object's own collider, the two pass
//                    through each other too (that first contact is still
//                    delivered, so the body reacts to it once).
//   Balance          turns its body each frame toward targetRotation by the
//                    shortest way, closing clamp(force x dt, 0, 1) of the gap.
//   CouplingDynamic  draws a straight link from its object to targetCoupling
//                    while the attempt is open; the link goes once it is decided.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace engine {
class Collider2D;
class GameObject;
class LineRenderer;
class Rigidbody2D;
template <typename T>
class ComponentType;
struct Collision2D;
}  // namespace engine

class IgnoreCollision : public engine::Component {
public:
    std::string_view typeName() const override { return "IgnoreCollision"; }
    void Start() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

class Balance : public engine::Component {
public:
    float targetRotation = 0.0f;
    /// Fraction of the remaining angle closed per second.
    float force = 1.0f;

    /// Template fields: targetRotation, force.
    static void Reflect(engine::ComponentType<Balance>& type);
    std::string_view typeName() const override { return "Balance"; }
    void Start() override;
    void Update() override;

    /// The shortest signed turn from `from` to `to`, degrees in (-180, 180].
    static float ShortestTurn(float from, float to);

private:
    engine::Ref<engine::Rigidbody2D> rb;
};

class CouplingDynamic : public engine::Component {
public:
    /// Template fields: lineRenderer (default: the one on this object), targetCoupling.
    static void Reflect(engine::ComponentType<CouplingDynamic>& type);
    std::string_view typeName() const override { return "CouplingDynamic"; }
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::GameObject> targetCoupling;
};
