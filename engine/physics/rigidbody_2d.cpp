/*
 * Mirrors a component's settings into one Box2D body and keeps the two in agreement. Settings live
 * in the component's fields; the setters store a value and pass it on if a body exists, and
 * CreateBody reads the fields when the component is first enabled. Colliders supply the fixtures,
 * so gaining or losing the body means moving colliders between bodies with Detach and Attach. Mass
 * is worked out in ApplyMass, which has to run again after changes that make Box2D redo its own
 * figures. Angles are degrees in the component and radians in Box2D.
 */
#include "engine/physics/rigidbody_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::Pose;
using physics_detail::ReadPose;
using physics_detail::ToB2;
using physics_detail::ToVec2;
using physics_detail::World;

namespace {

// Dynamic and any value outside the enum both end up as a dynamic body.
b2BodyType ToB2(BodyType2D type) {
    switch (type) {
        case BodyType2D::Kinematic:
            return b2_kinematicBody;
        case BodyType2D::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

// False if either part is NaN or infinite; such a value given to Box2D would spread through the
// solver.
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Logs a refused setting and returns false when `ok` is false.
bool Check(const Rigidbody2D& rb, bool ok, std::string_view what) {
    // Hands `ok` back unchanged, so a setter can test and return in one line, leaving the old
    // setting in place.
    if (!ok)
        log::Error("physics", "Rigidbody2D on '{}': {}; ignored", rb.gameObject()->name(), what);
    return ok;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() = default;

// --- Lifecycle ---

bool Rigidbody2D::IsDuplicate() const { return gameObject()->GetComponent<Rigidbody2D>() != this; }

// A duplicate returns before world_ and body_ are set, and the null checks on body_ in the other
// methods then keep it inert. The first successful call creates the body; later ones just switch
// it back on.
void Rigidbody2D::OnEnable() {
    if (IsDuplicate()) {
        if (!duplicateReported_)
            log::Error("physics",
                       "GameObject '{}' has more than one Rigidbody2D; the extra one does nothing",
                       gameObject()->name());
        // OnEnable can run many times for one component; the flag limits the error to the first.
        duplicateReported_ = true;
        return;
    }
    if (!world_) {
        Physics2D* physics = SystemOf<Physics2D>(engine(), "Physics2D");
        if (!physics) return;
        world_ = &physics->world();
    }
    if (!body_) {
        CreateBody();
        // Must follow CreateBody: the colliders need a body to move to.
        AdoptColliders();
        return;
    }
    UpdateEnabled();
}

void Rigidbody2D::OnDisable() {
    // Removing just the component keeps its colliders: OnDestroy moves them.
    if (!body_ || isDestroying()) return;
    UpdateEnabled();
}

void Rigidbody2D::OnDestroy() { DestroyBody(); }

// Applies the setters' limits again to the stored fields, replacing bad values with neutral ones.
// Mass is the one that logs, since a mass of 0 has no sensible meaning for a dynamic body.
void Rigidbody2D::CreateBody() {
    Pose pose = ReadPose(transform());
    if (!Finite(velocity_)) velocity_ = {};
    if (!std::isfinite(angularVelocity_)) angularVelocity_ = 0.0f;
    if (!std::isfinite(gravityScale_)) gravityScale_ = 1.0f;
    if (!std::isfinite(linearDrag_) || linearDrag_ < 0.0f) linearDrag_ = 0.0f;
    if (!std::isfinite(angularDrag_) || angularDrag_ < 0.0f) angularDrag_ = 0.0f;
    if (!std::isfinite(mass_) || mass_ <= 0.0f) {
        log::Error("physics", "Rigidbody2D on '{}': mass must be positive, got {}; using 1",
                   gameObject()->name(), mass_);
        mass_ = 1.0f;
    }
    b2BodyDef def;
    def.type = ToB2(bodyType_);
    // With a non-finite pose the definition keeps its defaults, so the body starts at the world
    // origin with angle 0.
    if (pose.finite) {
        def.position = ToB2(pose.position);
        def.angle = pose.degrees * kDegToRad;
    }
    def.linearVelocity = ToB2(velocity_);
    // Degrees to radians: 90 degrees per second becomes about 1.571.
    def.angularVelocity = angularVelocity_ * kDegToRad;
    def.linearDamping = linearDrag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = fixedRotation_;
    // The body may be created switched off, for example with simulated set to false; UpdateEnabled
    // turns it on later.
    def.enabled = simulated_ && isActiveAndEnabled();
    body_ = world_->world.CreateBody(&def);
    // Taken from the definition and not from the pose, so the record matches where the body really
    // is even when the pose was not finite.
    writtenPosition_ = ToVec2(def.position);
    writtenAngle_ = def.angle;
    syncedVersion_ = transform().version();
    physics_detail::StoreLinear(syncedLinear_, physics_detail::RelativeTo(pose, pose.world));
    World::ListAdd(world_->bodies, *this, listIndex_);
    // No fixtures exist yet, so this gives the body its set mass at the origin; AdoptColliders
    // repeats it once shapes are in place.
    ApplyMass();
}

void Rigidbody2D::AdoptColliders() {
    // Colliders enabled before this body existed sit on their own static
    // bodies (or an outer body): move those that belong here.
    for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>()) {
        // Skips colliders that have no body yet, are already here, or belong to another
        // Rigidbody2D, such as one nearer to them in the hierarchy.
        if (!c->body_ || c->rigidbody_.get() == this || c->FindBody() != this) continue;
        c->Detach(true);
        c->Attach();
    }
    ApplyMass();
}

void Rigidbody2D::DestroyBody() {
    if (!body_) return;
    // Collected first because the list is read from the body's fixtures, which are gone once the
    // body is destroyed.
    std::vector<Collider2D*> colliders = attachedColliders();
    for (Collider2D* c : colliders) c->Detach(true);
    World::ListRemove(world_->bodies, listIndex_, &Rigidbody2D::listIndex_);
    // Box2D removes the joints too and says goodbye to each (World::SayGoodbye).
    world_->world.DestroyBody(body_);
    // Cleared before the colliders attach again, so code reached from Attach finds no body here
    // instead of a dangling pointer.
    body_ = nullptr;
    // Colliders left behind join the next body up, or stand on their own.
    for (Collider2D* c : colliders) {
        if (c->IsAlive() && c->isActiveAndEnabled() && !c->isDestroying()) {
            c->Attach();
        } else {
            // No Attach follows for this collider, so its open pairs are ended here.
            world_->EndPairsOf(*c);
            world_->CollidersLeaving(*c);
        }
    }
    world_->FlushIfIdle();
}

// Brings the body's enabled flag in line with `simulated` and the component's state. Returns early
// when nothing changes, so callers may call it freely.
void Rigidbody2D::UpdateEnabled() {
    if (!body_) return;
    bool want = simulated_ && isActiveAndEnabled();
    if (body_->IsEnabled() == want) return;
    if (want) {
        // The pose is taken before enabling, so the shapes re-enter the simulation where the
        // transform is now and not where the body was switched off.
        syncedVersion_ = transform().version();
        world_->TakeTransform(*this);
    }
    // Disabling ends the body's contacts; their Exit events go out at once.
    body_->SetEnabled(want);
    world_->FlushIfIdle();
}

void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Box2D's own mass pass moves the inertia to the centre of mass by
    // subtracting two nearly equal floats; for a small shape far from the
    // body's origin the result is 0 or less and Box2D aborts. The sums here
    // are in double, and the inertia about the centre has a floor.
    double mass = 0.0, cx = 0.0, cy = 0.0, inertia = 0.0;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        const Collider2D* collider = world_ ? world_->ColliderOf(f) : nullptr;
        const float density = collider ? collider->density() : 0.0f;
        // Written as a negated comparison so that NaN is skipped too; such shapes collide but add
        // no mass.
        if (!(density > 0.0f) || !std::isfinite(density)) continue;
        b2MassData part;
        f->GetShape()->ComputeMass(&part, density);
        mass += part.mass;
        cx += static_cast<double>(part.mass) * part.center.x;
        cy += static_cast<double>(part.mass) * part.center.y;
        // Box2D gives this inertia about the body's origin, so the parts can simply be added; the
        // shift to the common centre comes later.
        inertia += part.I;
    }
    b2MassData data;
    data.center.SetZero();
    data.mass = 0.0f;
    data.I = 0.0f;
    if (mass > 0.0) {
        cx /= mass;
        cy /= mass;
        // At least the inertia of the mass a millimetre from its centre.
        double central = std::max(inertia - mass * (cx * cx + cy * cy), mass * 1e-6);
        // A set mass keeps the shapes' distribution and scales it.
        const double scale = useAutoMass_ ? 1.0 : mass_ / mass;
        data.mass = static_cast<float>(mass * scale);
        data.center.Set(static_cast<float>(cx), static_cast<float>(cy));
        // Box2D subtracts mass * |center|^2 (in float) again; keep a margin
        // of a few units in the last place above it.
        const float offset = data.mass * b2Dot(data.center, data.center);
        // The gap between neighbouring floats grows with the offset: at 18 it is about 0.0000019,
        // making the margin about 0.000015.
        const float margin = 8.0f * (std::nextafter(offset, INFINITY) - offset);
        data.I = offset + std::max(static_cast<float>(central * scale), margin);
    } else if (!useAutoMass_) {
        // No shape has weight: the set mass sits at the body's origin without inertia, so torque
        // cannot turn the body.
        data.mass = mass_;
    }
    // Box2D takes a mass of 0 or less as 1; it must then get no inertia.
    if (!(data.mass > 0.0f)) data.I = 0.0f;
    if (!std::isfinite(data.mass) || !std::isfinite(data.I) || !std::isfinite(data.center.x) ||
        !std::isfinite(data.center.y)) {
        // Densities or a set mass too large for float: a unit point mass.
        data.mass = 1.0f;
        data.center.SetZero();
        data.I = 0.0f;
    }
    body_->SetMassData(&data);
}

std::vector<Collider2D*> Rigidbody2D::attachedColliders() const {
    std::vector<Collider2D*> out;
    CollectAttachedColliders(out);
    return out;
}

// One collider can own several fixtures, as when its polygon was split into triangles, hence the
// search for repeats. A collider without fixtures is not listed. `out` is emptied even when there
// is no body.
void Rigidbody2D::CollectAttachedColliders(std::vector<Collider2D*>& out) const {
    out.clear();
    if (!body_ || !world_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = world_->ColliderOf(f);
            c && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
}

// --- Settings ---

void Rigidbody2D::SetBodyType(BodyType2D type) {
    // Avoids re-making the contacts for nothing.
    if (type == bodyType_) return;
    bodyType_ = type;
    if (!body_) return;
    // Box2D re-makes the contacts; pairs that still touch see no Exit/Enter.
    for (Collider2D* c : attachedColliders()) world_->KeepPairsOf(*c);
    // Box2D resets the mass data when the type changes, so ApplyMass must come after this. Turning
    // static also zeroes the velocities.
    body_->SetType(ToB2(type));
    ApplyMass();
    world_->FlushIfIdle();
}

float Rigidbody2D::mass() const {
    // Box2D keeps no mass for static and kinematic bodies, so for those the stored setting is
    // returned even in auto mode.
    if (useAutoMass_ && body_ && body_->GetType() == b2_dynamicBody) return body_->GetMass();
    return mass_;
}

void Rigidbody2D::SetMass(float mass) {
    if (!Check(*this, std::isfinite(mass) && mass > 0.0f, "mass must be positive")) return;
    mass_ = mass;
    ApplyMass();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
    useAutoMass_ = autoMass;
    ApplyMass();
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!Check(*this, std::isfinite(scale), "gravity scale must be finite")) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // A sleeping body is not integrated and would hang in place under the new gravity until
        // something else woke it.
        body_->SetAwake(true);
    }
}

void Rigidbody2D::SetLinearDrag(float drag) {
    if (!Check(*this, std::isfinite(drag) && drag >= 0.0f, "linear drag must be 0 or more")) return;
    linearDrag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!Check(*this, std::isfinite(drag) && drag >= 0.0f, "angular drag must be 0 or more"))
        return;
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (body_) {
        body_->SetFixedRotation(fixed);
        // Changing the flag makes Box2D recompute the mass from its fixtures; this puts the
        // component's own figures back.
        ApplyMass();
    }
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    UpdateEnabled();
}

// --- Motion ---

Vec2 Rigidbody2D::velocity() const {
    return body_ ? ToVec2(body_->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    if (!Check(*this, Finite(velocity), "velocity must be finite")) return;
    // Stored with or without a body, since CreateBody starts from this value.
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!Check(*this, std::isfinite(degreesPerSecond), "angular velocity must be finite")) return;
    angularVelocity_ = degreesPerSecond;
    if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

Vec2 Rigidbody2D::position() const {
    // After code moves the transform, this still gives the body's old place until the next step.
    return body_ ? ToVec2(body_->GetPosition()) : transform().position().xy();
}

float Rigidbody2D::rotation() const {
    // Box2D does not wrap the angle, so a body that has spun twice can report 720.
    return body_ ? body_->GetAngle() * kRadToDeg : transform().rotation();
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
    return body_ ? ToVec2(body_->GetWorldCenter()) : transform().position().xy();
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    // Without a body the force is dropped silently and not kept for later, unlike a velocity.
    if (!body_ || !Check(*this, Finite(force), "force must be finite")) return;
    // An impulse of 10 on a 2 kg body adds 5 m/s at once. The `true` wakes a sleeping body, which
    // would otherwise ignore the call.
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        body_->ApplyForceToCenter(ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    if (!body_ ||
        !Check(*this, Finite(force) && Finite(worldPoint), "force and point must be finite"))
        return;
    // The turning part is the lever arm crossed with the vector: 2 N upwards, 3 m to the right of
    // the centre of mass, gives 6 N·m counter-clockwise.
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
    else
        body_->ApplyForce(ToB2(force), ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    // A body with fixed rotation or without inertia accepts the call but does not turn.
    if (!body_ || !Check(*this, std::isfinite(torque), "torque must be finite")) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyAngularImpulse(torque, true);
    else
        body_->ApplyTorque(torque, true);
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
    if (!Check(*this, Finite(worldPosition), "MovePosition target must be finite")) return;
    // Nothing moves here: the target and its flag wait for the step, and a later call before then
    // replaces the target. Works without a body too.
    movePosition_ = worldPosition;
    hasMovePosition_ = true;
}

void Rigidbody2D::MoveRotation(float worldDegrees) {
    if (!Check(*this, std::isfinite(worldDegrees), "MoveRotation target must be finite")) return;
    moveRotation_ = worldDegrees;
    // Has its own flag, so a turn can be requested without a move and the other way round.
    hasMoveRotation_ = true;
}

// Without a body this is false, so IsAwake reports true.
bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody2D::Sleep() {
    // Box2D also zeroes the velocities and pending forces when a body is put to sleep, so waking
    // it does not resume the old motion.
    if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

}  // namespace engine
