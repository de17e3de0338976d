// TweenManager: the engine system that runs tweens and delayed calls.
//
// Timing contract:
//   - Tweens advance in the systems' Update phase of the frame (after
//     components' Update and timed tasks, before LateUpdate).
//   - A tween created during frame N is first advanced in the next tween
//     phase after its creation: the same frame's phase when it was created
//     before it (in Start, Update or a task), the next frame's when it was
//     created from inside the tween phase (a tween callback).
//   - Time is measured from the moment of creation on the tween's clock:
//     game time (scaled by Time::timeScale) unless SetUnscaled. A delayed
//     call of d seconds created at game time t fires in the first tween
//     phase in which game time >= t + d, with a tolerance of 1e-5 s because
//     game time is a sum of float steps. DelayedCall(0, f) never runs f
//     during the call; f runs in the next tween phase.
//   - Leftover time carries over from one loop into the next, so loops do
//     not drift against the clock.
//   - Creating, killing or completing tweens from inside a tween callback is
//     safe: a tween ended during the walk is skipped, and its memory is
//     reused only after the tween phase.
//
// Memory: tweens live in a pool; a steady frame with N running tweens
// allocates nothing (callbacks are stored once, at creation).
#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_data.h"

namespace engine {

class Engine;

/// Value types a tween can animate.
template <typename T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
    std::same_as<T, Color>;

class TweenManager final : public System {
public:
    /// Order among systems: tweens update after systems below 500 (input,
    /// gameplay services) and before those above (rendering helpers), so a
    /// frame draws values the tweens have just set.
    static constexpr int kSystemOrder = 500;

    /// A manager reading `engine`'s clock; normally created through Of().
    explicit TweenManager(Engine& engine);
    /// Ends every tween without callbacks; handles turn inert.
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The manager of `engine`, added to it (at kSystemOrder) if it has none.
    /// Call it where the engine is built; tween helpers never add it.
    static TweenManager& Of(Engine& engine);

    /// Tweens a value from what `getter` returns when the tween starts to
    /// `end` over `duration` seconds, writing it through `setter`.
    template <TweenValue T>
    Tween To(std::type_identity_t<TweenGetter<T>> getter,
             std::type_identity_t<TweenSetter<T>> setter, T end, float duration) {
        return Create(detail::ValueChannel<T>{std::move(getter), std::move(setter), end, {}, {}},
                      duration);
    }
    /// Tweens an angle in degrees; `mode` chooses the shortest way or the whole difference.
    Tween ToAngle(TweenGetter<float> getter, TweenSetter<float> setter, float endDeg,
                  float duration, RotateMode mode = RotateMode::Shortest);
    /// Moves a point from where `getter` says at the start through `points`
    /// along straight segments, at constant speed under a linear ease.
    /// OnWaypoint gets the index in `points` of each point reached.
    Tween Path(TweenGetter<Vec3> getter, TweenSetter<Vec3> setter, std::vector<Vec3> points,
               float duration);
    /// Runs `callback` (may be empty) once, `delay` seconds from now.
    Tween DelayedCall(float delay, TweenCallback callback);

    /// Ends every tween whose target is `target`; with `complete` they jump
    /// to their final values and run OnComplete. Returns how many ended.
    int KillTweensOf(const Object& target, bool complete = false);
    /// Ends every tween.
    int KillAll(bool complete = false);
    /// Number of running tweens whose target is `target`.
    int CountTweensOf(const Object& target) const;
    /// Number of running tweens.
    size_t activeCount() const { return liveCount_; }

    /// Ease of tweens that do not set one.
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
    Ease defaultEase() const { return defaultEase_; }

    /// The tween phase: advances every tween created before it (engine only).
    void Update() override;
    /// True while any tween or delayed call is running.
    /// True while a running tween is heading for an end (a finite number of
    /// loops, or callbacks on each loop). Paused tweens move nothing.
    bool IsBusy() const override;
    /// True while a running tween loops endlessly with no per-loop callback
    /// (a pulse, a sway): nothing waits on it, so it may be drawn less often.
    bool IsAmbient() const override;

private:
    friend class Tween;

    Tween Create(detail::Channel channel, float duration);
    detail::TweenData* Find(uint32_t slot, uint32_t generation);
    double Now(const detail::TweenData& t) const;

    // Playback steps. Those returning bool say whether the tween still runs
    // as it did (not ended, target alive, not restarted by a callback);
    // `resets` is the tween's restart count when the step began.
    void Advance(detail::TweenData& t);
    void Begin(detail::TweenData& t);
    float Eased(const detail::TweenData& t, int loopIndex, float loopFraction) const;
    float FinalFraction(const detail::TweenData& t) const;
    bool Apply(detail::TweenData& t, float easedFraction, bool fireWaypoints, uint32_t resets);
    bool ApplyPath(detail::TweenData& t, detail::PathChannel& path, float easedFraction,
                   bool fireWaypoints, uint32_t resets);
    bool Call(detail::TweenData& t, const TweenCallback& callback, uint32_t resets);
    bool StillRunning(detail::TweenData& t, uint32_t resets);
    /// Ends the tween, then runs OnComplete (unless its target is gone).
    void Finish(detail::TweenData& t);
    void Complete(detail::TweenData& t);
    void Restart(detail::TweenData& t);
    /// Ends the tween silently; its slot is reused after the tween phase.
    void End(detail::TweenData& t);
    void Compact();

    Engine& engine_;
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
    // A deque keeps references stable while callbacks create tweens mid-walk.
    std::deque<detail::TweenData> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;  ///< Slots in creation order, ended ones until compacted.
    size_t liveCount_ = 0;
    size_t endedSinceCompact_ = 0;
    Ease defaultEase_ = Ease::OutQuad;
};

/// The tween manager of the current engine; null (a contract failure,
/// logged) without an engine or when the engine was built without one.
TweenManager* Tweens();

/// Stops the tweens of `target` in the current engine (see
/// TweenManager::KillTweensOf); 0 and a logged contract failure without one.
int KillTweensOf(const Object& target, bool complete = false);

}  // namespace engine
