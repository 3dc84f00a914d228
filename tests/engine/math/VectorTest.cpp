#include "engine/math/Vector.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using mathtest::Near;

namespace {

constexpr float Tolerance = 1e-5f;

} // namespace

TEST(VectorCross, FollowsTheUsualFormula)
{
    EXPECT_EQ(Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    EXPECT_EQ(Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
    EXPECT_EQ(Cross(Vec3::Forward(), Vec3::Right()), Vec3::Up());
    EXPECT_EQ(Cross(Vec3::Up(), Vec3::Right()), Vec3::Back());
    EXPECT_EQ(Cross(Vec3 { 1, 2, 3 }, Vec3 { 4, 5, 6 }), (Vec3 { -3, 6, -3 }));
}

TEST(VectorNormalized, GivesUnitLengthAndKeepsZero)
{
    EXPECT_TRUE(Near(Normalized(Vec3 { 3, 0, 4 }), Vec3 { 0.6f, 0, 0.8f }, Tolerance));
    EXPECT_TRUE(Near(Vec2 { 0, -5 }.normalized(), Vec2 { 0, -1 }, Tolerance));
    EXPECT_EQ(Normalized(Vec3::Zero()), Vec3::Zero());
    EXPECT_EQ(Normalized(Vec3 { 1e-9f, 0, 0 }), Vec3::Zero());
    EXPECT_EQ(Normalized(Vec2::Zero()), Vec2::Zero());
    EXPECT_TRUE(Near(Normalized(Vec4 { 0, 0, 0, 2 }), Vec4 { 0, 0, 0, 1 }, Tolerance));
    EXPECT_FLOAT_EQ(Normalized(Vec3 { 1e6f, 1e6f, 1e6f }).length(), 1.0f);
}

TEST(VectorArithmetic, WorksComponentByComponent)
{
    Vec3 a { 1, 2, 3 };
    Vec3 b { 4, -5, 6 };
    EXPECT_EQ(a + b, (Vec3 { 5, -3, 9 }));
    EXPECT_EQ(a - b, (Vec3 { -3, 7, -3 }));
    EXPECT_EQ(-a, (Vec3 { -1, -2, -3 }));
    EXPECT_EQ(a * 2, (Vec3 { 2, 4, 6 }));
    EXPECT_EQ(2 * a, a * 2);
    EXPECT_EQ(b / 2, (Vec3 { 2, -2.5f, 3 }));
    EXPECT_EQ(Scale(a, b), (Vec3 { 4, -10, 18 }));
    EXPECT_EQ(Scale(Vec2 { 2, 3 }, Vec2 { 4, 5 }), (Vec2 { 8, 15 }));
    EXPECT_FLOAT_EQ(Dot(a, b), 12);
    EXPECT_FLOAT_EQ(SqrLength(a), 14);
    EXPECT_FLOAT_EQ(Distance(Vec3 { 1, 1, 1 }, Vec3 { 1, 4, 5 }), 5);
    EXPECT_EQ(Min(a, b), (Vec3 { 1, -5, 3 }));
    EXPECT_EQ(Max(a, b), (Vec3 { 4, 2, 6 }));

    Vec3 c = a;
    c[1] = 9;
    EXPECT_EQ(c, (Vec3 { 1, 9, 3 }));
    EXPECT_EQ(c[2], 3);
    EXPECT_EQ((Vec4 { 1, 2, 3, 4 })[3], 4);
    EXPECT_EQ(Vec3(Vec2 { 1, 2 }), (Vec3 { 1, 2, 0 }));
}

TEST(VectorLerp, ClampsTUnlessAskedNotTo)
{
    Vec3 a { 0, 10, -2 };
    Vec3 b { 10, 20, 2 };
    EXPECT_EQ(Lerp(a, b, 0.5f), (Vec3 { 5, 15, 0 }));
    EXPECT_EQ(Lerp(a, b, -1), a);
    EXPECT_EQ(Lerp(a, b, 7), b);
    EXPECT_EQ(LerpUnclamped(a, b, 2), (Vec3 { 20, 30, 6 }));
    EXPECT_EQ(Lerp(Vec2 { 0, 0 }, Vec2 { 2, 4 }, 0.5f), (Vec2 { 1, 2 }));
}

TEST(VectorAngle, MeasuresLargeAndTinyAngles)
{
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 to;
        float degrees;
    };
    const Case cases[] = {
        { "right angle", Vec3::Right(), Vec3::Up(), 90 },
        { "opposite", Vec3::Forward(), Vec3::Back(), 180 },
        { "same", { 1, 2, 3 }, { 2, 4, 6 }, 0 },
        { "tiny", { 1, 0, 0 }, { 1, 1e-4f, 0 }, 1e-4f * Rad2Deg },
        { "zero vector", Vec3::Zero(), Vec3::Up(), 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_NEAR(Angle(test.from, test.to), test.degrees, 1e-4f);
    }
    EXPECT_NEAR(SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90, 1e-4f);
    EXPECT_NEAR(SignedAngle(Vec3::Right(), Vec3::Forward(), Vec3::Up()), -90, 1e-4f);
    EXPECT_NEAR(SignedAngle(Vec2::Right(), Vec2::Up()), 90, 1e-4f);
    EXPECT_NEAR(SignedAngle(Vec2::Up(), Vec2::Right()), -90, 1e-4f);
    EXPECT_NEAR(Angle(Vec2 { 1, 1 }, Vec2 { -1, 1 }), 90, 1e-4f);
}

TEST(VectorProject, SplitsAlongAndAcrossANormal)
{
    Vec3 v { 3, 4, 5 };
    EXPECT_TRUE(Near(Project(v, { 0, 2, 0 }), Vec3 { 0, 4, 0 }, Tolerance));
    EXPECT_TRUE(Near(ProjectOnPlane(v, Vec3::Up()), Vec3 { 3, 0, 5 }, Tolerance));
    EXPECT_EQ(Project(v, Vec3::Zero()), Vec3::Zero());
    EXPECT_TRUE(Near(Reflect({ 1, -1, 0 }, Vec3::Up()), Vec3 { 1, 1, 0 }, Tolerance));
}

TEST(VectorMoveTowards, StopsAtTheTarget)
{
    EXPECT_TRUE(Near(MoveTowards(Vec3 {}, Vec3 { 10, 0, 0 }, 4), Vec3 { 4, 0, 0 }, Tolerance));
    EXPECT_EQ(MoveTowards(Vec3 {}, Vec3 { 10, 0, 0 }, 40), (Vec3 { 10, 0, 0 }));
    EXPECT_EQ(MoveTowards(Vec2 { 1, 1 }, Vec2 { 1, 1 }, 0), (Vec2 { 1, 1 }));
    EXPECT_TRUE(Near(ClampLength({ 0, 30, 40 }, 5), Vec3 { 0, 3, 4 }, Tolerance));
    EXPECT_EQ(ClampLength({ 0, 3, 4 }, 50), (Vec3 { 0, 3, 4 }));
}
