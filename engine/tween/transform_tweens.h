// Tweens of a GameObject's transform. Each targets the object (so
// KillTweensOf(object) stops it, and it ends silently with the object) and
// uses the manager of the object's engine.
//
//   TweenLocalScale(*button, 1.1f, 0.05f).OnComplete([b = Ref(button)] { ... });
//   TweenPath(*root, points, length / speed).SetEase(Ease::Linear)
//       .OnWaypoint([this](int i) { CheckDirection(i); });
//
// Fades of sprites and images are a generic tween of their colour or alpha:
//   Tweens()->To<float>([s] { return s->alpha(); }, [s](float a) { s->SetAlpha(a); }, 0.0f, 0.25f)
//       .SetTarget(s);                                   // s: Ref<SpriteRenderer>
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

/// Moves the world position to `end` over `duration` seconds.
Tween TweenPosition(GameObject& object, Vec3 end, float duration);
/// Moves the local position (relative to the parent) to `end`.
Tween TweenLocalPosition(GameObject& object, Vec3 end, float duration);
/// Moves the world position from where it is at the start through `points`
/// (world units) along straight segments; OnWaypoint reports each point
/// reached by its index in `points`. A linear ease gives constant speed;
/// SetSpeedBased makes `duration` a speed in units per second.
Tween TweenPath(GameObject& object, std::vector<Vec3> points, float duration);
/// Scales the local scale to `end`.
Tween TweenLocalScale(GameObject& object, Vec3 end, float duration);
/// Scales the local scale to (s, s, s).
Tween TweenLocalScale(GameObject& object, float uniformEnd, float duration);
/// Turns the world 2D rotation to `endDeg` degrees.
Tween TweenRotation(GameObject& object, float endDeg, float duration,
                    RotateMode mode = RotateMode::Shortest);
/// Turns the local 2D rotation (z Euler angle) to `endDeg` degrees.
Tween TweenLocalRotation(GameObject& object, float endDeg, float duration,
                         RotateMode mode = RotateMode::Shortest);

}  // namespace engine
