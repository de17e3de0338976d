// Tweens of UI elements, joining the tween layer (engine/tween). Each
// targets the component it animates, so TweenManager::KillTweensOf(component)
// stops it and it ends silently once the component or its object is
// destroyed. Scale, rotation and world or local position of a UI element are
// the ordinary transform tweens (transform_tweens.h).
//
//   TweenFade(*fadeImage, 1.0f, 0.45f).SetEase(Ease::InBack).OnComplete([this] { ... });
//   TweenFade(*canvasGroup, 1.0f, 1.0f).SetEase(Ease::OutExpo);
//   KillTweensOf(*pencilImage);               // stops its fades
#pragma once

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

/// Fades the alpha of an image or a text to `endAlpha`, keeping its colour.
Tween TweenFade(Graphic& graphic, float endAlpha, float duration);
/// Fades a group's alpha (the whole subtree) to `endAlpha` (0..1).
Tween TweenFade(CanvasGroup& group, float endAlpha, float duration);
/// Changes the whole colour, alpha included, to `end`.
Tween TweenColor(Graphic& graphic, Color end, float duration);
/// Moves the element's anchored position to `end` (canvas units).
Tween TweenAnchoredPosition(RectTransform& rect, Vec2 end, float duration);
/// Resizes the element's sizeDelta to `end` (canvas units).
Tween TweenSizeDelta(RectTransform& rect, Vec2 end, float duration);

}  // namespace engine
