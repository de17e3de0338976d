/*
 * Plain geometry for strokes and views: it measures and resamples polylines, turns a route into
 * positions for successive frames, and computes rectangles and stroke ends in world units. Each
 * function works only on its arguments and keeps no state, so they can be called in any order.
 */
#include "app/playtest/finger.h"

#include <algorithm>
#include <cmath>

namespace playtest {

float RouteLength(const std::vector<engine::Vec2>& route) {
    float length = 0.0f;
    for (size_t i = 1; i < route.size(); ++i)
        length += engine::Vec2::Distance(route[i - 1], route[i]);
    return length;
}

std::vector<engine::Vec2> FingerPositions(const std::vector<engine::Vec2>& route, float speed,
                                          float frameSeconds) {
    std::vector<engine::Vec2> out;
    if (route.size() < 2) return out;
    // The floor keeps the division below finite when speed or frame time is zero; the finger then
    // creeps on in steps of 0.001 units.
    const float step = std::max(1e-3f, speed * frameSeconds);
    out.push_back(route.front());
    for (size_t i = 1; i < route.size(); ++i) {
        const engine::Vec2 a = route[i - 1], b = route[i];
        const float segment = engine::Vec2::Distance(a, b);
        if (segment <= 1e-4f) continue;
        // Even steps of at most `step`, ending on the corner: a finger passes
        // through it, so the stroke turns where the route does.
        const int steps = static_cast<int>(std::ceil(segment / step - 1e-4f));
        // Starts at 1 because the segment's first point is already in the list. A segment of 1.0
        // with a step of 0.3 gives ceil(3.33) = 4 steps of 0.25 each.
        for (int k = 1; k <= steps; ++k)
            out.push_back(
                engine::Vec2::Lerp(a, b, static_cast<float>(k) / static_cast<float>(steps)));
    }
    return out;
}

engine::Vec2 ClippedStrokeEnd(engine::Vec2 from, float degrees, float length,
                              const ViewRect& view) {
    if (!view.Contains(from)) return from;
    const float radians = degrees * static_cast<float>(M_PI) / 180.0f;
    const engine::Vec2 dir{std::cos(radians), std::sin(radians)};
    float reach = length;
    // The distance along `dir` to each side of the view the stroke heads for.
    auto limit = [&](float d, float origin, float lo, float hi) {
        // A direction almost parallel to an axis never reaches the sides across it, so it sets no
        // limit and avoids a division by nearly zero. From x = 1 towards a side at 3 with d = 0.5,
        // reach is at most 4.
        if (d > 1e-6f) reach = std::min(reach, (hi - origin) / d);
        if (d < -1e-6f) reach = std::min(reach, (lo - origin) / d);
    };
    limit(dir.x, from.x, view.min.x, view.max.x);
    limit(dir.y, from.y, view.min.y, view.max.y);
    reach = std::max(0.0f, reach);
    return {from.x + dir.x * reach, from.y + dir.y * reach};
}

ViewRect DisplayView(engine::Vec2 centre, float authoredSize, float referenceAspect, float aspect) {
    // With size 5 made for aspect 0.5625, a display of 0.45 gets half height 5 x 1.25 = 6.25 and
    // half width 2.81, the authored width.
    const float halfHeight = authoredSize * std::max(1.0f, referenceAspect / aspect);
    const float halfWidth = halfHeight * aspect;
    return {{centre.x - halfWidth, centre.y - halfHeight},
            {centre.x + halfWidth, centre.y + halfHeight}};
}

ViewRect BetweenScreenBands(float cameraY, float levelOffsetY, float levelZoom, float top,
                            float bottom) {
    // The bands are part of the screen, so they keep their place on the
    // display: around the camera's centre they scale with the level's zoom.
    const float sceneY = cameraY - levelOffsetY;
    constexpr float kAcross = 1e6f;
    return {{-kAcross, cameraY + (bottom - sceneY) * levelZoom},
            {kAcross, cameraY + (top - sceneY) * levelZoom}};
}

std::vector<engine::Vec2> ResampleByArcLength(const std::vector<engine::Vec2>& route, int count) {
    std::vector<engine::Vec2> out;
    if (route.empty() || count <= 0) return out;
    const float total = RouteLength(route);
    if (route.size() < 2 || total <= 0.0f || count == 1) {
        out.assign(static_cast<size_t>(count), route.front());
        return out;
    }
    size_t segment = 1;
    float before = 0.0f;  // length of the route before `segment`
    for (int k = 0; k < count; ++k) {
        // Count is at least 2 here, so the divisor is never zero. A route of length 10 with count
        // 5 is sampled at 0, 2.5, 5, 7.5 and 10.
        const float at = total * static_cast<float>(k) / static_cast<float>(count - 1);
        // The sampled distance only grows, so the segment index never goes back and one pass over
        // the route is enough. It stops at the last segment even if rounding puts the distance
        // past the end; the clamp below then holds the point on the corner.
        while (segment + 1 < route.size() &&
               before + engine::Vec2::Distance(route[segment - 1], route[segment]) < at) {
            before += engine::Vec2::Distance(route[segment - 1], route[segment]);
            ++segment;
        }
        const float length = engine::Vec2::Distance(route[segment - 1], route[segment]);
        const float t = length > 0.0f ? std::clamp((at - before) / length, 0.0f, 1.0f) : 0.0f;
        out.push_back(engine::Vec2::Lerp(route[segment - 1], route[segment], t));
    }
    return out;
}

}  // namespace playtest
