// Small static helpers shared by the whole game: delayed calls and rounding.
#pragma once

#include "game/ui/callback.h"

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
};
