// Registration of the physics components with the template registry, and
// the names of their enums in templates ("bodyType": "Kinematic").
#pragma once

#include <utility>
#include <vector>

#include "engine/physics/rigidbody_2d.h"
#include "engine/resources/field_traits.h"

namespace engine {

template <>
const std::vector<std::pair<const char*, BodyType2D>>& EnumNames<BodyType2D>::Table();

/// Registers Rigidbody2D, BoxCollider2D, CircleCollider2D, PolygonCollider2D,
/// EdgeCollider2D, HingeJoint2D, DistanceJoint2D and FixedJoint2D under those
/// names. Safe to call more than once. Main thread only.
void RegisterPhysicsTypes();

}  // namespace engine
