/*
 * Turns a property of a UI element into a value tween. Each public function picks a getter and
 * setter pair for one component and passes it to ComponentTween, which starts the tween on the
 * engine's TweenManager and sets the component as its target. The returned Tween is the handle on
 * which the caller chains easing and callbacks.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// A value tween of a member of component C, reached through a Ref so that
// neither the getter nor the setter touches a destroyed component.
template <typename T, typename C, typename Get, typename Set>
Tween ComponentTween(C& component, T end, float duration, Get get, Set set) {
    // Both lambdas capture this Ref by value because they run long after the call has returned; a
    // captured C& would dangle once the component is destroyed.
    Ref<C> ref(&component);
    TweenManager* tweens = SystemOf<TweenManager>(component.engine(), "TweenManager");
    // Without a TweenManager the caller gets a default-constructed Tween and the component keeps
    // its present value.
    if (!tweens) return {};
    return tweens
        ->template To<T>([ref, get] { return ref ? get(*ref) : T{}; },
                         [ref, set](T value) {
                             if (ref) set(*ref, value);
                         },
                         end, duration)
        .SetTarget(ref);
}

}  // namespace

Tween TweenFade(Graphic& graphic, float endAlpha, float duration) {
    return ComponentTween<float>(
        graphic, endAlpha, duration, [](Graphic& g) { return g.alpha(); },
        [](Graphic& g, float a) { g.SetAlpha(a); });
}

Tween TweenFade(CanvasGroup& group, float endAlpha, float duration) {
    return ComponentTween<float>(
        group, endAlpha, duration, [](CanvasGroup& g) { return g.alpha(); },
        [](CanvasGroup& g, float a) { g.SetAlpha(a); });
}

// The setter writes alpha too, so a TweenFade running on the same graphic competes with this tween
// for that channel.
Tween TweenColor(Graphic& graphic, Color end, float duration) {
    return ComponentTween<Color>(
        graphic, end, duration, [](Graphic& g) { return g.color(); },
        [](Graphic& g, Color c) { g.SetColor(c); });
}

Tween TweenAnchoredPosition(RectTransform& rect, Vec2 end, float duration) {
    return ComponentTween<Vec2>(
        rect, end, duration, [](RectTransform& r) { return r.anchoredPosition(); },
        [](RectTransform& r, Vec2 p) { r.SetAnchoredPosition(p); });
}

Tween TweenSizeDelta(RectTransform& rect, Vec2 end, float duration) {
    return ComponentTween<Vec2>(
        rect, end, duration, [](RectTransform& r) { return r.sizeDelta(); },
        [](RectTransform& r, Vec2 s) { r.SetSizeDelta(s); });
}

}  // namespace engine
