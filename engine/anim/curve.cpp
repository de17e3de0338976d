/*
 * Turns a segment's linear progress into eased progress, and reads such curves from JSON. Parse
 * fills a SegmentCurve and Apply evaluates it by kind. For a Bezier, progress is the x of the
 * curve: SolveBezierX finds the parameter that gives this x, then BezierCoordinate returns the y
 * there. The solver relies on x1 and x2 lying in 0..1, which Parse enforces; code that sets these
 * fields directly must keep to the same range.
 */
#include "engine/anim/curve.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/json_text.h"

namespace engine {

namespace {

// One coordinate of a cubic Bezier from 0 to 1 with control values p1 and p2.
float BezierCoordinate(float s, float p1, float p2) {
    float inv = 1.0f - s;
    // The start point is 0 and the end point 1, so the first Bernstein term vanishes and the last
    // is plain s cubed. With p1 = 0, p2 = 1 and s = 0.5 this gives 0 + 0.375 + 0.125 = 0.5.
    return 3.0f * inv * inv * s * p1 + 3.0f * inv * s * s * p2 + s * s * s;
}

// Derivative of BezierCoordinate with respect to s, the divisor of the Newton step.
float BezierSlope(float s, float p1, float p2) {
    float inv = 1.0f - s;
    return 3.0f * inv * inv * p1 + 6.0f * inv * s * (p2 - p1) + 3.0f * s * s * (1.0f - p2);
}

// The curve parameter whose x is `x`. Newton steps converge in a few
// iterations for ordinary curves; bisection takes over where the slope is
// flat, so every curve with x1, x2 in 0..1 (x monotonic) is solved.
float SolveBezierX(float x, float x1, float x2) {
    float s = x;
    for (int i = 0; i < 6; ++i) {
        float err = BezierCoordinate(s, x1, x2) - x;
        if (std::fabs(err) < 1e-6f) return s;
        float slope = BezierSlope(s, x1, x2);
        if (std::fabs(slope) < 1e-4f) break;
        // A step may overshoot; the clamp keeps s in the range where x is monotonic.
        s = std::clamp(s - err / slope, 0.0f, 1.0f);
    }
    // Also reached when six Newton steps were not enough. x(0) = 0 and x(1) = 1, so the full
    // interval brackets the target, and each halving keeps it between lo and hi.
    float lo = 0.0f, hi = 1.0f;
    s = x;
    for (int i = 0; i < 32; ++i) {
        float value = BezierCoordinate(s, x1, x2);
        if (std::fabs(value - x) < 1e-6f) break;
        (value < x ? lo : hi) = s;
        s = 0.5f * (lo + hi);
    }
    return s;
}

}  // namespace

float SegmentCurve::Apply(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (kind) {
        case Kind::Linear:
            return t;
        case Kind::Stepped:
            return t >= 1.0f ? 1.0f : 0.0f;
        case Kind::Ease:
            return EvaluateEase(ease, t);
        case Kind::Bezier:
            // The ends skip the solver, so a segment starts and finishes on exactly 0 and 1.
            if (t <= 0.0f || t >= 1.0f) return t;
            // Only x is limited, so the result may leave 0..1: [0.5, 1.5, 0.5, 1.5] at t = 0.5
            // solves to s = 0.5 and returns 1.25.
            return BezierCoordinate(SolveBezierX(t, x1, x2), y1, y2);
    }
    return t;
}

// Writes `out` only on success, so a failed parse leaves the caller's curve as it was.
bool SegmentCurve::Parse(const nlohmann::json& value, SegmentCurve& out, std::string& error) {
    if (value.is_string()) {
        const auto& name = value.get_ref<const std::string&>();
        if (name == "linear") {
            out = SegmentCurve{};
            return true;
        }
        if (name == "stepped") {
            out = SegmentCurve{};
            out.kind = Kind::Stepped;
            return true;
        }
        Ease ease;
        std::string easeError;
        if (!ParseEase(name, ease, &easeError)) {
            error = "unknown curve \"" + name +
                    "\" (use \"linear\", \"stepped\", an ease name such as "
                    "\"InOutSine\", or [x1, y1, x2, y2])";
            return false;
        }
        out = SegmentCurve{};
        out.kind = Kind::Ease;
        out.ease = ease;
        return true;
    }
    if (value.is_array()) {
        // The type check comes before get<float>(), which throws on a value that is not a number.
        if (value.size() != 4 ||
            !std::all_of(value.begin(), value.end(),
                         [](const nlohmann::json& v) { return v.is_number(); })) {
            error = "a Bezier curve is four numbers [x1, y1, x2, y2], got " + DescribeJson(value);
            return false;
        }
        float p[4];
        for (int i = 0; i < 4; ++i) {
            p[i] = value[i].get<float>();
            // A number that fits a double can still be too large for a float. NaN would also slip
            // through the range test below, as its comparisons are all false.
            if (!std::isfinite(p[i])) {
                error = "Bezier control values must be finite";
                return false;
            }
        }
        if (p[0] < 0.0f || p[0] > 1.0f || p[2] < 0.0f || p[2] > 1.0f) {
            error = "Bezier x1 and x2 must lie within 0..1 (time cannot run backwards), got " +
                    DescribeJson(value);
            return false;
        }
        out = SegmentCurve{};
        out.kind = Kind::Bezier;
        out.x1 = p[0];
        out.y1 = p[1];
        out.x2 = p[2];
        out.y2 = p[3];
        return true;
    }
    error = ExpectedButGot("a curve (\"linear\", \"stepped\", an ease name or [x1, y1, x2, y2])",
                           value);
    return false;
}

}  // namespace engine
