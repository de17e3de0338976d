// SegmentCurve: how a timeline moves from one key to the next.
//
// Each key carries the curve of the segment that starts at it:
//   Linear   straight interpolation (the default)
//   Stepped  holds the key's value until the next key
//   Bezier   a cubic Bezier over the segment, written like a CSS timing
//            function [x1, y1, x2, y2] with x1 and x2 within 0..1
//   Ease     one of the engine's named eases ("InOutSine", "OutBack")
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/tween/ease.h"

namespace engine {

/// The shape of one timeline segment.
struct SegmentCurve {
    /// See the header comment.
    enum class Kind { Linear, Stepped, Bezier, Ease };

    /// Linear unless the key names another.
    Kind kind = Kind::Linear;
    /// The named ease when kind is Ease.
    Ease ease = Ease::Linear;
    /// Control points when kind is Bezier (the curve runs from (0,0) to (1,1)).
    float x1 = 0.0f, y1 = 0.0f, x2 = 1.0f, y2 = 1.0f;

    /// Eased progress for segment progress `t` (0..1): 0 for a stepped curve
    /// until the segment ends.
    float Apply(float t) const;

    /// Reads "linear", "stepped", an ease name or [x1, y1, x2, y2]; false
    /// with `error` saying what was wrong.
    static bool Parse(const nlohmann::json& value, SegmentCurve& out, std::string& error);
};

}  // namespace engine
