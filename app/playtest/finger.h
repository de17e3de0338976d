// How a person's finger moves over the stage: along a route at a steady
// pace, one position per frame, and never past the edge of the display.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace playtest {

/// An axis-aligned rectangle of the stage in world units (a display's view).
struct ViewRect {
    engine::Vec2 min;
    engine::Vec2 max;
    bool Contains(engine::Vec2 p, float margin = 0.0f) const {
        return p.x >= min.x - margin && p.x <= max.x + margin && p.y >= min.y - margin &&
               p.y <= max.y + margin;
    }
};

/// Positions of a finger that travels `route` at about `speed` units per
/// second, one per frame of `frameSeconds`: the first point, then even
/// steps of at most speed x frameSeconds along each segment, each ending on
/// the segment's corner. Empty for fewer than two points.
std::vector<engine::Vec2> FingerPositions(const std::vector<engine::Vec2>& route, float speed,
                                          float frameSeconds);

/// Length of a polyline.
float RouteLength(const std::vector<engine::Vec2>& route);

/// The end of a straight stroke from `from` at `degrees` (0: +x, 90: +y)
/// that is `length` long or stops where it leaves `view`, whichever comes
/// first. `from` itself when it lies outside the view.
engine::Vec2 ClippedStrokeEnd(engine::Vec2 from, float degrees, float length, const ViewRect& view);

/// The view of a display `aspect` (width / height) wide: a camera of
/// orthographic size `authoredSize` for a display `referenceAspect` wide
/// keeps its width on taller displays (the size grows) and its height on
/// wider ones, around `centre`.
ViewRect DisplayView(engine::Vec2 centre, float authoredSize, float referenceAspect, float aspect);

/// The stage left free between the gameplay screen's top band (from `top`
/// up) and bottom band (from `bottom` down), both given in the view of the
/// scene's camera, for a level that moves that camera by `levelOffsetY` and
/// shows `levelZoom` times as much; `cameraY` is where the camera now looks.
/// Unbounded across.
ViewRect BetweenScreenBands(float cameraY, float levelOffsetY, float levelZoom, float top,
                            float bottom);

/// `route` resampled to `count` points evenly spaced along its length.
std::vector<engine::Vec2> ResampleByArcLength(const std::vector<engine::Vec2>& route, int count);

}  // namespace playtest
