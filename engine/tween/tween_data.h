// Internal state of one tween, shared by TweenManager and the Tween handle.
// Game code uses engine/tween/tween.h and tween_manager.h instead.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/core/inline_function.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

/// How a looping tween starts its next loop.
enum class LoopType {
    Restart,  ///< Jump back to the start value and play forward again.
    Yoyo,     ///< Play backwards, then forwards, alternately.
};

/// How a rotation tween reaches its end angle (degrees).
enum class RotateMode {
    Shortest,    ///< The shortest way round (at most 180 degrees).
    WholeAngle,  ///< The whole difference: 0 -> 720 turns twice.
};

/// Callbacks and value accessors of a tween. They are kept inside the tween's
/// pooled slot, so starting a tween whose lambdas capture a handle or two
/// allocates nothing once the pool has grown to its size.
using TweenCallback = InlineFunction<void()>;
template <typename T>
using TweenGetter = InlineFunction<T()>;
template <typename T>
using TweenSetter = InlineFunction<void(T)>;

namespace detail {

/// Animates one value through a getter and a setter.
template <typename T>
struct ValueChannel {
    TweenGetter<T> get;
    TweenSetter<T> set;
    T endGiven{};  ///< End as given (an offset when the tween is relative).
    T start{};     ///< Captured from the getter when the tween starts.
    T end{};       ///< Resolved end value.
};

/// Moves a point along straight segments: from where the getter says at the
/// start, through every point of `points` in order.
struct PathChannel {
    TweenGetter<Vec3> get;
    TweenSetter<Vec3> set;
    std::vector<Vec3> points;       ///< As given (offsets when relative).
    std::vector<Vec3> vertices;     ///< Start position, then the resolved points.
    std::vector<float> cumulative;  ///< Path length at each vertex.
    float lastArc = -1.0f;          ///< Path length reached so far (-1 before the start).
};

using Channel = std::variant<std::monostate, ValueChannel<float>, ValueChannel<Vec2>,
                             ValueChannel<Vec3>, ValueChannel<Color>, PathChannel>;

struct TweenData {
    uint32_t generation = 0;  ///< Bumped when the tween ends; handles compare it.
    bool alive = false;       ///< Created and not yet killed or completed.
    bool started = false;     ///< Delay over, start value captured.
    bool paused = false;
    bool completing = false;  ///< Inside Complete (guards re-entry from callbacks).
    bool unscaled = false;    ///< Runs on real time instead of game time.
    bool relative = false;    ///< End value is an offset from the start value.
    bool speedBased = false;  ///< `duration` holds a speed, resolved at start.
    bool isAngle = false;     ///< Float channel is an angle in degrees.
    RotateMode rotateMode = RotateMode::Shortest;
    Ease ease = Ease::OutQuad;
    EaseFunction customEase;  ///< Used instead of `ease` when set.
    float duration = 0.0f;    ///< Seconds per loop (units per second while speedBased).
    float delay = 0.0f;
    int loops = 1;  ///< -1 for endless.
    LoopType loopType = LoopType::Restart;
    uint32_t resets = 0;  ///< Bumped by Restart so a running advance can tell.

    double clockMark = 0.0;  ///< Clock reading when last advanced (or created).
    double position = 0.0;   ///< Seconds played since creation, pauses excluded.
    int completedLoops = 0;

    Ref<Object> target;  ///< Object animated; the tween ends silently with it.
    Channel channel;
    TweenCallback onUpdate;
    TweenCallback onStepComplete;
    TweenCallback onComplete;
    InlineFunction<void(int)> onWaypoint;

    bool HasTarget() const { return target.token() != nullptr; }
    bool TargetGone() const { return HasTarget() && !target.get(); }
};

}  // namespace detail
}  // namespace engine
