/*
 * Runs the 2D physics world and keeps scene transforms and Box2D bodies in agreement. World::Step
 * builds waiting joints, lets SyncIn copy changed transforms and requested moves into Box2D, steps
 * it, has SyncOut write moved bodies back, and calls Deliver last, once its lock is released.
 * Transform version numbers decide what is copied in, and each write back records the new version
 * so that it is not mistaken for an outside move. Physics2D is a thin front over World. Fixtures
 * and joints lead back to their components through numbered handle slots, where 0 means none.
 */
#include "engine/physics/physics_2d.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_settings.h"

namespace engine {

using physics_detail::ReadPose;
using physics_detail::ToB2;
using physics_detail::ToVec2;
using physics_detail::World;

// --- Physics2D ---

Physics2D::Physics2D() : world_(std::make_unique<World>()) {}

Physics2D::~Physics2D() = default;

Physics2D& Physics2D::Of(Engine& engine) {
    if (auto* existing = engine.GetSystem<Physics2D>()) return *existing;
    return engine.AddSystem<Physics2D>(kSystemOrder);
}

Physics2D* Physics() { return CurrentSystem<Physics2D>("Physics2D"); }

Vec2 Physics2D::gravity() const { return ToVec2(world_->world.GetGravity()); }

void Physics2D::SetGravity(Vec2 gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) {
        log::Error("physics", "Gravity ({}, {}) is not finite; kept the previous gravity",
                   gravity.x, gravity.y);
        return;
    }
    world_->world.SetGravity(ToB2(gravity));
    // Sleeping bodies would not notice the change.
    for (b2Body* b = world_->world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void Physics2D::FixedStep(float dt) { world_->Step(dt); }

double Physics2D::boxStepSeconds() const { return world_->boxStepSeconds; }

// Only enabled, awake dynamic bodies count, so a moving kinematic body alone does not make the
// world busy.
bool Physics2D::IsBusy() const {
    for (const b2Body* b = world_->world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && b->IsAwake() && b->IsEnabled()) return true;
    return false;
}

void Physics2D::SyncTransforms() { world_->SyncForQuery(); }

void Physics2D::IgnoreCollision(Collider2D& a, Collider2D& b, bool ignore) {
    if (&a == &b) return;
    auto has = [](const Collider2D& c, uint64_t id) {
        return std::find(c.ignored_.begin(), c.ignored_.end(), id) != c.ignored_.end();
    };
    // Each collider records the other's id, which lets GetIgnoreCollision look at one list only.
    // The has test keeps repeated calls from adding an id twice.
    if (ignore) {
        if (!has(a, b.id_)) a.ignored_.push_back(b.id_);
        if (!has(b, a.id_)) b.ignored_.push_back(a.id_);
    } else {
        std::erase(a.ignored_, b.id_);
        std::erase(b.ignored_, a.id_);
    }
    // Existing contacts are checked again at the next step; new ones see the flag.
    for (b2Fixture* f : a.fixtures_) f->Refilter();
    for (b2Fixture* f : b.fixtures_) f->Refilter();
}

bool Physics2D::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const {
    return std::find(a.ignored_.begin(), a.ignored_.end(), b.id_) != a.ignored_.end();
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The matrix holds which layers do collide, hence the inverted flag. Any fixture may be on
    // either layer, so all of them are refiltered.
    CollisionMatrix::SetLayersCollide(layerA, layerB, !ignore);
    world_->RefilterAll();
}

int Physics2D::bodyCount() const { return world_->world.GetBodyCount(); }

int Physics2D::jointCount() const { return world_->world.GetJointCount(); }

Rigidbody2D* RaycastHit2D::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

namespace physics_detail {

// --- Poses ---

Pose ReadPose(const Transform& t) {
    Pose p;
    p.world = t.localToWorld();
    p.position = {p.world.tx, p.world.ty};
    p.degrees = t.rotation();
    // One NaN or infinity anywhere clears the flag; TakeTransform tests it before handing the pose
    // to Box2D.
    p.finite = std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
               std::isfinite(p.degrees) && std::isfinite(p.world.a) && std::isfinite(p.world.b) &&
               std::isfinite(p.world.c) && std::isfinite(p.world.d);
    return p;
}

// Removes the body's position and rotation but not its scale, because the inverse is built with
// scale (1, 1). For an object at (4, 0), turned 90 degrees and scaled (2, 1), its own matrix comes
// out as the plain scale (2, 1) at the origin.
Affine2D RelativeTo(const Pose& body, const Affine2D& world) {
    return Affine2D::FromTRS({body.position.x, body.position.y, 0.0f}, body.degrees, {1, 1})
               .Inverse() *
           world;
}

// The tolerance absorbs rounding from composing and inverting matrices, which would otherwise
// rebuild shapes when an object merely turns. A scale going from 1 to 1.000005 is ignored, while
// 1.0001 counts as a change.
bool LinearChanged(const float stored[4], const Affine2D& m) {
    constexpr float kEps = 1e-5f;
    return std::fabs(stored[0] - m.a) > kEps || std::fabs(stored[1] - m.b) > kEps ||
           std::fabs(stored[2] - m.c) > kEps || std::fabs(stored[3] - m.d) > kEps;
}

void StoreLinear(float stored[4], const Affine2D& m) {
    stored[0] = m.a;
    stored[1] = m.b;
    stored[2] = m.c;
    stored[3] = m.d;
}

// --- World ---

World::World() : world(b2Vec2(0.0f, -9.81f)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    // This static body has no fixtures and stays at the origin; joints without a connected body
    // are attached to it.
    b2BodyDef def;
    def.type = b2_staticBody;
    worldAnchor = world.CreateBody(&def);
}

World::~World() {
    // Components are gone before the systems (the Engine destroys the scene
    // first); clear the listeners so the b2World teardown calls nothing.
    world.SetContactListener(nullptr);
    world.SetDestructionListener(nullptr);
}

uintptr_t World::AddHandle(Component& owner) {
    // Freed slots are used again, last freed first, so a number is unique only among handles in
    // use.
    if (!freeHandles.empty()) {
        uintptr_t slot = freeHandles.back();
        freeHandles.pop_back();
        handles[slot] = Ref<Component>(&owner);
        return slot;
    }
    handles.emplace_back(&owner);
    return handles.size() - 1;
}

// The caller's handle is set to 0 as well, so a second call returns at once and the slot cannot
// enter freeHandles twice.
void World::RemoveHandle(uintptr_t& handle) {
    if (handle == 0 || handle >= handles.size()) return;
    handles[handle].Reset();
    freeHandles.push_back(handle);
    handle = 0;
}

Collider2D* World::ColliderOf(b2Fixture* fixture) const {
    uintptr_t slot = fixture->GetUserData().pointer;
    if (slot == 0 || slot >= handles.size()) return nullptr;
    // The cast is unchecked: a fixture's slot must belong to a Collider2D, just as a joint's slot
    // must belong to a Joint2D in JointOf.
    return static_cast<Collider2D*>(handles[slot].get());
}

Joint2D* World::JointOf(b2Joint* joint) const {
    uintptr_t slot = joint->GetUserData().pointer;
    if (slot == 0 || slot >= handles.size()) return nullptr;
    return static_cast<Joint2D*>(handles[slot].get());
}

void World::Step(float dt) {
    // SyncIn divides by dt to turn moves into velocities, so a zero step must not get past here.
    if (dt <= 0.0f) return;
    lastStep = dt;
    // While this is above 0, SyncForQuery returns without touching any body. It drops again before
    // Deliver, so queries made from there do sync.
    ++lockDepth;
    BuildPendingJoints();
    SyncIn(true, dt);
    const auto stepStart = std::chrono::steady_clock::now();
    world.Step(dt, velocityIterations, positionIterations);
    boxStepSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
    SyncOut();
    // A non-empty overlapKeys also leads here, so recorded pairs are still processed after the
    // last sensor fixture is gone.
    if (sensorFixtures > 0 || !overlapKeys.empty()) OverlapTest();
    if (graceCount > 0) AgeGracePairs();
    --lockDepth;
    Deliver();
}

void World::BuildPendingJoints() {
    for (size_t i = 0; i < pendingJoints.size();) {
        Joint2D* joint = pendingJoints[i].get();
        if (!joint || !joint->queued_ || joint->TryCreate()) {
            if (joint) joint->queued_ = false;
            // The last entry fills the gap and i stays put so that it is examined next. With [A,
            // B, C] and A built, the list becomes [C, B] and C is tried at index 0.
            pendingJoints[i] = pendingJoints.back();
            pendingJoints.pop_back();
        } else {
            ++i;
        }
    }
}

void World::SyncIn(bool applyMoves, float dt) {
    for (const Ref<Rigidbody2D>& ref : bodies) {
        // Neither the reference nor body_ is checked, so a component must leave this list before
        // it or its Box2D body goes away.
        Rigidbody2D* rb = ref.getUnchecked();
        if (!rb->body_->IsEnabled()) continue;
        unsigned version = rb->transform().version();
        if (version != rb->syncedVersion_) {
            // Stored before the transform is read, so a non-finite one is not tried again until it
            // next changes.
            rb->syncedVersion_ = version;
            TakeTransform(*rb);
        }
        if (applyMoves && (rb->hasMovePosition_ || rb->hasMoveRotation_)) {
            b2Body* b = rb->body_;
            b2Vec2 target = rb->hasMovePosition_ ? ToB2(rb->movePosition_) : b->GetPosition();
            float angle = rb->hasMoveRotation_ ? rb->moveRotation_ * kDegToRad : b->GetAngle();
            // Static bodies ignore velocity, so they are placed directly and their neighbours
            // woken by hand.
            if (b->GetType() == b2_staticBody) {
                b->SetTransform(target, angle);
                WakeTouching(b);
            } else {
                // Other bodies are given the velocity that covers the distance in one step, so
                // they push what they meet: 0.1 m in 0.02 s needs 5 m/s. SyncOut puts the saved
                // velocities back afterwards.
                rb->driven_ = true;
                rb->drivenSavedVelocity_ = ToVec2(b->GetLinearVelocity());
                rb->drivenSavedAngular_ = b->GetAngularVelocity();
                b->SetLinearVelocity((1.0f / dt) * (target - b->GetPosition()));
                b->SetAngularVelocity((angle - b->GetAngle()) / dt);
                b->SetAwake(true);
            }
            rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
        }
    }
    for (const Ref<Collider2D>& ref : ownBodyColliders) {
        Collider2D* c = ref.getUnchecked();
        unsigned version = c->transform().version();
        if (version != c->syncedVersion_) {
            c->syncedVersion_ = version;
            TakeTransform(*c);
        }
    }
    for (const Ref<Collider2D>& ref : childColliders) {
        Collider2D* c = ref.getUnchecked();
        Rigidbody2D* rb = c->rigidbody_.get();
        if (!rb) continue;
        // Versions add up along the parent chain, so the difference counts
        // the changes between the collider and its body's object.
        unsigned relative = c->transform().version() - rb->transform().version();
        // With the body's object at version 7 and the collider at 9 the difference is 2. Moving
        // the body's object raises both, to 8 and 10, so the fixtures are kept.
        if (relative != c->syncedVersion_) {
            c->DestroyFixtures(true);
            c->BuildFixtures();
            rb->ApplyMass();
        }
    }
}

void World::SyncForQuery() {
    if (lockDepth > 0) return;
    ++lockDepth;
    // Only teleports and shape rebuilds happen here: nothing to deliver.
    SyncIn(false, lastStep);
    --lockDepth;
}

void World::SyncBody(Rigidbody2D& rb) {
    if (!rb.body_) return;
    unsigned version = rb.transform().version();
    if (version == rb.syncedVersion_) return;
    rb.syncedVersion_ = version;
    TakeTransform(rb);
}

void World::TakeTransform(Rigidbody2D& rb) {
    Pose pose = ReadPose(rb.transform());
    if (!pose.finite) {
        if (!rb.badTransformReported_)
            log::Error(
                "physics",
                "Rigidbody2D on '{}' has a non-finite transform; the body stays where it was",
                rb.gameObject()->name());
        rb.badTransformReported_ = true;
        return;
    }
    b2Body* b = rb.body_;
    // Only a change of scale or shear alters the shapes; position and rotation are handled by
    // moving the body.
    if (LinearChanged(rb.syncedLinear_, RelativeTo(pose, pose.world))) RebuildColliders(rb);
    float angle = pose.degrees * kDegToRad;
    b->SetTransform(ToB2(pose.position), angle);
    // SyncOut compares against these, so a body that the step leaves in place causes no transform
    // write.
    rb.writtenPosition_ = pose.position;
    rb.writtenAngle_ = angle;
    // Setting a Box2D transform wakes nothing by itself. A sleeping body would hang at its new
    // place, and one resting on moved ground would stay in the air.
    if (b->GetType() == b2_dynamicBody)
        b->SetAwake(true);
    else
        WakeTouching(b);
}

void World::TakeTransform(Collider2D& c) {
    Pose pose = ReadPose(c.transform());
    if (!pose.finite) return;
    if (LinearChanged(c.syncedLinear_, RelativeTo(pose, pose.world))) {
        c.DestroyFixtures(true);
        c.BuildFixtures();  // places the body too
    } else {
        c.ownBody_->SetTransform(ToB2(pose.position), pose.degrees * kDegToRad);
    }
    WakeTouching(c.ownBody_);
}

void World::RebuildColliders(Rigidbody2D& rb) {
    StoreLinear(rb.syncedLinear_,
                RelativeTo(ReadPose(rb.transform()), rb.transform().localToWorld()));
    // Re-making shapes runs no user code, so one scratch list serves every body.
    rb.CollectAttachedColliders(rebuildColliders);
    for (Collider2D* c : rebuildColliders) {
        c->DestroyFixtures(true);
        c->BuildFixtures();
    }
    // Mass is applied once, after the last collider, because it depends on the complete set of new
    // fixtures.
    rb.ApplyMass();
}

void World::WakeTouching(b2Body* body) {
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

void World::SyncOut() {
    for (const Ref<Rigidbody2D>& ref : bodies) {
        Rigidbody2D* rb = ref.getUnchecked();
        b2Body* b = rb->body_;
        // Velocities are restored before the early exits below, or a driven body would keep its
        // move velocity into the next step.
        if (rb->driven_) {
            rb->driven_ = false;
            b->SetLinearVelocity(ToB2(rb->drivenSavedVelocity_));
            b->SetAngularVelocity(rb->drivenSavedAngular_);
        }
        if (b->GetType() == b2_staticBody) continue;
        const b2Vec2& p = b->GetPosition();
        float angle = b->GetAngle();
        // Exact comparison is enough, since a body that did not move still holds the very numbers
        // last written. Skipping it leaves the transform's version alone.
        if (p.x == rb->writtenPosition_.x && p.y == rb->writtenPosition_.y &&
            angle == rb->writtenAngle_)
            continue;
        WriteTransform(*rb);
    }
}

void World::WriteTransform(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    Vec2 p = ToVec2(b->GetPosition());
    float angle = b->GetAngle();
    Transform& t = rb.transform();
    // Box2D has no depth, so the local z is read first and put back unchanged.
    Vec3 local = t.localPosition();
    if (Transform* parent = t.parent()) {
        Vec3 inParent = parent->worldToLocal().TransformPoint({p.x, p.y, 0.0f});
        t.SetLocalPosition({inParent.x, inParent.y, local.z});
        t.SetRotation(angle * kRadToDeg);
    } else {
        t.SetLocalPosition({p.x, p.y, local.z});
        t.SetLocalRotation(angle * kRadToDeg);
    }
    rb.writtenPosition_ = p;
    rb.writtenAngle_ = angle;
    // Must come after the setters above, which raise the version; otherwise the next SyncIn would
    // treat this write as a teleport and wake the body.
    rb.syncedVersion_ = t.version();
}

void World::RefilterAll() {
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

}  // namespace physics_detail
}  // namespace engine
