/*
 * Describes the physics components to the template system: which stored fields a template may set,
 * under which names, and which component types exist. Each Reflect function hands pairs of name
 * and member pointer to a type description, and derived colliders and joints start from their
 * base's list before adding their own. RegisterPhysicsTypes enters the concrete types in the
 * shared TypeRegistry. The quoted names are what templates spell out, so changing one breaks the
 * templates that use it.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/character_controller_2d.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/joints_2d.h"
#include "engine/resources/record_type.h"
#include "engine/resources/type_registry.h"

namespace engine {

template <>
const std::vector<std::pair<const char*, BodyType2D>>& EnumNames<BodyType2D>::Table() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. A new BodyType2D value needs a row here to have a name in templates.
    static const std::vector<std::pair<const char*, BodyType2D>> table{
        {"Dynamic", BodyType2D::Dynamic},
        {"Kinematic", BodyType2D::Kinematic},
        {"Static", BodyType2D::Static}};
    return table;
}

void PhysicsMaterial2D::Reflect(RecordType<PhysicsMaterial2D>& t) {
    t.Field("friction", &PhysicsMaterial2D::friction)
        .Field("bounciness", &PhysicsMaterial2D::bounciness);
}

// Only settings are listed. The velocities, the Box2D body pointer and the sync state stay out
// because they belong to a running body, not to a template.
void Rigidbody2D::Reflect(ComponentType<Rigidbody2D>& t) {
    t.Field("bodyType", &Rigidbody2D::bodyType_)
        .Field("mass", &Rigidbody2D::mass_)
        .Field("useAutoMass", &Rigidbody2D::useAutoMass_)
        .Field("gravityScale", &Rigidbody2D::gravityScale_)
        .Field("linearDrag", &Rigidbody2D::linearDrag_)
        .Field("angularDrag", &Rigidbody2D::angularDrag_)
        .Field("fixedRotation", &Rigidbody2D::fixedRotation_)
        .Field("simulated", &Rigidbody2D::simulated_);
}

// Lengths and points in this file go through GeometryField, while plain numbers, flags and
// references such as density or isTrigger use Field; keep to that split when adding a field.
void Collider2D::Reflect(ComponentType<Collider2D>& t) {
    t.Field("isTrigger", &Collider2D::isTrigger_)
        .GeometryField("offset", &Collider2D::offset_)
        .Field("density", &Collider2D::density_)
        .Field("material", &Collider2D::material_);
}

void BoxCollider2D::Reflect(ComponentType<BoxCollider2D>& t) {
    t.Inherit<Collider2D>().GeometryField("size", &BoxCollider2D::size_);
}

void CircleCollider2D::Reflect(ComponentType<CircleCollider2D>& t) {
    t.Inherit<Collider2D>().GeometryField("radius", &CircleCollider2D::radius_);
}

void PolygonCollider2D::Reflect(ComponentType<PolygonCollider2D>& t) {
    t.Inherit<Collider2D>().GeometryField("points", &PolygonCollider2D::points_);
}

void EdgeCollider2D::Reflect(ComponentType<EdgeCollider2D>& t) {
    t.Inherit<Collider2D>().GeometryField("points", &EdgeCollider2D::points_);
}

void Joint2D::Reflect(ComponentType<Joint2D>& t) {
    t.Field("connectedBody", &Joint2D::connectedBody_)
        .GeometryField("anchor", &Joint2D::anchor_)
        .GeometryField("connectedAnchor", &Joint2D::connectedAnchor_)
        .Field("autoConfigureConnectedAnchor", &Joint2D::autoConfigureConnectedAnchor_)
        .Field("enableCollision", &Joint2D::enableCollision_);
}

// The limits and motor values are angles, speeds and torques rather than lengths, hence plain
// Field throughout.
void HingeJoint2D::Reflect(ComponentType<HingeJoint2D>& t) {
    t.Inherit<Joint2D>()
        .Field("useLimits", &HingeJoint2D::useLimits_)
        .Field("lowerAngle", &HingeJoint2D::lowerAngle_)
        .Field("upperAngle", &HingeJoint2D::upperAngle_)
        .Field("useMotor", &HingeJoint2D::useMotor_)
        .Field("motorSpeed", &HingeJoint2D::motorSpeed_)
        .Field("maxMotorTorque", &HingeJoint2D::maxMotorTorque_);
}

void DistanceJoint2D::Reflect(ComponentType<DistanceJoint2D>& t) {
    t.Inherit<Joint2D>()
        .GeometryField("distance", &DistanceJoint2D::distance_)
        .Field("autoConfigureDistance", &DistanceJoint2D::autoConfigureDistance_)
        .Field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly_);
}

// Adds nothing of its own, but still has to pull in the Joint2D fields so that a template can set
// connectedBody and the anchors.
void FixedJoint2D::Reflect(ComponentType<FixedJoint2D>& t) { t.Inherit<Joint2D>(); }

// Collider2D and Joint2D are not registered themselves; their fields reach templates only through
// the concrete types below.
void RegisterPhysicsTypes() {
    TypeRegistry& r = TypeRegistry::Instance();
    // All of them cost the physics engine's step: a template holds only so many.
    r.Register<Rigidbody2D>("Rigidbody2D").MarkSimulated();
    r.Register<BoxCollider2D>("BoxCollider2D").MarkSimulated();
    r.Register<CircleCollider2D>("CircleCollider2D").MarkSimulated();
    r.Register<PolygonCollider2D>("PolygonCollider2D").MarkSimulated();
    r.Register<EdgeCollider2D>("EdgeCollider2D").MarkSimulated();
    r.Register<HingeJoint2D>("HingeJoint2D").MarkSimulated();
    r.Register<DistanceJoint2D>("DistanceJoint2D").MarkSimulated();
    r.Register<FixedJoint2D>("FixedJoint2D").MarkSimulated();
    r.Register<CharacterController2D>("CharacterController2D").MarkSimulated();
}

}  // namespace engine
