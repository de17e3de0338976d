/*
 * Evaluates easing curves by enum value and converts between those values and their names.
 * EvaluateEase settles the end points itself and leaves everything between them to tweeny's
 * curves, while EaseName and ParseEase search the one table in EaseNames in opposite directions. A
 * new Ease therefore needs both a case in the switch and a row in the table.
 */
#include "engine/tween/ease.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

using E = tweeny::easing;

// tweeny's curves work on (position, start, end); on 0..1 they give the
// eased fraction.
template <typename Curve>
float Run(const Curve& curve, float t) {
    // The bounds must be floats, because tweeny returns their type; integer bounds would lose the
    // fraction.
    return curve.run(t, 0.0f, 1.0f);
}

// Sizes are compared first because std::equal reads as many characters from b as a has. The casts
// matter because std::tolower is undefined for negative char values other than EOF.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Input outside 0..1 is clamped, and NaN gives 0 because the first test is written as a negation.
// The result is not clamped: the back and elastic curves leave 0..1 on the way, so callers must
// accept values beyond both ends.
float EvaluateEase(Ease ease, float t) {
    // Exact end points: tweeny's exponential curves stop 2^-10 short of them,
    // and a tween must land on its end value.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return Run(E::linear, t);
        case Ease::InQuad:
            // In curves start slowly, Out curves end slowly, and InOut curves do both around the
            // middle. At t = 0.5, InQuad gives 0.25 and OutQuad 0.75, while InOutQuad gives 0.5.
            return Run(E::quadraticIn, t);
        case Ease::OutQuad:
            return Run(E::quadraticOut, t);
        case Ease::InOutQuad:
            return Run(E::quadraticInOut, t);
        case Ease::InCubic:
            // Higher powers hold back longer: at t = 0.5 cubic gives 0.125, quartic 0.0625 and
            // quintic 0.03125.
            return Run(E::cubicIn, t);
        case Ease::OutCubic:
            return Run(E::cubicOut, t);
        case Ease::InOutCubic:
            return Run(E::cubicInOut, t);
        case Ease::InQuart:
            return Run(E::quarticIn, t);
        case Ease::OutQuart:
            return Run(E::quarticOut, t);
        case Ease::InOutQuart:
            return Run(E::quarticInOut, t);
        case Ease::InQuint:
            return Run(E::quinticIn, t);
        case Ease::OutQuint:
            return Run(E::quinticOut, t);
        case Ease::InOutQuint:
            return Run(E::quinticInOut, t);
        case Ease::InSine:
            return Run(E::sinusoidalIn, t);
        case Ease::OutSine:
            return Run(E::sinusoidalOut, t);
        case Ease::InOutSine:
            return Run(E::sinusoidalInOut, t);
        case Ease::InExpo:
            return Run(E::exponentialIn, t);
        case Ease::OutExpo:
            return Run(E::exponentialOut, t);
        case Ease::InOutExpo:
            return Run(E::exponentialInOut, t);
        case Ease::InCirc:
            return Run(E::circularIn, t);
        case Ease::OutCirc:
            return Run(E::circularOut, t);
        case Ease::InOutCirc:
            return Run(E::circularInOut, t);
        case Ease::InBack:
            // Pulls back before moving forward: at t = 0.5 the result is about -0.088, and OutBack
            // mirrors it with about 1.088.
            return Run(E::backIn, t);
        case Ease::OutBack:
            return Run(E::backOut, t);
        case Ease::InOutBack:
            return Run(E::backInOut, t);
        case Ease::InElastic:
            return Run(E::elasticIn, t);
        case Ease::OutElastic:
            return Run(E::elasticOut, t);
        case Ease::InOutElastic:
            return Run(E::elasticInOut, t);
        case Ease::InBounce:
            return Run(E::bounceIn, t);
        case Ease::OutBounce:
            return Run(E::bounceOut, t);
        case Ease::InOutBounce:
            return Run(E::bounceInOut, t);
    }
    // Reached when the value matches no enumerator, such as one cast from a bad integer; it then
    // behaves as Linear.
    return t;
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The names are string literals, which keeps the views returned by EaseName valid as
// well.
const std::vector<std::pair<const char*, Ease>>& EaseNames() {
    static const std::vector<std::pair<const char*, Ease>> names = {
        {"Linear", Ease::Linear},           {"InQuad", Ease::InQuad},
        {"OutQuad", Ease::OutQuad},         {"InOutQuad", Ease::InOutQuad},
        {"InCubic", Ease::InCubic},         {"OutCubic", Ease::OutCubic},
        {"InOutCubic", Ease::InOutCubic},   {"InQuart", Ease::InQuart},
        {"OutQuart", Ease::OutQuart},       {"InOutQuart", Ease::InOutQuart},
        {"InQuint", Ease::InQuint},         {"OutQuint", Ease::OutQuint},
        {"InOutQuint", Ease::InOutQuint},   {"InSine", Ease::InSine},
        {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
        {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
        {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
        {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
        {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
        {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
        {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
        {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
        {"InOutBounce", Ease::InOutBounce},
    };
    return names;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [name, value] : EaseNames())
        if (value == ease) return name;
    // A value without a row gets the name of the curve that EvaluateEase falls back to for unknown
    // values.
    return "Linear";
}

// The whole text must match a name, ignoring case: "outback" gives OutBack, but " OutBack" with a
// leading space fails. On failure out keeps its previous value, so a caller can preset a default;
// error may be null.
bool ParseEase(std::string_view text, Ease& out, std::string* error) {
    for (const auto& [name, value] : EaseNames()) {
        if (EqualsIgnoreCase(text, name)) {
            out = value;
            return true;
        }
    }
    if (error)
        *error = "unknown ease \"" + std::string(text) +
                 "\" (expected a name such as Linear, InOutQuad or OutBack)";
    return false;
}

}  // namespace engine
