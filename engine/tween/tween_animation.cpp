/*
 * Creates one transform tween from template fields and lets code play or pause it. Start and Play
 * both lead to Create, and created_ ensures that only the first of them builds the tween. Create
 * picks the transform function by animation type, applies ease and loops, and pauses the result
 * unless autoPlay is set. Later control goes through the stored handle.
 */
#include "engine/tween/tween_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/type_registry.h"
#include "engine/tween/ease_field.h"
#include "engine/tween/transform_tweens.h"

namespace engine {

template <>
const std::vector<std::pair<const char*, TweenAnimationType>>&
EnumNames<TweenAnimationType>::Table() {
    static const std::vector<std::pair<const char*, TweenAnimationType>> table{
        {"LocalMove", TweenAnimationType::LocalMove},
        {"Move", TweenAnimationType::Move},
        {"LocalScale", TweenAnimationType::LocalScale},
        {"LocalRotate", TweenAnimationType::LocalRotate}};
    return table;
}

template <>
const std::vector<std::pair<const char*, LoopType>>& EnumNames<LoopType>::Table() {
    static const std::vector<std::pair<const char*, LoopType>> table{{"Restart", LoopType::Restart},
                                                                     {"Yoyo", LoopType::Yoyo}};
    return table;
}

void TweenAnimation::Reflect(ComponentType<TweenAnimation>& type) {
    type.Field("animationType", &TweenAnimation::animationType_)
        .Field("endValue", &TweenAnimation::endValue_)
        .Field("isRelative", &TweenAnimation::isRelative_)
        .Field("duration", &TweenAnimation::duration_)
        .Field("ease", &TweenAnimation::ease_)
        .Field("loops", &TweenAnimation::loops_)
        .Field("loopType", &TweenAnimation::loopType_)
        .Field("autoPlay", &TweenAnimation::autoPlay_);
}

void TweenAnimation::Start() {
    // Play may already have created the tween; a second one would compete for the same transform.
    if (!created_) Create();
}

void TweenAnimation::Create() {
    // Set before the duration check, so a bad duration is logged once and not again on each Play.
    created_ = true;
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(duration_ > 0.0f)) {
        log::Error("tween", "TweenAnimation on '{}': duration must be above 0",
                   gameObject()->name());
        return;
    }
    GameObject& object = *gameObject();
    const Transform& t = object.transform();
    switch (animationType_) {
        case TweenAnimationType::LocalMove:
            // A relative offset is resolved here, against the position at creation: 2 plus an
            // offset of 3 gives an absolute end of 5.
            tween_ = TweenLocalPosition(
                object, isRelative_ ? t.localPosition() + endValue_ : endValue_, duration_);
            break;
        case TweenAnimationType::Move:
            tween_ = TweenPosition(object, isRelative_ ? t.position() + endValue_ : endValue_,
                                   duration_);
            break;
        case TweenAnimationType::LocalScale:
            tween_ = TweenLocalScale(object, isRelative_ ? t.localScale() + endValue_ : endValue_,
                                     duration_);
            break;
        case TweenAnimationType::LocalRotate: {
            // A z of 0 falls back to x, so (90, 0, 0) and (0, 0, 90) both turn to 90 degrees.
            const float degrees = endValue_.z != 0.0f ? endValue_.z : endValue_.x;
            // WholeAngle keeps full turns: from 0, an end of 720 rotates twice, where the shortest
            // way would not move at all.
            tween_ = TweenLocalRotation(object, isRelative_ ? t.localRotation() + degrees : degrees,
                                        duration_, RotateMode::WholeAngle);
            break;
        }
    }
    tween_.SetEase(ease_).SetLoops(loops_, loopType_);
    // Pausing in the same call as creation keeps the tween from moving before Play.
    if (!autoPlay_) tween_.Pause();
}

void TweenAnimation::Play() {
    // With autoPlay off, Create leaves the tween paused, so the Play call below is needed even
    // right after creation.
    if (!created_) Create();
    tween_.Play();
}

void TweenAnimation::Pause() { tween_.Pause(); }

void TweenAnimation::TogglePause() { tween_.TogglePause(); }

void RegisterTweenTypes() { TypeRegistry::Instance().Register<TweenAnimation>("TweenAnimation"); }

}  // namespace engine
