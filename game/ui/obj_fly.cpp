/*
 * Moves a flying icon frame by frame along a straight or curved path. The FlyTo calls build a
 * coroutine and hand it to StartFlight, which replaces the running one. Each coroutine turns
 * elapsed time into an eased fraction, places the icon and waits a frame, then lands exactly on
 * the end, empties coFly and calls back.
 */
#include "game/ui/obj_fly.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

engine::Vec2 ObjFly::Position() const { return transform().position().xy(); }

void ObjFly::SetPosition(engine::Vec2 position) {
    transform().SetPosition({position, transform().position().z});
}

// Fast at first, slow at the end: 0 gives 0, 0.5 gives 0.875 and 1 gives 1. Past 1 it goes on
// rising (1.1 gives 1.001), hence the clamp in the straight flight.
float ObjFly::GetX(float t) {
    const float u = t - 1.0f;
    return u * u * u + 1.0f;
}

engine::Vec2 ObjFly::Lefp(engine::Vec2 a, engine::Vec2 b, float t) { return a + (b - a) * t; }

engine::Vec2 ObjFly::QuadraticCurveLerp(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, float t) {
    return Lefp(Lefp(a, b, t), Lefp(b, c, t), t);
}

// From (2, 0) to (4, 6) an even index gives (4.5, 4) and an odd one (-4.5, 4). The pull grows with
// the sum of the two x values, so it is measured from world x = 0, not from the path.
engine::Vec2 ObjFly::CurveControlPoint(engine::Vec2 start, engine::Vec2 end, int index) {
    const float side = index % 2 == 0 ? kCurveSide : -kCurveSide;
    return {side * (end.x + start.x), 2.0f * (start.y + end.y) / 3.0f};
}

void ObjFly::StartFlight(engine::Task flight) {
    if (coFly) StopTask(coFly);
    coFly = {};
    const engine::TaskHandle handle = StartTask(std::move(flight));
    // A flight of no duration may already have ended inside StartTask.
    if (engine().tasks().IsRunning(handle)) coFly = handle;
}

void ObjFly::FlyTo(engine::Vec3 position, float duration, Callback callBack) {
    StartFlight(IEFlyStraight(position.xy(), duration, std::move(callBack)));
}

void ObjFly::FlyTo(engine::Ref<engine::GameObject> target, float duration, Callback callBack,
                   int index) {
    StartFlight(IEFlyToTarget(std::move(target), duration, std::move(callBack), index));
}

void ObjFly::FlySlowDownTo(engine::Vec3 position, float duration) {
    FlyTo(position, duration, nullptr);
}

engine::Task ObjFly::IEFlyStraight(engine::Vec2 end, float duration, Callback callBack) {
    const engine::Vec2 start = Position();
    float t = 0.0f;
    // A duration of 0 skips the loop, and with it the division by duration; the icon goes straight
    // to the end.
    while (t < duration) {
        t += time().deltaTime;
        const float c = std::clamp(GetX(t / duration), 0.0f, 1.0f);
        SetPosition(start + (end - start) * c);
        engine::NextFrame frame;  // named: g++ 12 destroys co_await temporaries twice
        co_await frame;
    }
    SetPosition(end);
    // Emptied before the callback, which may start another flight on this icon: StartFlight would
    // otherwise stop the task that is still running the callback.
    coFly = {};
    if (callBack) callBack();
}

engine::Task ObjFly::IEFlyToTarget(engine::Ref<engine::GameObject> target, float duration,
                                   Callback callBack, int index) {
    const engine::Vec2 start = Position();
    engine::Vec2 end = target ? target->transform().position().xy() : start;
    // Fixed from the target's position at the start; only the curve's end follows the target
    // later.
    const engine::Vec2 control = CurveControlPoint(start, end, index);
    float t = 0.0f;
    while (t < duration) {
        t += time().deltaTime;
        const float c = GetX(t / duration);
        if (target) end = target->transform().position().xy();
        SetPosition(QuadraticCurveLerp(start, control, end, c));
        engine::NextFrame frame;
        co_await frame;
    }
    if (target) end = target->transform().position().xy();
    SetPosition(end);
    coFly = {};
    if (callBack) callBack();
}
