// ObjFly: one flying icon of a fly-to-counter effect (FlyViewManager).
//
// An icon runs at most one flight at a time: starting a flight stops the
// running one (its completion never runs) and keeps the new task in coFly.
// Flights are timed tasks of the icon, so they end with it. Positions are
// world x and y; the icon's z is never changed by a flight.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tasks/task.h"
#include "game/common/callback.h"

namespace engine {
class GameObject;
}  // namespace engine

class ObjFly : public engine::Component {
public:
    /// Sideways pull of the curve's control point: + for even indices, - for odd ones.
    static constexpr float kCurveSide = 0.75f;

    /// The running flight task, or an empty handle.
    engine::TaskHandle coFly;

    std::string_view typeName() const override { return "ObjFly"; }

    /// World x and y of the icon.
    engine::Vec2 Position() const;
    /// Moves the icon to world x and y, keeping its z.
    void SetPosition(engine::Vec2 position);

    /// Straight flight to `position` over `duration` seconds, out-cubic;
    /// `callBack` (may be empty) runs once the icon is there.
    void FlyTo(engine::Vec3 position, float duration, Callback callBack);
    /// Curved flight to `target`, followed while it moves; `index` chooses
    /// the side the curve bows to. A target destroyed on the way leaves the
    /// icon where it last was headed, and `callBack` still runs.
    void FlyTo(engine::Ref<engine::GameObject> target, float duration, Callback callBack,
               int index);
    /// Straight flight with no completion.
    void FlySlowDownTo(engine::Vec3 position, float duration);

    /// The out-cubic ease: (t - 1)^3 + 1.
    static float GetX(float t);
    /// a + (b - a) * t, not clamped.
    static engine::Vec2 Lefp(engine::Vec2 a, engine::Vec2 b, float t);
    /// The point at `t` of the quadratic Bezier curve a, b, c.
    static engine::Vec2 QuadraticCurveLerp(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, float t);
    /// Control point of a curved flight from `start` to `end` for icon `index`.
    static engine::Vec2 CurveControlPoint(engine::Vec2 start, engine::Vec2 end, int index);

private:
    /// Stops the running flight and starts `flight` as the new coFly.
    void StartFlight(engine::Task flight);
    engine::Task IEFlyStraight(engine::Vec2 end, float duration, Callback callBack);
    engine::Task IEFlyToTarget(engine::Ref<engine::GameObject> target, float duration,
                               Callback callBack, int index);
};
