/*
 * Checks the scalar helpers: wrapping angles and values, interpolating, stepping towards a target,
 * comparing with tolerance and rounding. The tables concentrate on the edges, such as half turns,
 * values that wrap to exactly the length, equal end points and halves.
 */
#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

using namespace engine;

// The difference is reduced by whole turns into [-180, 180). From 10 to 350 is 340, which becomes
// -20; from -370 to 370 is 740, which becomes 20.
TEST(MathUtilDeltaAngle, GivesTheShortestSignedTurnInHalfOpenRange)
{
    struct Case {
        float current;
        float target;
        float expected;
    };
    const Case cases[] = {
        { 0, 0, 0 },
        { 10, 20, 10 },
        { 20, 10, -10 },
        { 10, 350, -20 },
        { 350, 10, 20 },
        { 0, 180, -180 }, // a half turn always reads -180
        { 180, 0, -180 },
        { 0, -180, -180 },
        { 0, 179, 179 },
        { 0, 181, -179 },
        { 720, 30, 30 },
        { -370, 370, 20 },
        { 90, 90 + 360 * 3, 0 },
        { 0.5f, -0.5f, -1 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.current << " -> " << test.target);
        float delta = DeltaAngle(test.current, test.target);
        EXPECT_NEAR(delta, test.expected, 1e-4f);
        // Checked apart from the expected value, because the tolerance above would let through a
        // result slightly below -180.
        EXPECT_GE(delta, -180.0f);
        EXPECT_LT(delta, 180.0f);
    }
}

// The result lies in [0, length), also for negative input: -10 in 360 gives 350, where a plain
// remainder would keep the minus sign.
TEST(MathUtilRepeat, WrapsIntoHalfOpenRange)
{
    struct Case {
        float t;
        float length;
        float expected;
    };
    const Case cases[] = {
        { 0, 360, 0 },
        { 360, 360, 0 },
        { 370, 360, 10 },
        { -10, 360, 350 },
        { -360, 360, 0 },
        { -1e-7f, 360, 0 }, // rounds to 360 in float; must come back as 0
        { 7.5f, 2.5f, 0 },
        { 3, 2, 1 },
        { 5, 0, 0 }, // no length: nothing to wrap into
        { 5, -2, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.t << " in " << test.length);
        float result = Repeat(test.t, test.length);
        EXPECT_NEAR(result, test.expected, 1e-4f);
        // A zero or negative length has no such range. Those rows only require 0.
        if (test.length > 0) {
            EXPECT_GE(result, 0.0f);
            EXPECT_LT(result, test.length);
        }
    }
}

TEST(MathUtilInterpolation, ClampsAndNeverDividesByZero)
{
    EXPECT_FLOAT_EQ(Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Lerp(10, 20, 2), 20);
    EXPECT_FLOAT_EQ(Lerp(10, 20, -1), 10);
    EXPECT_FLOAT_EQ(LerpUnclamped(10, 20, 2), 30);
    EXPECT_FLOAT_EQ(InverseLerp(10, 20, 12.5f), 0.25f);
    // The ends may run downwards: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_FLOAT_EQ(InverseLerp(20, 10, 12.5f), 0.75f);
    EXPECT_FLOAT_EQ(InverseLerp(10, 20, 30), 1);
    // Equal ends would divide by zero, so the result is defined as 0.
    EXPECT_FLOAT_EQ(InverseLerp(5, 5, 5), 0);
    EXPECT_FLOAT_EQ(Clamp01(-0.5f), 0);
    EXPECT_FLOAT_EQ(Clamp01(1.5f), 1);
    EXPECT_EQ(Clamp(7, 0, 5), 5);
    EXPECT_FLOAT_EQ(SmoothStep(0, 10, 0.5f), 5);
    EXPECT_FLOAT_EQ(SmoothStep(0, 10, 2), 10);
    // The value climbs from 0 to the length and comes back, so 3 with length 2 is 1 on the way
    // down. 5 is one full cycle of 4 plus 1.
    EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(PingPong(5, 2), 1);
}

TEST(MathUtilAngles, GoTheShortWayRound)
{
    // The result is not wrapped: 350 plus half of the 20 degree turn is 360, not 0.
    EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(LerpAngle(10, 350, 0.25f), 5, 1e-4f);
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 5), 355, 1e-4f);
    // The limit exceeds the 20 degrees that remain, so the target is returned as given, 10 and not
    // 370.
    EXPECT_NEAR(MoveTowardsAngle(350, 10, 50), 10, 1e-4f);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(MoveTowards(0, -10, 30), -10);
    EXPECT_NEAR(90 * Deg2Rad, Pi / 2, 1e-6f);
    EXPECT_NEAR(Pi * Rad2Deg, 180, 1e-4f);
}

// The default tolerance grows with the values, so 0.5 is negligible next to a million. Near zero a
// small absolute tolerance takes over, which accepts 1e-7 but not 1e-4. A third argument replaces
// the default.
TEST(MathUtilApproximately, ToleratesRoundingButNotRealDifferences)
{
    EXPECT_TRUE(Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_FALSE(Approximately(0.0f, 1e-4f));
    EXPECT_TRUE(Approximately(1.0f, 1.001f, 0.01f));
}

// 2.5 goes down to 2 and 3.5 up to 4, both even. Floor and ceil go by direction and not by size,
// so -0.6 gives -1 and 0.
TEST(MathUtilRounding, SendsHalvesToTheEvenNeighbour)
{
    struct Case {
        float value;
        int32_t rounded;
        int32_t floor;
        int32_t ceil;
    };
    const Case cases[] = {
        { 2.5f, 2, 2, 3 },
        { 3.5f, 4, 3, 4 },
        { -2.5f, -2, -3, -2 },
        { 2.4f, 2, 2, 3 },
        { -0.6f, -1, -1, 0 },
        { 7, 7, 7, 7 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(RoundToInt(test.value), test.rounded);
        EXPECT_EQ(FloorToInt(test.value), test.floor);
        EXPECT_EQ(CeilToInt(test.value), test.ceil);
    }
}
