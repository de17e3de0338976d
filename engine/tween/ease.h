// Easing curves by their standard names, and their parsing from text so that
// templates can name them ("Linear", "InOutQuad", "OutBack").
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// The standard easing curves. Each maps progress 0..1 to eased progress,
/// with 0 -> 0 and 1 -> 1 exactly (back and elastic overshoot in between).
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// A custom easing curve (an authored curve): progress 0..1 in, eased progress out.
using EaseFunction = std::function<float(float)>;

/// Eased progress of `ease` at `t`; `t` is clamped to 0..1.
float EvaluateEase(Ease ease, float t);

/// The name of `ease` as templates write it ("InOutQuad").
std::string_view EaseName(Ease ease);

/// Every ease with its name, in declaration order (for enum fields of templates).
const std::vector<std::pair<const char*, Ease>>& EaseNames();

/// Parses an ease name, ignoring case ("OutBack", "outback"). On an unknown
/// name returns false, leaves `out` alone and, if `error` is given, says
/// which name was wrong.
bool ParseEase(std::string_view text, Ease& out, std::string* error = nullptr);

}  // namespace engine
