/*
 * Gathers helpers for delays, rounding, image fitting and skeleton fades. The four public fade
 * functions lead to one coroutine template, FadeSkeleton: the FadeSkeletonAnimation pair starts a
 * task on a component, while the IEFadeSkeletonAnimation pair only returns the task for the caller
 * to run. ResizeImage builds on CaculateRatioImageContent.
 */
#include "game/common/task_util.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeleton_component.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

void TaskUtil::Delay(float delayTime, Callback callback) {
    // Without a tween manager the callback is dropped, not run at once.
    if (engine::TweenManager* tweens = engine::Tweens())
        tweens->DelayedCall(delayTime, std::move(callback));
}

namespace {

// The even one of n and its neighbour one step further from zero.
float EvenNeighbour(float n, float awayFromZero) {
    // With a step of 1, 2 stays 2 and 3 becomes 4; with a step of -1, -3 becomes -4.
    return std::fmod(n, 2.0f) == 0.0f ? n : n + awayFromZero;
}

// Game seconds the last frame took (0 without an engine).
float FrameTime() {
    const engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->time().deltaTime : 0.0f;
}

void SetSkeletonAlpha(auto& skeleton, float alpha) {
    engine::Color color = skeleton.color();
    color.a = alpha;
    skeleton.SetColor(color);
}

// Shared by SkeletonAnimation and SkeletonGraphic, which have the same colour API.
template <typename Skeleton>
engine::Task FadeSkeleton(engine::Ref<Skeleton> skeleton, float duration, bool fadeIn,
                          Callback action) {
    if (!skeleton) co_return;
    if (fadeIn) {
        if (skeleton->color().a == 1.0f) co_return;
        float count = 0.0f;
        while (count < duration) {
            // The first pass shows alpha 0. The division is sound because the loop is entered only
            // when duration is above 0.
            SetSkeletonAlpha(*skeleton, count / duration);
            engine::NextFrame frame;  // named: g++ 12 destroys co_await temporaries twice
            co_await frame;
            // The skeleton may have been destroyed during the wait; returning here also skips the
            // action.
            if (!skeleton) co_return;
            count += FrameTime();
        }
        SetSkeletonAlpha(*skeleton, 1.0f);
    } else {
        // A duration of 0 or less ends after one frame instead of never.
        float a = 1.0f;
        while (a > 0.0f) {
            SetSkeletonAlpha(*skeleton, a);
            engine::NextFrame frame;
            co_await frame;
            if (!skeleton) co_return;
            // With a duration of 0.5 s and frames of 0.1 s, alpha drops by 0.2 a frame.
            a = duration > 0.0f ? a - FrameTime() / duration : 0.0f;
        }
        SetSkeletonAlpha(*skeleton, 0.0f);
    }
    if (action) action();
}

}  // namespace

float TaskUtil::Round(float value, int digits) {
    const float factor = std::pow(10.0f, static_cast<float>(digits));
    const float scaled = value * factor;
    float rounded;
    if (scaled >= 0.0f) {
        const float whole = std::floor(scaled);
        // With digits 0, 2.7 gives floor(3.2) = 3, while the exact halves 2.5 and 3.5 go to the
        // even neighbours 2 and 4.
        rounded = scaled - whole == 0.5f ? EvenNeighbour(whole, 1.0f) : std::floor(scaled + 0.5f);
    } else {
        const float whole = std::ceil(scaled);
        // Mirrors the positive case, since ceil moves towards zero here: -2.7 gives ceil(-3.2) =
        // -3, -2.5 gives -2 and -3.5 gives -4.
        rounded = scaled - whole == -0.5f ? EvenNeighbour(whole, -1.0f) : std::ceil(scaled - 0.5f);
    }
    return rounded / factor;
}

float TaskUtil::CaculateRatioImageContent(const engine::RectTransform& rt, float max) {
    const engine::Vec2 size = rt.size();
    const float longer = std::max(size.x, size.y);
    // A 200 by 100 rect with max 50 gives 0.25; the test keeps an empty rect from dividing by
    // zero.
    return longer > 0.0f ? max / longer : 0.0f;
}

void TaskUtil::ResizeImage(engine::UiImage& image, float max) {
    // Must come before the factor is computed, which reads the rect's size.
    image.SetNativeSize();
    auto& rt = engine::RectTransform::Of(*image.gameObject());
    const float factor = CaculateRatioImageContent(rt, max);
    // Read once before either side changes, so both scale from the same size: 200 by 100 with max
    // 50 becomes 50 by 25.
    const engine::Vec2 size = rt.size();
    rt.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x * factor);
    rt.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y * factor);
}

engine::TaskHandle TaskUtil::FadeSkeletonAnimation(engine::Component& mon,
                                                   engine::Ref<engine::SkeletonAnimation> skeleton,
                                                   float duration, bool fadeIn, Callback action) {
    // The action is the task's last step, so a fade stopped early never calls it.
    return mon.StartTask(
        IEFadeSkeletonAnimation(std::move(skeleton), duration, fadeIn, std::move(action)));
}

engine::TaskHandle TaskUtil::FadeSkeletonAnimation(engine::Component& mon,
                                                   engine::Ref<engine::SkeletonGraphic> skeleton,
                                                   float duration, bool fadeIn, Callback action) {
    return mon.StartTask(
        IEFadeSkeletonAnimation(std::move(skeleton), duration, fadeIn, std::move(action)));
}

engine::Task TaskUtil::IEFadeSkeletonAnimation(engine::Ref<engine::SkeletonAnimation> skeleton,
                                               float duration, bool fadeIn, Callback action) {
    return FadeSkeleton(std::move(skeleton), duration, fadeIn, std::move(action));
}

engine::Task TaskUtil::IEFadeSkeletonAnimation(engine::Ref<engine::SkeletonGraphic> skeleton,
                                               float duration, bool fadeIn, Callback action) {
    return FadeSkeleton(std::move(skeleton), duration, fadeIn, std::move(action));
}
