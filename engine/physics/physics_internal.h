// Inside of engine/physics: the Box2D world behind Physics2D and the
// bookkeeping its .cpp files share. Only engine/physics sources include
// this header (it pulls in Box2D); game code never sees it.
//
// Sections: conversions and poses | shape building | contact pairs and
// events | the world.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joints_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine::physics_detail {

// --- [Conversions and poses] ---

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 ToVec2(const b2Vec2& v) { return {v.x, v.y}; }

/// Where a transform puts a body: world position and z rotation, plus the
/// full world matrix (for shapes, which also take the scale).
struct Pose {
    Vec2 position;
    float degrees = 0.0f;
    Affine2D world;
    bool finite = true;
};
Pose ReadPose(const Transform& t);
/// `world` seen from the rigid frame of `body` (its position and rotation,
/// without scale): what places a shape on its body.
Affine2D RelativeTo(const Pose& body, const Affine2D& world);
/// True when the scale/shear part of two matrices differs.
bool LinearChanged(const float stored[4], const Affine2D& m);
void StoreLinear(float stored[4], const Affine2D& m);

// --- [Shape building] ---

/// Collects a collider's shapes: points come in the collider object's local
/// space and are placed on the body by `toBody`. Shapes that end up too
/// small are dropped silently; Fail() records an authoring error. One
/// builder is kept per world and started afresh for each collider, so that
/// re-making shapes (a pooled collider switched back on) reuses its buffers.
class ShapeBuilder {
public:
    /// Empties the builder (keeping its buffers) for shapes placed by `toBody`.
    void Start(const Affine2D& toBody);

    void AddBox(Vec2 center, Vec2 size);
    void AddCircle(Vec2 center, float radius);
    /// A simple polygon (checked by the caller) in either winding; split
    /// into pieces when needed.
    void AddPolygon(const std::vector<Vec2>& points);
    void AddEdge(Vec2 a, Vec2 b);
    /// Records an authoring error (the first one is kept).
    void Fail(std::string problem);

    /// The shapes collected, in the body's space (valid until the next Start or Add).
    const std::vector<const b2Shape*>& shapes();
    const std::string& error() const { return error_; }

private:
    // Adds a convex polygon given in body space, counter-clockwise, <= 8 points.
    void AddConvex(const Vec2* points, int count);

    Affine2D toBody_;
    std::vector<b2CircleShape> circles_;
    std::vector<b2PolygonShape> polygons_;
    std::vector<b2EdgeShape> edges_;
    std::vector<const b2Shape*> shapes_;
    std::vector<Vec2> placed_;                    // scratch of AddPolygon
    std::vector<std::array<Vec2, 3>> triangles_;  // scratch of AddPolygon
    std::string error_;
};

/// Signed area of a polygon (positive when counter-clockwise).
float SignedArea(std::span<const Vec2> points);
/// True if no two non-adjacent edges of the closed polygon cross.
bool IsSimplePolygon(const std::vector<Vec2>& points);
/// True if the counter-clockwise polygon turns left (or goes straight) at every corner.
bool IsConvex(std::span<const Vec2> points);
/// Splits a simple counter-clockwise polygon into triangles (ear clipping);
/// false if it cannot (the polygon is not simple).
bool Triangulate(std::vector<Vec2> polygon, std::vector<std::array<Vec2, 3>>& out);

// --- [Contact pairs and events] ---

/// Two collider ids, the smaller first.
struct PairKey {
    uint64_t lo = 0;
    uint64_t hi = 0;
    static PairKey Of(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const { return lo < o.lo || (lo == o.lo && hi < o.hi); }
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        return static_cast<size_t>(k.lo * 0x9E3779B97F4A7C15ull ^ (k.hi + 0x632BE59BD9B4E019ull));
    }
};

/// A pair of colliders that touch (as announced by an Enter event).
struct PairState {
    Ref<Collider2D> lo;
    Ref<Collider2D> hi;
    int contacts = 0;      // touching Box2D contacts between their shapes
    bool overlap = false;  // found by the non-dynamic overlap test
    bool trigger = false;  // announced as a trigger pair
    int graceSteps = 0;    // >0: shapes are being re-made; decide after this many steps
    bool touching() const { return contacts > 0 || overlap; }
};

enum class EventKind : uint8_t { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };

/// One event waiting for delivery (after the step, or at once outside it).
struct PendingEvent {
    EventKind kind = EventKind::TriggerEnter;
    bool cancelled = false;
    PairKey key;
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    Ref<Rigidbody2D> bodyA;
    Ref<Rigidbody2D> bodyB;
    Vec2 velocityA;  // at the first contact point
    Vec2 velocityB;
    Vec2 normal;  // from a toward b
    std::array<Vec2, 2> points{};
    std::array<float, 2> separations{};
    int pointCount = 0;
};

// --- [The world] ---

/// Everything behind one Physics2D.
struct World final : b2ContactListener, b2ContactFilter, b2DestructionListener {
    World();
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    b2World world;
    b2Body* worldAnchor = nullptr;  // static body at the origin for joints to world points
    int velocityIterations = 8;
    int positionIterations = 3;
    float lastStep = 1.0f / 60.0f;
    /// Wall seconds spent inside b2World::Step, summed over every step.
    double boxStepSeconds = 0.0;

    // Fixture and joint user data hold a slot of this table (slot 0 is unused).
    std::vector<Ref<Component>> handles{Ref<Component>()};
    std::vector<uintptr_t> freeHandles;
    uintptr_t AddHandle(Component& owner);
    void RemoveHandle(uintptr_t& handle);
    Collider2D* ColliderOf(b2Fixture* fixture) const;
    Joint2D* JointOf(b2Joint* joint) const;

    // Objects synced every step (each entry keeps its index in the list).
    std::vector<Ref<Rigidbody2D>> bodies;
    std::vector<Ref<Collider2D>> ownBodyColliders;  // colliders without a Rigidbody2D
    std::vector<Ref<Collider2D>> childColliders;    // on a descendant of their body's object
    std::vector<Ref<Joint2D>> pendingJoints;        // enabled joints waiting for bodies
    int sensorFixtures = 0;

    // Touching pairs and events.
    std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
    // Nodes of ended pairs, reused by the next pair so that touching and
    // parting in a steady scene allocates nothing.
    std::vector<std::unordered_map<PairKey, PairState, PairKeyHash>::node_type> spareNodes;
    // Receivers of the event being delivered; a nested delivery appends
    // after them and removes its own before it returns.
    std::vector<Ref<Component>> receivers;
    int graceCount = 0;                // pairs with graceSteps > 0
    std::vector<PairKey> overlapKeys;  // pairs found by the last overlap test, sorted
    // Scratch of OverlapTest, kept so that a step with overlapping triggers allocates nothing.
    std::vector<std::pair<PairKey, std::pair<Collider2D*, Collider2D*>>> overlapFound;
    std::vector<PairKey> overlapNextKeys;
    ShapeBuilder shapeBuilder;                  // reused by every collider's BuildFixtures
    std::vector<Collider2D*> rebuildColliders;  // scratch of RebuildColliders
    std::vector<PendingEvent> events;
    size_t deliverIndex = 0;
    bool delivering = false;
    int lockDepth = 0;  // > 0 while a step runs: no user code, events wait

    // Box2D callbacks (called inside Box2D: they only record).
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

    /// The collision matrix and per-pair ignores.
    static bool ShouldTouch(const Collider2D& a, const Collider2D& b);

    // Steps (physics_2d.cpp).
    void Step(float dt);
    void SyncIn(bool applyMoves, float dt);
    void SyncOut();
    /// SyncIn outside a step (queries, joints); no-op while a step runs.
    void SyncForQuery();
    /// Makes one body take its transform if it was moved since the last sync.
    void SyncBody(Rigidbody2D& rb);
    void BuildPendingJoints();
    void TakeTransform(Rigidbody2D& rb);
    void TakeTransform(Collider2D& collider);
    void WriteTransform(Rigidbody2D& rb);
    void RebuildColliders(Rigidbody2D& rb);
    static void WakeTouching(b2Body* body);
    void RefilterAll();

    // Pairs (physics_contacts.cpp).
    void TouchBegan(Collider2D& a, Collider2D& b, b2Contact* contact, bool fromOverlap);
    void TouchEnded(const PairKey& key, bool fromOverlap);
    void OverlapTest();
    /// Pairs of `collider` wait (no Exit) while its shapes are re-made.
    void KeepPairsOf(const Collider2D& collider);
    /// Ends every pair of `collider` (it leaves the simulation), queueing Exits.
    void EndPairsOf(const Collider2D& collider);
    void AgeGracePairs();
    /// Adds a pair in a spare node when there is one.
    std::unordered_map<PairKey, PairState, PairKeyHash>::iterator AddPair(const PairKey& key);
    /// Removes a pair and keeps its node; returns the next pair.
    std::unordered_map<PairKey, PairState, PairKeyHash>::iterator RemovePair(
        std::unordered_map<PairKey, PairState, PairKeyHash>::iterator it);
    bool IsTouching(const Collider2D& a, const Collider2D& b) const;

    // Events (physics_contacts.cpp).
    void Queue(PendingEvent event);
    void Deliver();
    /// Delivers what waits unless a step or a delivery is running.
    void FlushIfIdle();
    /// `collider` left the simulation: the events about it are delivered now,
    /// while it still exists (it may be about to be destroyed).
    void CollidersLeaving(const Collider2D& collider);
    void DeliverOne(const PendingEvent& event);

    // Lists.
    template <typename T>
    static void ListAdd(std::vector<Ref<T>>& list, T& item, int& index) {
        index = static_cast<int>(list.size());
        list.emplace_back(&item);
    }
    template <typename T>
    static void ListRemove(std::vector<Ref<T>>& list, int& index, int T::*indexField) {
        if (index < 0 || index >= static_cast<int>(list.size())) return;
        size_t i = static_cast<size_t>(index);
        if (i + 1 != list.size()) {
            list[i] = list.back();
            if (T* moved = list[i].getUnchecked()) moved->*indexField = index;
        }
        list.pop_back();
        index = -1;
    }
};

/// What a joint is made from: both bodies and anchors, resolved.
struct JointFrame {
    b2Body* connected = nullptr;  // the connected body or the world anchor
    b2Body* own = nullptr;
    b2Vec2 worldAnchor;           // on the own body
    b2Vec2 worldConnectedAnchor;  // on the connected body
    bool collide = false;
};

}  // namespace engine::physics_detail
