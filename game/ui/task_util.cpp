/*
 * Hands delayed calls to the tween manager and rounds by scaling, splitting off the whole part and
 * scaling back, with a branch for each sign.
 */
#include "game/ui/task_util.h"

#include <cmath>

#include "engine/tween/tween_manager.h"

void TaskUtil::Delay(float delayTime, Callback callback) {
    engine::Tweens().DelayedCall(delayTime, std::move(callback));
}

namespace {

// The even one of n and its neighbour one step further from zero.
float EvenNeighbour(float n, float awayFromZero) {
    return std::fmod(n, 2.0f) == 0.0f ? n : n + awayFromZero;
}

}  // namespace

float TaskUtil::Round(float value, int digits) {
    const float factor = std::pow(10.0f, static_cast<float>(digits));
    const float scaled = value * factor;
    float rounded;
    if (scaled >= 0.0f) {
        const float whole = std::floor(scaled);
        // With digits 0, 2.5 gives whole 2, already even, so 2; 3.5 gives whole 3, odd, so 4.
        rounded = scaled - whole == 0.5f ? EvenNeighbour(whole, 1.0f) : std::floor(scaled + 0.5f);
    } else {
        const float whole = std::ceil(scaled);
        rounded = scaled - whole == -0.5f ? EvenNeighbour(whole, -1.0f) : std::ceil(scaled - 0.5f);
    }
    return rounded / factor;
}
