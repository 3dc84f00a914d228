/*
 * Checks an axis-aligned box kept as a center and half-size extents: the values derived from it,
 * growing, containment, overlap, ray hits, transformation and closest points. Expected values are
 * small enough to work out by hand. Plain arithmetic is compared exactly, while results that
 * involve roots or rotations get a tolerance. The ray and transform tests run tables of named
 * cases against one fixed box.
 */
#include "engine/math/Bounds.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace engine;
using mathtest::Near;

namespace {

// Allowed error for ray distances and for each component of a transformed box.
constexpr float Tolerance = 1e-5f;

} // namespace

// Extents are half the size: (0.5, 1, 2) around (1, 2, 3) gives size (1, 2, 4) and min (0.5, 1,
// 1). Both factories must lead back to the same box.
TEST(BoundsShape, DerivesSizeMinAndMaxFromCenterAndExtents)
{
    Bounds box { { 1, 2, 3 }, { 0.5f, 1, 2 } };
    EXPECT_EQ(box.size(), (Vec3 { 1, 2, 4 }));
    EXPECT_EQ(box.min(), (Vec3 { 0.5f, 1, 1 }));
    EXPECT_EQ(box.max(), (Vec3 { 1.5f, 3, 5 }));
    EXPECT_EQ(Bounds::FromMinMax(box.min(), box.max()), box);
    EXPECT_EQ(Bounds::FromCenterSize({ 1, 2, 3 }, { 1, 2, 4 }), box);
}

TEST(BoundsGrow, WidensEveryFaceByHalfTheAmount)
{
    Bounds box { {}, { 1, 1, 1 } };
    // The amount is added to the full size, so each face moves by 1 and the size goes from 2 to 4
    // with the center in place.
    box.Grow(2);
    EXPECT_EQ(box.size(), (Vec3 { 4, 4, 4 }));
    EXPECT_EQ(box.center, Vec3 {});
}

TEST(BoundsEncapsulate, GrowsJustEnoughToHoldPointsAndBoxes)
{
    Bounds box { {}, { 1, 1, 1 } };
    // Only the +x face has to move. The box then spans x from -1 to 3, so its center shifts to x =
    // 1.
    box.Encapsulate(Vec3 { 3, 0, 0 });
    EXPECT_EQ(box.min(), (Vec3 { -1, -1, -1 }));
    EXPECT_EQ(box.max(), (Vec3 { 3, 1, 1 }));
    box.Encapsulate(Vec3 { 0, 0, 0 }); // already inside: unchanged
    EXPECT_EQ(box.max(), (Vec3 { 3, 1, 1 }));
    // This box reaches down to y = -5 - 0.5, so only the lower y face follows.
    box.Encapsulate(Bounds { { 0, -5, 0 }, { 0.5f, 0.5f, 0.5f } });
    EXPECT_EQ(box.min(), (Vec3 { -1, -5.5f, -1 }));
    EXPECT_EQ(box.max(), (Vec3 { 3, 1, 1 }));
}

TEST(BoundsContains, CountsTheFacesAsInside)
{
    Bounds box { { 0, 0, 0 }, { 1, 2, 3 } };
    EXPECT_TRUE(box.Contains({ 0, 0, 0 }));
    EXPECT_TRUE(box.Contains({ 1, -2, 3 }));
    EXPECT_FALSE(box.Contains({ 1.001f, 0, 0 }));
    EXPECT_FALSE(box.Contains({ 0, 0, -3.001f }));
    // The second box starts at x = 2 - 1 = 1, exactly where the first one ends. Starting at 1.5 in
    // the next check leaves a gap.
    EXPECT_TRUE(box.Intersects(Bounds { { 2, 0, 0 }, { 1, 1, 1 } })); // touching
    EXPECT_FALSE(box.Intersects(Bounds { { 2.5f, 0, 0 }, { 1, 1, 1 } }));
}

// The distance is a length in space, whatever the length of the given direction: (0, 0, 10) still
// reports 4. A ray starting inside reports 0. The diagonal miss crosses the x range of the box
// while z only goes from 1 to 2, short of 4. A zero direction never hits, even from the center of
// the box.
TEST(BoundsIntersectsRay, ReportsWhereTheRayEnters)
{
    const Bounds box { { 0, 0, 5 }, { 1, 1, 1 } }; // z from 4 to 6
    struct Case {
        const char* name;
        Ray ray;
        std::optional<float> distance;
    };
    const Case cases[] = {
        { "straight on", Ray({ 0, 0, 0 }, Vec3::Forward()), 4.0f },
        { "direction not unit", Ray({ 0, 0, 0 }, { 0, 0, 10 }), 4.0f },
        { "from behind", Ray({ 0, 0, 10 }, Vec3::Back()), 4.0f },
        { "from the side", Ray({ -3, 0, 5 }, { 1, 0, 0 }), 2.0f },
        { "diagonal through an edge", Ray({ -2, -2, 5 }, { 1, 1, 0 }), std::sqrt(2.0f) },
        { "from inside", Ray({ 0, 0.5f, 5 }, Vec3::Up()), 0.0f },
        { "grazing a face", Ray({ 1, 0, 0 }, Vec3::Forward()), 4.0f },
        { "pointing away", Ray({ 0, 0, 0 }, Vec3::Back()), std::nullopt },
        { "passing beside", Ray({ 1.5f, 0, 0 }, Vec3::Forward()), std::nullopt },
        { "parallel outside the slab", Ray({ 0, 2, 0 }, Vec3::Forward()), std::nullopt },
        { "missing diagonally", Ray({ -3, 0, 0 }, { 1, 0, 0.5f }), std::nullopt },
        { "zero direction", Ray({ 0, 0, 5 }, Vec3::Zero()), std::nullopt },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts at a value that no case expects, so a hit that fails to write the distance is
        // noticed.
        float distance = -1;
        bool hit = box.Intersects(test.ray, &distance);
        // Has to be an ASSERT: on a mismatch, the code below could dereference an empty optional.
        ASSERT_EQ(hit, test.distance.has_value());
        if (hit) {
            EXPECT_NEAR(distance, *test.distance, Tolerance);
            // Rounding can put the entry point a hair outside the face, so a point slightly
            // further along the ray is accepted as well.
            EXPECT_TRUE(box.Contains(test.ray.GetPoint(distance + 1e-4f))
                || box.Contains(test.ray.GetPoint(distance)));
        }
        // The distance argument may be left out, and the answer must not depend on it.
        EXPECT_EQ(box.Intersects(test.ray), hit);
    }
}

// The result is again axis-aligned, so a turn can widen it. At 45 degrees about up, the x and z
// extents each become cos 45 + sin 45 = 1.414. The long box is scaled to 4 along x first, and the
// quarter turn then carries that length onto y.
TEST(BoundsTransformed, EnclosesTheEightCarriedCorners)
{
    const Bounds unit { {}, { 1, 1, 1 } };
    struct Case {
        const char* name;
        Mat4 matrix;
        Bounds expected;
    };
    const float root2 = std::sqrt(2.0f);
    const Case cases[] = {
        { "identity", Mat4::Identity(), unit },
        { "moved", Mat4::FromTranslation({ 1, 2, 3 }), { { 1, 2, 3 }, { 1, 1, 1 } } },
        { "scaled", Mat4::FromScale({ 2, 3, 0.5f }), { {}, { 2, 3, 0.5f } } },
        { "quarter turn", Mat4::FromRotation(Quat::FromAxisAngle(Vec3::Up(), 90)), unit },
        { "eighth turn widens", Mat4::FromRotation(Quat::FromAxisAngle(Vec3::Up(), 45)),
            { {}, { root2, 1, root2 } } },
        { "long box turned on its side",
            Mat4::FromTrs({ 0, 5, 0 }, Quat::FromAxisAngle(Vec3::Forward(), 90), { 4, 1, 1 }),
            { { 0, 5, 0 }, { 1, 4, 1 } } },
        { "mirrored", Mat4::FromScale({ -1, 1, 1 }), unit },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Bounds result = unit.Transformed(test.matrix);
        EXPECT_TRUE(Near(result.center, test.expected.center, Tolerance));
        EXPECT_TRUE(Near(result.extents, test.expected.extents, Tolerance));
    }
    // The boxes above are centered on the origin, where a turn cannot move the center. Here yaw
    // takes +x to -z, so (10, 0, 0) must land on (0, 0, -10).
    Bounds offCenter { { 10, 0, 0 }, { 1, 1, 1 } };
    Bounds turned = offCenter.Transformed(Mat4::FromRotation(Quat::FromAxisAngle(Vec3::Up(), 90)));
    EXPECT_TRUE(Near(turned.center, Vec3 { 0, 0, -10 }, Tolerance));
}

TEST(BoundsClosestPoint, ClampsIntoTheBox)
{
    Bounds box { {}, { 1, 1, 1 } };
    EXPECT_EQ(box.ClosestPoint({ 5, 0.5f, -7 }), (Vec3 { 1, 0.5f, -1 }));
    EXPECT_EQ(box.ClosestPoint({ 0.2f, 0.3f, 0.4f }), (Vec3 { 0.2f, 0.3f, 0.4f }));
    // The closest point is (1, 0, 1), leaving offsets of 3 and 4. The result is the squared
    // length, 25, with no root taken.
    EXPECT_FLOAT_EQ(box.SqrDistance({ 4, 0, 5 }), 9 + 16);
}
