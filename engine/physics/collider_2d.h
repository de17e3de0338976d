// Collider2D: the base of the 2D shapes (BoxCollider2D, CircleCollider2D,
// PolygonCollider2D, EdgeCollider2D in colliders_2d.h), and the payloads of
// physics events.
//
// A collider's body is the Rigidbody2D on its object or on the nearest
// ancestor that has one; its shape is placed there by the transform of the
// collider relative to that body, scale included (a negative x scale
// mirrors it). A collider without any Rigidbody2D above it is static at its
// object's transform and follows that transform when it (or a parent) is
// moved. The object's layer is matched against the collision matrix when a
// pair of shapes first comes close (a later change of layer applies to pairs
// that meet afterwards); tag and layer are the object's own, read by event
// handlers as they run.
// Shapes are made when the collider is enabled on an active object and
// removed when it is disabled, deactivated or destroyed (touching pairs get
// their Exit events then). Changing a shape field at run time rebuilds the
// shape without Exit/Enter for pairs that still touch.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class b2Body;
class b2Fixture;

namespace engine {

template <typename T>
class ComponentType;
template <typename T>
class RecordType;
class Rigidbody2D;

namespace physics_detail {
struct World;
class ShapeBuilder;
}  // namespace physics_detail

/// Surface properties of a collider.
struct PhysicsMaterial2D {
    /// Coulomb friction, usually 0..1 (default 0.4); pairs use the geometric mean.
    float friction = 0.4f;
    /// Restitution 0..1 (default 0); pairs use the larger one.
    float bounciness = 0.0f;
    /// Template fields: friction, bounciness.
    static void Reflect(RecordType<PhysicsMaterial2D>& type);
};

/// Axis-aligned box in world space, metres.
struct Bounds2D {
    Vec2 min;
    Vec2 max;
    /// Centre and full size, metres.
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    /// True if `p` lies inside or on the edge.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

/// One point of a solid contact.
struct ContactPoint2D {
    /// World point, metres.
    Vec2 point;
    /// Unit normal of the other collider's surface, pointing toward this collider.
    Vec2 normal;
    /// Distance between the surfaces along the normal (negative: overlap), metres.
    float separation = 0.0f;
};

/// A solid contact as one of its two colliders sees it. Pointers are valid
/// during the event call only; keep a Ref to hold on to them.
struct Collision2D {
    /// The other object's collider.
    Collider2D* collider = nullptr;
    /// The other collider's body, or null when it has none.
    Rigidbody2D* rigidbody = nullptr;
    /// The receiving side's collider.
    Collider2D* thisCollider = nullptr;
    /// The receiving side's body, or null.
    Rigidbody2D* thisRigidbody = nullptr;
    /// Velocity of this side relative to the other at the first contact point
    /// when the contact began (m/s): a ball landing at 5 m/s sees (0, -5).
    Vec2 relativeVelocity;
    /// Contact points when the contact began (Enter only); contacts[0] is the first.
    std::array<ContactPoint2D, 2> contacts{};
    int contactCount = 0;

    /// The other collider's object.
    GameObject* gameObject() const;
    /// Contact `index` (0 <= index < contactCount).
    const ContactPoint2D& GetContact(int index) const {
        return contacts[static_cast<size_t>(index)];
    }
};

class Collider2D : public Component {
public:
    Collider2D();
    ~Collider2D() override;

    /// Template fields shared by every collider: isTrigger, offset, density, material.
    static void Reflect(ComponentType<Collider2D>& type);

    /// A trigger reports overlaps (OnTriggerEnter2D/Exit2D) and never pushes.
    /// Changing it while touching ends the contact (Exit) and starts anew.
    bool isTrigger() const { return isTrigger_; }
    /// Switches trigger/solid (the shape is re-made).
    void SetTrigger(bool trigger);
    /// Shape offset in the object's local space (before scale), metres.
    Vec2 offset() const { return offset_; }
    /// Moves the shape (re-made, touching pairs kept); a non-finite offset is refused.
    void SetOffset(Vec2 offset);
    /// Density in kg/m² used to spread the body's mass (default 1).
    float density() const { return density_; }
    /// Sets the density (>= 0) and spreads the body mass again.
    void SetDensity(float density);
    const PhysicsMaterial2D& material() const { return material_; }
    /// Applies to contacts that begin afterwards.
    void SetMaterial(const PhysicsMaterial2D& material);

    /// The Rigidbody2D the shape belongs to, or null when it is static on its own.
    Rigidbody2D* attachedRigidbody() const { return rigidbody_.get(); }
    /// True while the collider has shapes in the world.
    bool isSimulated() const { return !fixtures_.empty(); }

    /// The point of the collider nearest to `point` (`point` itself when
    /// inside), world metres. Returns `point` when the collider has no shape.
    Vec2 ClosestPoint(Vec2 point) const;
    /// True if the world point lies inside the collider.
    bool OverlapPoint(Vec2 point) const;
    /// World bounds of the shapes (a zero box at the object's position when there is none).
    Bounds2D bounds() const;
    /// True while this collider and `other` touch (contact or trigger overlap).
    bool IsTouching(const Collider2D& other) const;

    /// Unique id of this collider for the whole run (never reused).
    uint64_t id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// Adds the shapes in the object's local space (offset applied, before scale).
    virtual void BuildShapes(physics_detail::ShapeBuilder& out) const = 0;
    /// Rebuilds the shapes after a shape field changed (no-op while not simulated).
    void ShapeChanged();

private:
    friend struct physics_detail::World;
    friend class Rigidbody2D;
    friend class Physics2D;

    Rigidbody2D* FindBody() const;
    void Attach();
    // Removes the shapes. With `keepPairs` the touching pairs wait for the
    // shapes to come back (no Exit unless they do not touch again).
    void Detach(bool keepPairs);
    void BuildFixtures();
    void DestroyFixtures(bool keepPairs);
    void SyncSettingsToFixtures();

    bool isTrigger_ = false;
    Vec2 offset_;
    float density_ = 1.0f;
    PhysicsMaterial2D material_;

    uint64_t id_;
    std::vector<uint64_t> ignored_;  // ids of colliders this one ignores

    // Run-time state, owned by the physics world.
    physics_detail::World* world_ = nullptr;
    Ref<Rigidbody2D> rigidbody_;
    b2Body* body_ = nullptr;     // the body the fixtures live on
    b2Body* ownBody_ = nullptr;  // static body of a collider without a Rigidbody2D
    std::vector<b2Fixture*> fixtures_;
    uintptr_t handle_ = 0;
    int listIndex_ = -1;  // in the world's own-body or child-collider list
    unsigned syncedVersion_ =
        0;  // own body: transform version; child: version relative to the body
    float syncedLinear_[4] = {1, 0, 0, 1};
    bool badShapeReported_ = false;
};

}  // namespace engine
