/*
 * Makes, remakes and removes the Box2D joints behind the joint components. OnEnable and
 * SettingsChanged call TryCreate, which resolves both bodies and anchors into a JointFrame and
 * passes it to the concrete joint's Create. When that fails, Queue puts the component into the
 * world's pendingJoints for another try at a later step. Body A is the connected body, or the
 * world's static anchor body, and body B is the joint's own; the anchor getters and the sign of
 * angles rely on that order.
 */
#include "engine/physics/joints_2d.h"

#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_detail::JointFrame;
using physics_detail::ToB2;
using physics_detail::ToVec2;

Joint2D::~Joint2D() = default;

// --- Lifecycle ---

void Joint2D::OnEnable() {
    // The world is looked up once and kept for later enables. Without a Physics2D system world_
    // stays null, and TryCreate, Queue and SettingsChanged then do nothing.
    if (!world_) {
        Physics2D* physics = SystemOf<Physics2D>(engine(), "Physics2D");
        if (!physics) return;
        world_ = &physics->world();
    }
    if (!TryCreate()) Queue();
}

void Joint2D::OnDisable() { DestroyJoint(); }

void Joint2D::OnDestroy() {
    // The joint goes before its handle: a freed slot can be given to another component, and a
    // joint still carrying the old number would then lead to the wrong owner.
    DestroyJoint();
    if (world_) world_->RemoveHandle(handle_);
}

void Joint2D::Queue() {
    if (queued_ || !world_) return;
    queued_ = true;
    world_->pendingJoints.emplace_back(this);
}

// False leaves joint_ null, which tells the callers to queue the component. An existing joint is
// left untouched, so changed settings need DestroyJoint first.
bool Joint2D::TryCreate() {
    if (joint_) return true;
    if (!world_ || !isActiveAndEnabled()) return false;
    Rigidbody2D* own = gameObject()->GetComponent<Rigidbody2D>();
    if (!own || !own->body_) return false;
    Rigidbody2D* other = connectedBody_.get();
    // A connected body that was set and then destroyed leaves the joint broken.
    if (!other && connectedBody_.getUnchecked()) return false;
    if (other && !other->body_) return false;
    if (other == own) {
        // A queued joint is tried again at each step, so the flag limits this error to one per
        // component.
        if (!selfConnectionReported_)
            log::Error("physics", "{} on '{}' is connected to its own body; no joint made",
                       typeName(), gameObject()->name());
        selfConnectionReported_ = true;
        return false;
    }
    // Anchors are placed from the transforms, so both bodies must agree with theirs.
    world_->SyncBody(*own);
    if (other) world_->SyncBody(*other);

    Vec2 worldAnchor = transform().TransformPoint({anchor_.x, anchor_.y, 0.0f}).xy();
    Vec2 worldConnected;
    if (autoConfigureConnectedAnchor_) {
        // Both anchors start at the same world point, and the stored connectedAnchor_ is
        // overwritten to match. With worldAnchor (5, 2) and an unrotated, unscaled connected
        // object at (3, 2), it becomes (2, 0).
        worldConnected = worldAnchor;
        connectedAnchor_ = other ? other->transform()
                                       .InverseTransformPoint({worldAnchor.x, worldAnchor.y, 0.0f})
                                       .xy()
                                 : worldAnchor;
    } else {
        worldConnected = other ? other->transform()
                                     .TransformPoint({connectedAnchor_.x, connectedAnchor_.y, 0.0f})
                                     .xy()
                               : connectedAnchor_;
    }
    JointFrame frame;
    frame.own = own->body_;
    // A Box2D joint needs two bodies, so the static worldAnchor body takes the place of a missing
    // connected one.
    frame.connected = other ? other->body_ : world_->worldAnchor;
    frame.worldAnchor = ToB2(worldAnchor);
    frame.worldConnectedAnchor = ToB2(worldConnected);
    frame.collide = enableCollision_;
    joint_ = Create(frame);
    if (!joint_) return false;
    // The slot is taken once and kept when the joint is remade; JointOf uses it to get from the
    // Box2D joint back to this component.
    if (handle_ == 0) handle_ = world_->AddHandle(*this);
    joint_->GetUserData().pointer = handle_;
    return true;
}

void Joint2D::DestroyJoint() {
    // This cancels a waiting request. The entry itself stays in pendingJoints until
    // BuildPendingJoints finds the flag off and drops it.
    queued_ = false;
    if (!joint_) return;
    world_->world.DestroyJoint(joint_);
    joint_ = nullptr;
}

void Joint2D::SettingsChanged() {
    // A disabled joint only keeps the new value, which is used when OnEnable creates it.
    if (!world_ || !isActiveAndEnabled()) return;
    DestroyJoint();
    if (!TryCreate()) Queue();
}

// --- Settings ---

void Joint2D::SetConnectedBody(Rigidbody2D* body) {
    connectedBody_ = Ref<Rigidbody2D>(body);
    SettingsChanged();
}

void Joint2D::SetAnchor(Vec2 anchor) {
    anchor_ = anchor;
    SettingsChanged();
}

void Joint2D::SetConnectedAnchor(Vec2 anchor) {
    connectedAnchor_ = anchor;
    SettingsChanged();
}

void Joint2D::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    autoConfigureConnectedAnchor_ = autoConfigure;
    SettingsChanged();
}

void Joint2D::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    SettingsChanged();
}

Vec2 Joint2D::worldAnchor() const {
    // The live joint is asked first because its anchors follow the bodies, while the transforms
    // are written only after a step.
    if (joint_) return ToVec2(joint_->GetAnchorB());
    return transform().TransformPoint({anchor_.x, anchor_.y, 0.0f}).xy();
}

Vec2 Joint2D::worldConnectedAnchor() const {
    if (joint_) return ToVec2(joint_->GetAnchorA());
    if (Rigidbody2D* other = connectedBody_.get())
        return other->transform()
            .TransformPoint({connectedAnchor_.x, connectedAnchor_.y, 0.0f})
            .xy();
    return connectedAnchor_;
}

// --- HingeJoint2D ---

b2Joint* HingeJoint2D::Create(const JointFrame& frame) {
    b2RevoluteJointDef def;
    def.bodyA = frame.connected;
    def.bodyB = frame.own;
    def.localAnchorA = frame.connected->GetLocalPoint(frame.worldConnectedAnchor);
    def.localAnchorB = frame.own->GetLocalPoint(frame.worldAnchor);
    // Box2D subtracts this from the angle between the bodies, so the joint starts at zero. With
    // the own body at 50 degrees and the connected one at 20, the reference is 30; turning the own
    // body to 65 then gives a joint angle of 15.
    def.referenceAngle = frame.own->GetAngle() - frame.connected->GetAngle();
    def.collideConnected = frame.collide;
    def.enableLimit = useLimits_;
    // Template values are not checked on the way in: Box2D needs lower <= upper.
    if (lowerAngle_ > upperAngle_) std::swap(lowerAngle_, upperAngle_);
    def.lowerAngle = lowerAngle_ * kDegToRad;
    def.upperAngle = upperAngle_ * kDegToRad;
    def.enableMotor = useMotor_;
    def.motorSpeed = motorSpeed_ * kDegToRad;
    def.maxMotorTorque = maxMotorTorque_;
    return frame.own->GetWorld()->CreateJoint(&def);
}

void HingeJoint2D::SetUseLimits(bool use) {
    useLimits_ = use;
    // The live joint is changed in place, without SettingsChanged, since a remake would make the
    // current angle the new zero.
    if (auto* j = static_cast<b2RevoluteJoint*>(joint())) j->EnableLimit(use);
}

void HingeJoint2D::SetLimits(float lowerDegrees, float upperDegrees) {
    if (!std::isfinite(lowerDegrees) || !std::isfinite(upperDegrees)) {
        log::Error("physics", "HingeJoint2D on '{}': limits must be finite; kept [{}, {}]",
                   gameObject()->name(), lowerAngle_, upperAngle_);
        return;
    }
    // A reversed pair is put in order before it is stored, so (30, -45) becomes the range [-45,
    // 30].
    if (lowerDegrees > upperDegrees) std::swap(lowerDegrees, upperDegrees);
    lowerAngle_ = lowerDegrees;
    upperAngle_ = upperDegrees;
    if (auto* j = static_cast<b2RevoluteJoint*>(joint()))
        j->SetLimits(lowerAngle_ * kDegToRad, upperAngle_ * kDegToRad);
}

void HingeJoint2D::SetUseMotor(bool use) {
    useMotor_ = use;
    if (auto* j = static_cast<b2RevoluteJoint*>(joint())) j->EnableMotor(use);
}

void HingeJoint2D::SetMotorSpeed(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    motorSpeed_ = degreesPerSecond;
    if (auto* j = static_cast<b2RevoluteJoint*>(joint()))
        j->SetMotorSpeed(degreesPerSecond * kDegToRad);
}

void HingeJoint2D::SetMaxMotorTorque(float torque) {
    if (!std::isfinite(torque) || torque < 0.0f) return;
    maxMotorTorque_ = torque;
    if (auto* j = static_cast<b2RevoluteJoint*>(joint())) j->SetMaxMotorTorque(torque);
}

// Reads 0 while no joint exists, which looks the same as a hinge at its starting angle;
// isConnected tells them apart.
float HingeJoint2D::jointAngle() const {
    auto* j = static_cast<b2RevoluteJoint*>(joint());
    return j ? j->GetJointAngle() * kRadToDeg : 0.0f;
}

// --- DistanceJoint2D ---

b2Joint* DistanceJoint2D::Create(const JointFrame& frame) {
    b2DistanceJointDef def;
    def.bodyA = frame.connected;
    def.bodyB = frame.own;
    def.localAnchorA = frame.connected->GetLocalPoint(frame.worldConnectedAnchor);
    def.localAnchorB = frame.own->GetLocalPoint(frame.worldAnchor);
    def.collideConnected = frame.collide;
    if (autoConfigureDistance_)
        distance_ = b2Distance(frame.worldAnchor, frame.worldConnectedAnchor);
    // Coinciding anchors measure 0, and a non-finite distance_ may be stored; both end up at the
    // slop, so Box2D gets a positive length.
    float length = std::isfinite(distance_) ? std::max(distance_, b2_linearSlop) : b2_linearSlop;
    // Equal minimum and maximum make a rod. Anchors 3 m apart give 3 for both, while with
    // maxDistanceOnly_ only the maximum is 3 and the anchors may close in.
    def.length = length;
    def.maxLength = length;
    // Box2D keeps the two apart by its slop at least; a rope may slacken to that.
    def.minLength = maxDistanceOnly_ ? b2_linearSlop : length;
    return frame.own->GetWorld()->CreateJoint(&def);
}

void DistanceJoint2D::SetDistance(float distance) {
    if (!std::isfinite(distance) || distance <= 0.0f) {
        log::Error("physics", "DistanceJoint2D on '{}': distance must be positive, got {}; kept {}",
                   gameObject()->name(), distance, distance_);
        return;
    }
    distance_ = distance;
    // With this still on, Create would measure the anchors again and overwrite the distance just
    // set.
    autoConfigureDistance_ = false;
    SettingsChanged();
}

void DistanceJoint2D::SetAutoConfigureDistance(bool autoConfigure) {
    autoConfigureDistance_ = autoConfigure;
    SettingsChanged();
}

void DistanceJoint2D::SetMaxDistanceOnly(bool maxOnly) {
    maxDistanceOnly_ = maxOnly;
    SettingsChanged();
}

// --- FixedJoint2D ---

b2Joint* FixedJoint2D::Create(const JointFrame& frame) {
    b2WeldJointDef def;
    def.bodyA = frame.connected;
    def.bodyB = frame.own;
    def.localAnchorA = frame.connected->GetLocalPoint(frame.worldConnectedAnchor);
    def.localAnchorB = frame.own->GetLocalPoint(frame.worldAnchor);
    // The weld holds the relative angle found at creation; a reference of 0 would pull the bodies
    // to equal angles.
    def.referenceAngle = frame.own->GetAngle() - frame.connected->GetAngle();
    def.collideConnected = frame.collide;
    return frame.own->GetWorld()->CreateJoint(&def);
}

}  // namespace engine
