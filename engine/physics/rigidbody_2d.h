// Rigidbody2D: puts its object under the control of the physics world.
//
// The colliders of the object and of its descendants (down to the next
// Rigidbody2D) become the shapes of this body. Dynamic bodies move under
// forces and write their world position and z rotation back to the
// transform after each step; kinematic bodies move by velocity or by
// MovePosition/MoveRotation and are not pushed; static bodies do not move
// unless their transform is moved. Moving the transform by code (or moving
// a parent) teleports the body at the next step.
//
// The body is created when the component is first enabled; settings made
// before that are kept and applied then. Deactivating the object takes the
// body out of the simulation (its contacts end with Exit events); destroying
// the component or the object removes the body and its joints, and the
// colliders left behind attach to the next Rigidbody2D above them or become
// static. One Rigidbody2D per object: a second one is ignored with an error.
// Units: metres, seconds, kilograms, degrees.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace engine {

template <typename T>
class ComponentType;

namespace physics_detail {
struct World;
}

/// How a body is simulated.
enum class BodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// How AddForce applies its vector.
enum class ForceMode2D {
    /// A force in newtons acting for the next fixed step only.
    Force = 0,
    /// An impulse in newton-seconds, changing the velocity at once.
    Impulse = 1,
};

class Rigidbody2D final : public Component {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    std::string_view typeName() const override { return "Rigidbody2D"; }
    /// Template fields: bodyType, mass, useAutoMass, gravityScale, linearDrag,
    /// angularDrag, fixedRotation, simulated.
    static void Reflect(ComponentType<Rigidbody2D>& type);

    /// Dynamic (default), Kinematic or Static; may change at run time (the
    /// body's contacts are re-made; touching pairs see no Exit/Enter).
    BodyType2D bodyType() const { return bodyType_; }
    /// Changes the type now (or at creation).
    void SetBodyType(BodyType2D type);

    /// Mass in kg (default 1), spread over the colliders by their densities.
    /// With useAutoMass the mass comes from the colliders' densities instead.
    float mass() const;
    /// Sets the mass (positive, else refused with an error).
    void SetMass(float mass);
    /// The mass comes from the colliders' densities and areas.
    bool useAutoMass() const { return useAutoMass_; }
    /// Sets it and recomputes the mass.
    void SetUseAutoMass(bool autoMass);

    /// Multiplier of the world's gravity for this body (default 1).
    float gravityScale() const { return gravityScale_; }
    /// Sets it (finite) and wakes the body.
    void SetGravityScale(float scale);
    /// Linear damping, 1/s (default 0).
    float linearDrag() const { return linearDrag_; }
    /// Sets it (>= 0).
    void SetLinearDrag(float drag);
    /// Angular damping, 1/s (default 0.05).
    float angularDrag() const { return angularDrag_; }
    /// Sets it (>= 0).
    void SetAngularDrag(float drag);
    /// The body never rotates.
    bool fixedRotation() const { return fixedRotation_; }
    /// Sets it.
    void SetFixedRotation(bool fixed);
    /// False takes the body (and its colliders) out of the simulation.
    bool simulated() const { return simulated_; }
    /// Takes the body out (contacts end with Exit events) or puts it back at its transform.
    void SetSimulated(bool simulated);

    /// Linear velocity of the centre of mass, m/s.
    Vec2 velocity() const;
    /// Sets the velocity (finite; kept until the body exists).
    void SetVelocity(Vec2 velocity);
    /// Angular velocity, degrees per second (counter-clockwise positive).
    float angularVelocity() const;
    /// Sets the angular velocity (finite).
    void SetAngularVelocity(float degreesPerSecond);

    /// World position of the body origin (the object's position), metres.
    Vec2 position() const;
    /// World z rotation, degrees.
    float rotation() const;
    /// World centre of mass, metres.
    Vec2 worldCenterOfMass() const;

    /// Adds a force (acting for the next fixed step) or an impulse at the
    /// centre of mass. No effect on non-dynamic bodies.
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    /// The same at a world point, which also turns the body.
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    /// Torque in N·m (or angular impulse in N·m·s).
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    /// Moves the body to `worldPosition` during the next step, with the
    /// velocity that gets it there (so it pushes what it meets); a static
    /// body is teleported. Meant for kinematic bodies.
    void MovePosition(Vec2 worldPosition);
    /// Turns the body to `worldDegrees` during the next step (as MovePosition).
    void MoveRotation(float worldDegrees);

    /// True while the solver has put the body to sleep.
    bool IsSleeping() const;
    /// False while sleeping.
    bool IsAwake() const { return !IsSleeping(); }
    /// Puts the body to sleep until something touches or moves it.
    void Sleep();
    /// Wakes the body.
    void WakeUp();

    /// Colliders whose shapes belong to this body.
    std::vector<Collider2D*> attachedColliders() const;
    /// The same into `out` (emptied first), reusing its memory.
    void CollectAttachedColliders(std::vector<Collider2D*>& out) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct physics_detail::World;
    friend class Collider2D;
    friend class Joint2D;

    void CreateBody();
    void DestroyBody();
    void ApplyMass();
    void AdoptColliders();
    void UpdateEnabled();
    bool IsDuplicate() const;

    // Settings (template fields).
    BodyType2D bodyType_ = BodyType2D::Dynamic;
    float mass_ = 1.0f;
    bool useAutoMass_ = false;
    float gravityScale_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool fixedRotation_ = false;
    bool simulated_ = true;
    // Velocities kept while there is no body.
    Vec2 velocity_;
    float angularVelocity_ = 0.0f;

    // Run-time state, owned by the physics world.
    physics_detail::World* world_ = nullptr;
    b2Body* body_ = nullptr;
    int listIndex_ = -1;
    unsigned syncedVersion_ = 0;            // transform version the body last agreed with
    float syncedLinear_[4] = {1, 0, 0, 1};  // scale part of the transform at the last shape build
    Vec2 writtenPosition_;                  // last pose the body and transform agreed on
    float writtenAngle_ = 0.0f;             // radians
    bool duplicateReported_ = false;
    bool badTransformReported_ = false;
    // MovePosition / MoveRotation.
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vec2 movePosition_;
    float moveRotation_ = 0.0f;
    bool driven_ = false;  // velocity set by a move for this step
    Vec2 drivenSavedVelocity_;
    float drivenSavedAngular_ = 0.0f;
};

}  // namespace engine
