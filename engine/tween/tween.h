// Tween: a weak handle to one running tween of a TweenManager.
//
//   Tween t = Tweens()->To<float>([this] { return alpha_; },
//                                [this](float a) { alpha_ = a; }, 1.0f, 0.5f)
//                 .SetEase(Ease::OutExpo)
//                 .SetTarget(this)            // ends with this component
//                 .OnComplete([] { ... });
//
// Configure a tween in the frame it is created (it first moves in the next
// tween phase). Every method is safe on a handle whose tween has ended (it
// was killed, completed, or its target was destroyed): the handle is then
// inert, setters do nothing and queries say "not active". Handles may be
// copied and kept in fields; they never keep the tween alive. A callback
// must not replace itself (OnUpdate from inside the OnUpdate callback).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_data.h"

namespace engine {

class TweenManager;

class Tween {
public:
    /// An empty handle that names no tween.
    Tween() = default;

    /// True while the tween runs (not killed, not completed, target alive).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    /// Active and not paused.
    bool IsPlaying() const;
    /// Loops completed so far (0 while the first one plays).
    int CompletedLoops() const;

    // --- Configuration (chainable) ---
    /// Standard ease; the manager's default (OutQuad) otherwise.
    Tween& SetEase(Ease ease);
    /// Custom curve (progress 0..1 in, eased progress out).
    Tween& SetEase(EaseFunction curve);
    /// Seconds to wait before the tween starts; its start value is read then.
    Tween& SetDelay(float seconds);
    /// `loops` plays (-1 endless; 0 counts as 1). A Yoyo loop of 2 goes there and back.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// The end value is an offset added to the start value.
    Tween& SetRelative(bool relative = true);
    /// The duration given is a speed (units, or degrees, per second); the real
    /// duration is distance / speed, fixed when the tween starts. Colours are
    /// not speed based (their duration stays as given).
    Tween& SetSpeedBased(bool speedBased = true);
    /// Runs on real time, ignoring the time scale (UI during a pause).
    Tween& SetUnscaled(bool unscaled = true);
    /// The object this tween animates: KillTweensOf finds it by this object,
    /// and the tween ends silently (no more callbacks) once it is destroyed.
    Tween& SetTarget(const Ref<Object>& target);

    // --- Callbacks (run from the tween phase of the frame) ---
    /// After every change of the value.
    Tween& OnUpdate(TweenCallback callback);
    /// At the end of each loop (also the last one).
    Tween& OnStepComplete(TweenCallback callback);
    /// Once, when the last loop ends or Complete is called.
    Tween& OnComplete(TweenCallback callback);
    /// Paths: when the mover reaches point `index` of the given points.
    Tween& OnWaypoint(InlineFunction<void(int index)> callback);

    // --- Control ---
    void Pause();
    void Play();
    void TogglePause();
    /// Back to the start value and the first loop, delay included; plays.
    void Restart();
    /// Ends the tween where it is; its callbacks do not run. With `complete`,
    /// as Complete instead.
    void Kill(bool complete = false);
    /// Jumps to the final value (end of the last loop; for endless loops the
    /// end value), runs OnUpdate and OnComplete, and ends the tween.
    void Complete();

private:
    friend class TweenManager;
    Tween(TweenManager* manager, std::shared_ptr<LifeToken> managerLife, uint32_t slot,
          uint32_t generation)
        : manager_(manager),
          managerLife_(std::move(managerLife)),
          slot_(slot),
          generation_(generation) {}
    /// The tween's state, or null once it has ended or its manager is gone.
    detail::TweenData* Data() const;

    TweenManager* manager_ = nullptr;
    std::shared_ptr<LifeToken> managerLife_;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
