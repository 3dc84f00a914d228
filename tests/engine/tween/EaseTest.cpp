/*
 * Checks the easing curves as pure functions of a progress value from 0 to 1. One test walks the
 * enum and pins the two ends, another compares chosen points with the curve formulas written out,
 * and the rest cover overshoot and the default. Comparisons use a tolerance because the curves go
 * through powers, roots and sines.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(EaseValue, EveryCurveStartsAtZeroAndEndsAtOne)
{
    // Walks the enum by number, which relies on its values running without gaps from 0 to
    // InOutBounce. A curve placed after InOutBounce would not be visited.
    for (int32_t index = 0; index <= static_cast<int32_t>(Ease::InOutBounce); ++index) {
        auto ease = static_cast<Ease>(index);
        SCOPED_TRACE(Name(ease));
        EXPECT_NEAR(EaseValue(ease, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(EaseValue(ease, 1.0f), 1.0f, 1e-5f);
    }
}

TEST(EaseValue, MatchesTheStandardCurvesAtSamplePoints)
{
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The InOut curves are sampled on either side of the middle because each half has its own
    // formula: InOutQuad at 0.25 is 2 * 0.0625 = 0.125, and at 0.75 it is 1 - 2 * 0.0625 = 0.875.
    // OutBounce at 0.2 lies on the first arc (7.5625 * 0.04 = 0.3025), and at 0.5 on the second,
    // which gives 0.765625; InBounce at 0.5 is 1 minus that.
    const Case cases[] = {
        { Ease::Linear, 0.3f, 0.3f },
        { Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f) },
        { Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f) },
        { Ease::InOutSine, 0.25f, (1.0f - std::cos(0.25f * 3.14159265f)) / 2.0f },
        { Ease::InQuad, 0.5f, 0.25f },
        { Ease::OutQuad, 0.5f, 0.75f },
        { Ease::InOutQuad, 0.25f, 0.125f },
        { Ease::InOutQuad, 0.75f, 0.875f },
        { Ease::InCubic, 0.5f, 0.125f },
        { Ease::OutCubic, 0.5f, 0.875f },
        { Ease::InOutCubic, 0.25f, 0.0625f },
        { Ease::InQuart, 0.5f, 0.0625f },
        { Ease::OutQuart, 0.5f, 0.9375f },
        { Ease::InOutQuart, 0.75f, 1.0f - 0.0625f / 2.0f * 1.0f * 1.0f },
        { Ease::InQuint, 0.5f, 0.03125f },
        { Ease::OutQuint, 0.5f, 0.96875f },
        { Ease::InOutQuint, 0.25f, 16.0f * std::pow(0.25f, 5.0f) },
        { Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f) },
        { Ease::OutExpo, 0.5f, 1.0f - std::pow(2.0f, -5.0f) },
        { Ease::InOutExpo, 0.5f, 0.5f },
        { Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f) },
        { Ease::OutCirc, 0.5f, std::sqrt(0.75f) },
        { Ease::InOutCirc, 0.5f, 0.5f },
        // Back dips below zero before it rises (s = 1.70158).
        { Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f },
        { Ease::OutBack, 0.5f, 1.0f - 2.70158f * 0.125f + 1.70158f * 0.25f },
        { Ease::InOutBack, 0.5f, 0.5f },
        { Ease::OutBounce, 0.5f, 7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f },
        { Ease::InBounce, 0.5f, 1.0f - (7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f) },
        { Ease::InOutBounce, 0.5f, 0.5f },
        { Ease::OutBounce, 0.2f, 7.5625f * 0.04f },
        // Elastic with amplitude 1 and period 0.3: the shift is a quarter period.
        { Ease::OutElastic, 0.5f,
            std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 6.2831853f / 0.3f) + 1.0f },
        { Ease::InElastic, 0.5f, -std::pow(2.0f, -5.0f) * std::sin((-0.5f - 0.075f) * 6.2831853f / 0.3f) },
        { Ease::InOutElastic, 0.25f,
            -0.5f * std::pow(2.0f, -5.0f) * std::sin((-0.5f - 0.1125f) * 6.2831853f / 0.45f) },
    };
    for (const Case& test : cases) {
        // The trace includes t because some curves appear more than once.
        SCOPED_TRACE(std::string(Name(test.ease)) + " at " + std::to_string(test.t));
        EXPECT_NEAR(EaseValue(test.ease, test.t), test.expected, 1e-4f);
    }
}

TEST(EaseValue, BackAndElasticOvershootTheEnds)
{
    // The points lie where the overshoot is clear: InBack at 0.2 is about -0.046, OutBack at 0.8
    // about 1.046 and OutElastic at 0.1 about 1.25. Clamping to 0..1 would break these.
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(EaseValue, DefaultIsOutQuad)
{
    // Pinned because another default changes motion visibly: half way through, OutQuad is at 0.75
    // and Linear at 0.5.
    EXPECT_EQ(DefaultEase, Ease::OutQuad);
}

} // namespace
} // namespace engine
