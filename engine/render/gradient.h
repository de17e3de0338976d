// Values that vary over a 0..1 parameter (along a line, over a particle's
// life): colour gradients and float curves with linearly blended keys, and
// a float range for randomised start values. All three are template fields:
//   "colorGradient": {"keys": [{"time": 0, "color": "#FFD23F"}, {"time": 1, "color": [1, 0.4, 0.2,
//   0.5]}]} "sizeOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}
//   "startSpeed": 3  or  [2, 5]  or  {"min": 2, "max": 5}
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/resources/record_type.h"

namespace engine {

struct GradientKey {
    /// Position of the key, 0..1.
    float time = 0.0f;
    Color color;

    static void Reflect(RecordType<GradientKey>& t) {
        t.Field("time", &GradientKey::time).Field("color", &GradientKey::color);
    }
};

/// Colour over 0..1. Keys may come in any order; before the first key and
/// after the last the end colours hold. No keys is white.
struct Gradient {
    std::vector<GradientKey> keys;

    /// A gradient from `start` (t = 0) to `end` (t = 1).
    static Gradient TwoColor(Color start, Color end) { return {{{0.0f, start}, {1.0f, end}}}; }
    /// One colour throughout.
    static Gradient Solid(Color color) { return {{{0.0f, color}}}; }
    /// The colour at `t` (clamped to 0..1).
    Color Evaluate(float t) const;

    static void Reflect(RecordType<Gradient>& t) { t.Field("keys", &Gradient::keys); }
};

struct CurveKey {
    float time = 0.0f;
    float value = 1.0f;

    static void Reflect(RecordType<CurveKey>& t) {
        t.Field("time", &CurveKey::time).Field("value", &CurveKey::value);
    }
};

/// A float over 0..1, linear between keys (any order), flat beyond the ends.
/// No keys is 1 everywhere, so an unset curve multiplies nothing.
struct Curve {
    std::vector<CurveKey> keys;

    /// A straight curve from `start` to `end`.
    static Curve Linear(float start, float end) { return {{{0.0f, start}, {1.0f, end}}}; }
    /// The value at `t` (clamped to 0..1).
    float Evaluate(float t) const;

    static void Reflect(RecordType<Curve>& t) { t.Field("keys", &Curve::keys); }
};

/// A value drawn uniformly between min and max (equal for a constant).
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;

    constexpr FloatRange() = default;
    constexpr FloatRange(float value) : min(value), max(value) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
    /// The value at `u` in 0..1 (u = a uniform random number).
    constexpr float Lerp(float u) const { return min + (max - min) * u; }
    constexpr bool operator==(const FloatRange&) const = default;
};

/// FloatRange: a number (constant), [min, max] or {"min": .., "max": ..}.
template <>
struct FieldTraits<FloatRange> {
    /// Reads the three forms; refuses min above max.
    static bool Parse(const nlohmann::json& v, FloatRange& out, LoadContext& ctx,
                      std::string& error);
};

}  // namespace engine
