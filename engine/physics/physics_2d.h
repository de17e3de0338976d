// Physics2D: the 2D physics world of an engine, run as an engine System.
//
// Units: 1 world unit = 1 metre, seconds, kilograms; angles in degrees at
// this API. One world per Engine, made by `Physics2D::Of(engine)` where the
// engine is built, so that it is never first created from inside another
// system's update; `Physics()` only finds it.
//
// Each fixed step (Engine frame step 3, after components' FixedUpdate):
//   1. sync in: bodies whose transform was moved by code take it (dynamic
//      bodies are teleported and woken; kinematic and static bodies, and
//      colliders without a body, follow their transforms); colliders whose
//      scale or place relative to their body changed are rebuilt; pending
//      MovePosition/MoveRotation and joints are applied;
//   2. the world steps (8 velocity and 3 position iterations);
//   3. sync out: dynamic and kinematic bodies that moved write their world
//      position and z rotation back to their transforms;
//   4. trigger overlaps that the solver does not track are tested (a
//      kinematic or static Rigidbody2D against static or kinematic colliders);
//   5. contact and trigger events collected during the step are delivered.
//
// Events (Component::OnCollisionEnter2D/Exit2D, OnTriggerEnter2D/Exit2D)
// go to every enabled component of both colliders' objects (and of the
// body's object when a collider sits on a child of its body), one Enter and
// one Exit per pair of colliders however many shapes touch. They are never
// delivered from inside the solver. Events about a collider that leaves the
// simulation (disabled, destroyed, deactivated, or its body disabled) are
// delivered at once to the other side, while both objects still exist; an
// Enter still waiting in the same batch is dropped with its Exit. Events are
// not delivered to destroyed or inactive objects.
// A trigger pair touches when one collider is a trigger and at least one
// side has a Rigidbody2D: dynamic pairs are tracked by the solver; pairs of
// a kinematic or static Rigidbody2D with static or kinematic colliders are
// found by an overlap test after each step (the solver makes no contacts
// between non-dynamic bodies). Solid contacts need a dynamic body.
// Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/system.h"

namespace engine {

class Engine;
class Collider2D;
class Rigidbody2D;

namespace physics_detail {
struct World;
}

/// Layers that queries see unless told otherwise: all but layer 2, "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

/// Which colliders a query sees.
struct QueryFilter2D {
    /// Layers (bits) that are hit.
    uint32_t layerMask = kDefaultRaycastLayers;
    /// Trigger colliders are reported too.
    bool hitTriggers = true;
    /// A collider that contains the start point is reported at fraction 0.
    bool startInColliders = true;
};

/// One hit of a line or ray cast.
struct RaycastHit2D {
    /// The collider hit; null for "no hit". Valid during this frame.
    Collider2D* collider = nullptr;
    /// World point of the hit, metres.
    Vec2 point;
    /// Surface normal at the hit (unit); the reverse of the cast direction
    /// for a collider that contains the start point.
    Vec2 normal;
    /// Distance from the start, metres.
    float distance = 0.0f;
    /// Fraction of the cast's length (0 at the start, 1 at the end).
    float fraction = 0.0f;
    /// The collider's body, or null for a collider without one.
    Rigidbody2D* rigidbody() const;
    /// True for a hit.
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D final : public System {
public:
    /// Order of the physics system among engine systems.
    static constexpr int kSystemOrder = 0;
    /// Every layer.
    static constexpr uint32_t kAllLayers = ~0u;
    /// Rays longer than this (metres) are cut to it.
    static constexpr float kMaxRayDistance = 100000.0f;

    Physics2D();
    ~Physics2D() override;
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    /// The world of `engine`, added as a system if it has none. Call where
    /// the engine is built; colliders and bodies never add it.
    static Physics2D& Of(Engine& engine);

    /// Gravity in m/s², default (0, -9.81).
    Vec2 gravity() const;
    /// Sets gravity (wakes sleeping bodies); a non-finite value is refused with an error.
    void SetGravity(Vec2 gravity);

    /// Runs one step of `dt` seconds (called by the Engine; tests may call it).
    void FixedStep(float dt) override;
    /// Wall seconds spent in the physics library's own step so far, for
    /// benchmarks that hold a whole tick against it.
    double boxStepSeconds() const;
    /// True while any dynamic body is awake (something is still falling or sliding).
    bool IsBusy() const override;
    /// Makes bodies and colliders take the transforms moved since the last
    /// step. Queries call it themselves; there is rarely a need to.
    void SyncTransforms();

    // --- Queries (see the SyncTransforms note; hits sorted by distance) ---
    /// First collider crossed by the segment from `from` to `to`.
    RaycastHit2D Linecast(Vec2 from, Vec2 to, const QueryFilter2D& filter = {});
    /// Every collider crossed by the segment, nearest first, one hit each.
    std::vector<RaycastHit2D> LinecastAll(Vec2 from, Vec2 to, const QueryFilter2D& filter = {});
    /// First collider along the ray; `distance` in metres (infinite: kMaxRayDistance).
    RaycastHit2D Raycast(Vec2 origin, Vec2 direction,
                         float distance = std::numeric_limits<float>::infinity(),
                         const QueryFilter2D& filter = {});
    /// Every collider along the ray, nearest first, one hit each.
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction,
                                         float distance = std::numeric_limits<float>::infinity(),
                                         const QueryFilter2D& filter = {});
    /// A collider that contains `point`, or null.
    Collider2D* OverlapPoint(Vec2 point, const QueryFilter2D& filter = {});
    /// Every collider that contains `point`.
    std::vector<Collider2D*> OverlapPointAll(Vec2 point, const QueryFilter2D& filter = {});
    /// A collider that overlaps the box (centre, full size in metres, angle in degrees), or null.
    Collider2D* OverlapBox(Vec2 center, Vec2 size, float angle, const QueryFilter2D& filter = {});
    /// Every collider that overlaps the box.
    std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angle,
                                           const QueryFilter2D& filter = {});
    /// A collider that overlaps the circle (centre, radius in metres), or null.
    Collider2D* OverlapCircle(Vec2 center, float radius, const QueryFilter2D& filter = {});
    /// Every collider that overlaps the circle.
    std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                              const QueryFilter2D& filter = {});

    // --- Collision filtering ---
    /// Makes `a` and `b` pass through each other (or collide again). May be
    /// called at any time, also from an event handler: a contact running
    /// between them ends at the next step (with its Exit event) and no later
    /// one begins. Collider ids are never reused, so a destroyed collider's
    /// pairs can never apply to another one.
    void IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore = true);
    /// True if IgnoreCollision(a, b) is in force.
    bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const;
    /// Changes the layer matrix (CollisionMatrix) and re-filters this world's contacts.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);

    // --- Diagnostics ---
    /// Box2D bodies in the world (rigid bodies, one per collider without a body, and the world
    /// anchor).
    int bodyCount() const;
    /// Joints in the world.
    int jointCount() const;

    /// Internal world (engine/physics only).
    physics_detail::World& world() { return *world_; }

private:
    std::unique_ptr<physics_detail::World> world_;
};

/// The physics world of Engine::Current(); null (a contract failure, logged)
/// without an engine or when the engine was built without one.
Physics2D* Physics();

}  // namespace engine
