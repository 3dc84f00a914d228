#include "engine/math/Ray.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using mathtest::Near;

namespace {

constexpr float Tolerance = 1e-5f;

} // namespace

TEST(Ray, NormalisesItsDirection)
{
    Ray ray({ 1, 1, 1 }, { 0, 3, 4 });
    EXPECT_TRUE(Near(ray.direction, Vec3 { 0, 0.6f, 0.8f }, Tolerance));
    EXPECT_TRUE(Near(ray.GetPoint(5), Vec3 { 1, 4, 5 }, Tolerance));
    EXPECT_EQ(Ray({ 0, 0, 0 }, Vec3::Zero()).direction, Vec3::Zero());
}

TEST(PlaneRaycast, FindsTheCrossingInFrontOfTheOrigin)
{
    const Plane ground(Vec3::Up(), Vec3 { 0, -2, 0 }); // y = -2
    struct Case {
        const char* name;
        Ray ray;
        bool hit;
        float enter;
    };
    const Case cases[] = {
        { "straight down", Ray({ 0, 0, 0 }, Vec3::Down()), true, 2 },
        { "slanted", Ray({ 0, 0, 0 }, { 0, -1, 1 }), true, 2 * std::sqrt(2.0f) },
        { "from below, upwards", Ray({ 3, -5, 0 }, Vec3::Up()), true, 3 },
        { "on the plane", Ray({ 0, -2, 0 }, Vec3::Down()), true, 0 },
        { "plane behind", Ray({ 0, 0, 0 }, Vec3::Up()), false, -2 },
        { "parallel", Ray({ 0, 0, 0 }, Vec3::Forward()), false, 0 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        float enter = 99;
        EXPECT_EQ(ground.Raycast(test.ray, enter), test.hit);
        EXPECT_NEAR(enter, test.enter, Tolerance);
        if (test.hit) {
            EXPECT_NEAR(test.ray.GetPoint(enter).y, -2.0f, Tolerance);
        }
    }
}

TEST(Plane, MeasuresSignedDistanceOnTheNormalsSide)
{
    Plane plane({ 0, 0, 2 }, Vec3 { 0, 0, 1 }); // z = 1, normal +Z after normalising
    EXPECT_TRUE(Near(plane.normal, Vec3::Forward(), Tolerance));
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint({ 5, 5, 4 }), 3);
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint({ 0, 0, -1 }), -2);
    EXPECT_TRUE(plane.GetSide({ 0, 0, 2 }));
    EXPECT_FALSE(plane.GetSide({ 0, 0, 0 }));
    EXPECT_TRUE(Near(plane.ClosestPointOnPlane({ 3, 4, 9 }), Vec3 { 3, 4, 1 }, Tolerance));
    EXPECT_FLOAT_EQ(plane.Flipped().GetDistanceToPoint({ 5, 5, 4 }), -3);
}

TEST(Plane, ThroughThreePointsFacesAlongTheirCross)
{
    Plane plane = Plane::FromPoints({ 0, 1, 0 }, { 1, 1, 0 }, { 0, 1, 1 });
    // Cross(right, forward) = down.
    EXPECT_TRUE(Near(plane.normal, Vec3::Down(), Tolerance));
    EXPECT_NEAR(plane.GetDistanceToPoint({ 7, 1, -3 }), 0.0f, Tolerance);
}
