// Eases: known values of the curves, exact end points, and names.
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Holds the easing functions to sampled values and to rules that apply to each curve in the name
// table. The samples catch a wrong formula, and the loops over EaseNames() check exact ends and
// that a name parses back to its own curve.
struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, CurvesGiveKnownValues) {
    // InOutQuad shows both halves: 2 * 0.25^2 = 0.125 at 0.25, and 1 - 2 * 0.25^2 = 0.875 at 0.75.
    const EasePoint points[] = {
        {Ease::Linear, 0.5f, 0.5f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},   {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const auto& p : points)
        EXPECT_NEAR(EvaluateEase(p.ease, p.t), p.expected, 1e-5f)
            << EaseName(p.ease) << " at " << p.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (const auto& [name, ease] : EaseNames()) {
        // Compared exactly, so a formula that only comes close is not enough: 2^(10t - 10) for
        // InExpo gives about 0.001 at 0, not 0.
        EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f) << name;
        EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f) << name;
        // Out of range progress is clamped.
        EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f) << name;
        EXPECT_EQ(EvaluateEase(ease, 2.0f), 1.0f) << name;
    }
}

TEST(EaseTest, BackCurvesOvershoot) {
    // The clamp is on the progress, not on the result, so values outside 0 to 1 must come through.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.8f), 1.0f);
}

TEST(EaseTest, ParsesEveryNameIgnoringCase) {
    // The loop below cannot notice an entry that is absent from the table; the count can.
    EXPECT_EQ(EaseNames().size(), 31u);
    for (const auto& [name, ease] : EaseNames()) {
        // Made anew for each name, so a result left by the previous parse cannot pass for this
        // one.
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(name, parsed)) << name;
        EXPECT_EQ(parsed, ease);
        EXPECT_EQ(EaseName(ease), name);
    }
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase("inoutquad", parsed));
    EXPECT_EQ(parsed, Ease::InOutQuad);
}

TEST(EaseTest, UnknownNameIsAnErrorNamingIt) {
    // Differs from Linear, so a failed parse that reset the value to Linear would show.
    Ease parsed = Ease::OutExpo;
    std::string error;
    EXPECT_FALSE(ParseEase("OutBounc", parsed, &error));
    EXPECT_EQ(parsed, Ease::OutExpo) << "a failed parse leaves the value alone";
    EXPECT_NE(error.find("\"OutBounc\""), std::string::npos) << error;
    EXPECT_FALSE(ParseEase("", parsed));
}

}  // namespace
}  // namespace engine
