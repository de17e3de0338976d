// Everything game code needs from the 2D physics: the world and its queries,
// bodies, colliders, joints and the project settings.
#pragma once

#include "engine/physics/collider_2d.h"
#include "engine/physics/colliders_2d.h"
#include "engine/physics/joints_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigidbody_2d.h"
