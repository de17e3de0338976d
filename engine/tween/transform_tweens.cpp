/*
 * Builds tweens that read and write a GameObject's transform. The public functions supply a getter
 * and setter pair or a local/world flag, and the shared helpers look up the manager from the
 * object's own engine, create the tween and set the object as its target. The lambdas run later,
 * from the manager, so they capture a Ref instead of the reference passed in. Without a manager
 * the result is an empty handle, on which chained calls do nothing.
 */
#include "engine/tween/transform_tweens.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

TweenManager* ManagerOf(GameObject& object) {
    return SystemOf<TweenManager>(object.scene().engine(), "TweenManager");
}

// The setters re-read the handle: the manager only calls them while the
// target lives, but a getter or setter must never touch a dead object.
template <typename T, typename Get, typename Set>
Tween TransformTween(GameObject& object, T end, float duration, Get get, Set set) {
    // The tween can outlive this call and the object, so the lambdas hold this Ref. Once the
    // object is gone the getter yields T{} and the setter writes nothing.
    Ref<GameObject> ref(&object);
    TweenManager* tweens = ManagerOf(object);
    if (!tweens) return {};
    return tweens
        ->To<T>([ref, get] { return ref ? get(ref->transform()) : T{}; },
                [ref, set](T value) {
                    if (ref) set(ref->transform(), value);
                },
                end, duration)
        .SetTarget(ref);
}

Tween RotationTween(GameObject& object, float endDeg, float duration, RotateMode mode, bool local) {
    Ref<GameObject> ref(&object);
    TweenManager* tweens = ManagerOf(object);
    // The early return comes before the manager is dereferenced; callers can still chain setters
    // on the empty handle.
    if (!tweens) return {};
    return tweens
        ->ToAngle(
            [ref, local] {
                if (!ref) return 0.0f;
                return local ? ref->transform().localRotation() : ref->transform().rotation();
            },
            [ref, local](float deg) {
                if (!ref) return;
                // Getter and setter must use the same space: a start angle read locally but
                // written as a world angle would make a child of a rotated parent jump.
                if (local)
                    ref->transform().SetLocalRotation(deg);
                else
                    ref->transform().SetRotation(deg);
            },
            endDeg, duration, mode)
        .SetTarget(ref);
}

}  // namespace

Tween TweenPosition(GameObject& object, Vec3 end, float duration) {
    return TransformTween<Vec3>(
        object, end, duration, [](Transform& t) { return t.position(); },
        [](Transform& t, Vec3 v) { t.SetPosition(v); });
}

Tween TweenLocalPosition(GameObject& object, Vec3 end, float duration) {
    return TransformTween<Vec3>(
        object, end, duration, [](Transform& t) { return t.localPosition(); },
        [](Transform& t, Vec3 v) { t.SetLocalPosition(v); });
}

Tween TweenPath(GameObject& object, std::vector<Vec3> points, float duration) {
    // A path takes a list of points where TransformTween takes one end value, so it repeats that
    // helper's steps around Path.
    Ref<GameObject> ref(&object);
    TweenManager* tweens = ManagerOf(object);
    if (!tweens) return {};
    return tweens
        ->Path([ref] { return ref ? ref->transform().position() : Vec3{}; },
               [ref](Vec3 p) {
                   if (ref) ref->transform().SetPosition(p);
               },
               std::move(points), duration)
        .SetTarget(ref);
}

Tween TweenLocalScale(GameObject& object, Vec3 end, float duration) {
    return TransformTween<Vec3>(
        object, end, duration, [](Transform& t) { return t.localScale(); },
        [](Transform& t, Vec3 v) { t.SetLocalScale(v); });
}

Tween TweenLocalScale(GameObject& object, float uniformEnd, float duration) {
    return TweenLocalScale(object, Vec3{uniformEnd, uniformEnd, uniformEnd}, duration);
}

Tween TweenRotation(GameObject& object, float endDeg, float duration, RotateMode mode) {
    return RotationTween(object, endDeg, duration, mode, false);
}

Tween TweenLocalRotation(GameObject& object, float endDeg, float duration, RotateMode mode) {
    // The final true selects local rotation for both reading and writing.
    return RotationTween(object, endDeg, duration, mode, true);
}

}  // namespace engine
