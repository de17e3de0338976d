// Small static helpers shared by the whole game: delayed calls, rounding,
// fitting a picture into a box, and fading a skeleton in or out.
#pragma once

#include "engine/core/object.h"
#include "engine/tasks/task.h"
#include "game/common/callback.h"

namespace engine {
class Component;
class RectTransform;
class SkeletonAnimation;
class SkeletonGraphic;
class UiImage;
}  // namespace engine

class TaskUtil {
public:
    /// Runs `callback` (may be empty) once, `delayTime` seconds of game time
    /// from now, from the tween phase of a later update; never during this
    /// call, even for 0. Delayed calls are not cancelled: a callback that
    /// uses a scene object captures it as a Ref and checks it when it runs.
    static void Delay(float delayTime, Callback callback);

    /// Rounds `value` to `digits` decimals in single precision, half to even
    /// only when the scaled fractional part is exactly +-0.5:
    /// Round(0.565f, 2) == 0.56f, Round(0.575f, 2) == 0.58f, Round(2.5f, 0) == 2.
    static float Round(float value, int digits);

    /// The factor that makes the longer side of `rt` equal `max`; 0 for an empty rect.
    static float CaculateRatioImageContent(const engine::RectTransform& rt, float max);
    /// Sizes `image` to its sprite's own size, then scales it so its longer
    /// side is `max`, keeping the picture's shape. Without a sprite the
    /// rect's current size is scaled.
    static void ResizeImage(engine::UiImage& image, float max);

    /// Starts IEFadeSkeletonAnimation as a timed task of `mon` and returns its
    /// handle; stopping `mon`'s tasks (or deactivating it) stops the fade.
    static engine::TaskHandle FadeSkeletonAnimation(engine::Component& mon,
                                                    engine::Ref<engine::SkeletonAnimation> skeleton,
                                                    float duration, bool fadeIn, Callback action);
    /// As above, for a skeleton on the UI canvas.
    static engine::TaskHandle FadeSkeletonAnimation(engine::Component& mon,
                                                    engine::Ref<engine::SkeletonGraphic> skeleton,
                                                    float duration, bool fadeIn, Callback action);

    /// The fade, one step per frame on game time. Fade in: nothing (and no
    /// `action`) when the alpha is exactly 1 already; else alpha rises from 0
    /// to 1 over `duration`, then `action` runs (at once for a duration of 0
    /// or less). Fade out: alpha falls from 1, whatever it was, to 0 over
    /// `duration`, then `action` runs (after one frame for a duration of 0 or
    /// less). The task ends quietly when the skeleton is destroyed.
    static engine::Task IEFadeSkeletonAnimation(engine::Ref<engine::SkeletonAnimation> skeleton,
                                                float duration, bool fadeIn, Callback action);
    /// As above, for a skeleton on the UI canvas.
    static engine::Task IEFadeSkeletonAnimation(engine::Ref<engine::SkeletonGraphic> skeleton,
                                                float duration, bool fadeIn, Callback action);
};
