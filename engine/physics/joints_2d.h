// Joints between the Rigidbody2D on the joint's object and a connected
// Rigidbody2D, or a fixed point of the world when `connectedBody` is empty.
//
// `anchor` is a point in the joint object's local space (scale included);
// `connectedAnchor` is in the connected body's object's local space, or in
// world space without a connected body. With autoConfigureConnectedAnchor
// (the default for hinges and fixed joints) the connected anchor is put where
// the anchor is when the joint is made, so the bodies keep their places; a
// distance joint keeps its connected anchor (default: the connected body's
// origin) and measures the distance between the two.
//
// The joint is made when it is enabled and its object's Rigidbody2D has a
// body (at once, or at the next step when the body comes later); it is
// removed when disabled or destroyed, and when either body is destroyed. A
// joint whose connected body was destroyed stays broken (isConnected false)
// until SetConnectedBody gives it another one. Changing a setting remakes
// the joint from the bodies' current places.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class b2Joint;

namespace engine {

template <typename T>
class ComponentType;
class Rigidbody2D;

namespace physics_detail {
struct World;
struct JointFrame;
}  // namespace physics_detail

class Joint2D : public Component {
public:
    explicit Joint2D(bool autoConfigureConnectedAnchor = true)
        : autoConfigureConnectedAnchor_(autoConfigureConnectedAnchor) {}
    ~Joint2D() override;

    /// Template fields shared by every joint: connectedBody, anchor,
    /// connectedAnchor, autoConfigureConnectedAnchor, enableCollision.
    static void Reflect(ComponentType<Joint2D>& type);

    /// The other body; empty joins the body to the world.
    Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
    /// Connects to `body` (null: the world) and remakes the joint.
    void SetConnectedBody(Rigidbody2D* body);
    /// Anchor in this object's local space, metres.
    Vec2 anchor() const { return anchor_; }
    /// Moves the anchor and remakes the joint.
    void SetAnchor(Vec2 anchor);
    /// Anchor on the connected body (its local space) or in the world.
    Vec2 connectedAnchor() const { return connectedAnchor_; }
    /// Moves the connected anchor (kept only without autoConfigureConnectedAnchor).
    void SetConnectedAnchor(Vec2 anchor);
    /// The connected anchor is put where the anchor is when the joint is made.
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    /// Sets it and remakes the joint.
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    /// The two joined bodies may collide with each other (default false).
    bool enableCollision() const { return enableCollision_; }
    /// Sets it and remakes the joint.
    void SetEnableCollision(bool enable);

    /// True while the joint exists in the world.
    bool isConnected() const { return joint_ != nullptr; }
    /// World position of the anchor on this body, metres.
    Vec2 worldAnchor() const;
    /// World position of the anchor on the connected body (or the world), metres.
    Vec2 worldConnectedAnchor() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// Creates the Box2D joint for `frame` (both anchors resolved).
    virtual b2Joint* Create(const physics_detail::JointFrame& frame) = 0;
    /// Remakes the joint after a setting changed (no-op while not connected).
    void SettingsChanged();
    b2Joint* joint() const { return joint_; }

private:
    friend struct physics_detail::World;

    // Makes the joint if both bodies are ready; true when it exists afterwards.
    bool TryCreate();
    void DestroyJoint();
    void Queue();

    Ref<Rigidbody2D> connectedBody_;
    Vec2 anchor_;
    Vec2 connectedAnchor_;
    bool autoConfigureConnectedAnchor_;
    bool enableCollision_ = false;

    physics_detail::World* world_ = nullptr;
    b2Joint* joint_ = nullptr;
    uintptr_t handle_ = 0;
    bool queued_ = false;
    bool selfConnectionReported_ = false;
};

/// Holds the two bodies at one point and lets them turn (a hinge or pin).
class HingeJoint2D final : public Joint2D {
public:
    std::string_view typeName() const override { return "HingeJoint2D"; }
    /// Template fields: those of Joint2D, useLimits, lowerAngle, upperAngle,
    /// useMotor, motorSpeed, maxMotorTorque.
    static void Reflect(ComponentType<HingeJoint2D>& type);

    /// Limits of this body's rotation relative to the connected one, degrees,
    /// zero where the joint was made.
    bool useLimits() const { return useLimits_; }
    /// Turns the limits on or off (applies at once).
    void SetUseLimits(bool use);
    /// Lower limit, degrees.
    float lowerAngle() const { return lowerAngle_; }
    /// Upper limit, degrees.
    float upperAngle() const { return upperAngle_; }
    /// Sets both limits; a reversed pair is swapped.
    void SetLimits(float lowerDegrees, float upperDegrees);
    /// Motor turning this body at `motorSpeed` degrees/s with at most `maxMotorTorque` N·m.
    bool useMotor() const { return useMotor_; }
    /// Turns the motor on or off (applies at once).
    void SetUseMotor(bool use);
    /// Motor speed, degrees per second.
    float motorSpeed() const { return motorSpeed_; }
    /// Sets the motor speed (applies at once).
    void SetMotorSpeed(float degreesPerSecond);
    /// Most torque the motor uses, N·m (default 10000).
    float maxMotorTorque() const { return maxMotorTorque_; }
    /// Sets it (>= 0; applies at once).
    void SetMaxMotorTorque(float torque);

    /// Current rotation of this body relative to the connected one, degrees.
    float jointAngle() const;

protected:
    b2Joint* Create(const physics_detail::JointFrame& frame) override;

private:
    bool useLimits_ = false;
    float lowerAngle_ = 0.0f;
    float upperAngle_ = 0.0f;
    bool useMotor_ = false;
    float motorSpeed_ = 0.0f;
    float maxMotorTorque_ = 10000.0f;
};

/// Keeps the two anchors at a distance (a rod, or a rope with maxDistanceOnly).
class DistanceJoint2D final : public Joint2D {
public:
    DistanceJoint2D() : Joint2D(false) {}
    std::string_view typeName() const override { return "DistanceJoint2D"; }
    /// Template fields: those of Joint2D, distance, autoConfigureDistance, maxDistanceOnly.
    static void Reflect(ComponentType<DistanceJoint2D>& type);

    /// Distance between the anchors, metres. Setting it turns autoConfigureDistance off.
    float distance() const { return distance_; }
    /// Sets the distance (positive) and remakes the joint.
    void SetDistance(float distance);
    /// With autoConfigureDistance (default) the distance is measured when the joint is made.
    bool autoConfigureDistance() const { return autoConfigureDistance_; }
    /// Sets it and remakes the joint.
    void SetAutoConfigureDistance(bool autoConfigure);
    /// The anchors may come closer than `distance` (a rope).
    bool maxDistanceOnly() const { return maxDistanceOnly_; }
    /// Sets it and remakes the joint.
    void SetMaxDistanceOnly(bool maxOnly);

protected:
    b2Joint* Create(const physics_detail::JointFrame& frame) override;

private:
    float distance_ = 1.0f;
    bool autoConfigureDistance_ = true;
    bool maxDistanceOnly_ = false;
};

/// Glues the two bodies together at their current relative place.
class FixedJoint2D final : public Joint2D {
public:
    std::string_view typeName() const override { return "FixedJoint2D"; }
    /// Template fields: those of Joint2D.
    static void Reflect(ComponentType<FixedJoint2D>& type);

protected:
    b2Joint* Create(const physics_detail::JointFrame& frame) override;
};

}  // namespace engine
