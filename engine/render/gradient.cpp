/*
 * Evaluates colour gradients and float curves, and reads a FloatRange from JSON. Both Evaluate
 * methods clamp t, let Bracket pick the neighbouring keys and blend them by Fraction. Nothing is
 * sorted or cached, so each evaluation walks the whole key list. The parser writes its output only
 * on success, so a failure leaves the caller's range unchanged.
 */
#include "engine/render/gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Finds the keys around `t` without needing them sorted: the latest key at
// or before t and the earliest at or after it. Returns false for no keys.
template <typename Key>
bool Bracket(const std::vector<Key>& keys, float t, const Key*& lo, const Key*& hi) {
    lo = hi = nullptr;
    const Key* first = nullptr;
    const Key* last = nullptr;
    for (const Key& k : keys) {
        if (!first || k.time < first->time) first = &k;
        if (!last || k.time > last->time) last = &k;
        // The strict time comparisons make the first listed key win among keys that share a time.
        if (k.time <= t && (!lo || k.time > lo->time)) lo = &k;
        if (k.time >= t && (!hi || k.time < hi->time)) hi = &k;
    }
    if (!first) return false;
    // Outside the keys both ends become the same key, which holds the end value. With keys at 0.2
    // and 0.8, t = 0.1 gives 0.2 twice and t = 0.9 gives 0.8 twice.
    if (!lo) lo = first;
    if (!hi) hi = last;
    return true;
}

template <typename Key>
float Fraction(const Key& lo, const Key& hi, float t) {
    const float span = hi.time - lo.time;
    // The span is 0 when both ends are one key; returning 0 then selects lo and avoids dividing 0
    // by 0.
    return span > 1e-6f ? std::clamp((t - lo.time) / span, 0.0f, 1.0f) : 0.0f;
}

// std::clamp passes NaN through, and it would then reach the blended result, so it is mapped to 0
// first.
float Clamp01(float t) { return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f); }

}  // namespace

Color Gradient::Evaluate(float t) const {
    t = Clamp01(t);
    const GradientKey *lo, *hi;
    if (!Bracket(keys, t, lo, hi)) return Color::White();
    return Color::Lerp(lo->color, hi->color, Fraction(*lo, *hi, t));
}

float Curve::Evaluate(float t) const {
    t = Clamp01(t);
    const CurveKey *lo, *hi;
    if (!Bracket(keys, t, lo, hi)) return 1.0f;
    // Keys (0, 1) and (1, 0) at t = 0.25 give 1 + (0 - 1) * 0.25 = 0.75.
    return lo->value + (hi->value - lo->value) * Fraction(*lo, *hi, t);
}

bool FieldTraits<FloatRange>::Parse(const nlohmann::json& v, FloatRange& out, LoadContext& ctx,
                                    std::string& error) {
    if (v.is_number()) {
        float value = 0.0f;
        if (!FieldTraits<float>::Parse(v, value, ctx, error)) return false;
        out = FloatRange(value);
        return true;
    }
    FloatRange range;
    if (v.is_array()) {
        if (v.size() != 2) {
            error = ExpectedButGot("[min, max]", v);
            return false;
        }
        for (size_t i = 0; i < 2; ++i) {
            float& slot = i == 0 ? range.min : range.max;
            if (!FieldTraits<float>::Parse(v[i], slot, ctx, error)) {
                NestError(error, PointerSegment(i));
                return false;
            }
        }
    } else if (v.is_object()) {
        for (const auto& [key, value] : v.items()) {
            if (key != "min" && key != "max") {
                error = "unknown field \"" + key + "\" (fields: min, max)";
                NestError(error, PointerSegment(key));
                return false;
            }
            if (!FieldTraits<float>::Parse(value, key == "min" ? range.min : range.max, ctx,
                                           error)) {
                NestError(error, PointerSegment(key));
                return false;
            }
        }
        // The loop cannot notice an absent key, whose bound would keep its default: {"max": 5}
        // would pass as 0 to 5.
        if (!v.contains("min") || !v.contains("max")) {
            error = "a range object needs both \"min\" and \"max\"";
            return false;
        }
    } else {
        error = ExpectedButGot("a number, [min, max] or {\"min\", \"max\"}", v);
        return false;
    }
    // Covers the array and object forms; a plain number has returned already with equal bounds.
    // Equal bounds such as [3, 3] are accepted as a constant.
    if (range.min > range.max) {
        error =
            "range min " + std::to_string(range.min) + " is above max " + std::to_string(range.max);
        return false;
    }
    out = range;
    return true;
}

}  // namespace engine
