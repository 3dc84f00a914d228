/*
 * Checks quaternions as rotations in a left-handed frame with x right, y up and z forward, using
 * degrees throughout. Most expectations are about what a rotation does to vectors, or how far two
 * rotations lie apart, because q and -q are the same turn and their components may differ in sign.
 * The tests begin with axis-angle and the order of products, which the Euler, look-at and
 * interpolation tests then build on. Degenerate input such as zero vectors or parallel directions
 * has a defined result in each place it is tested.
 */
#include "engine/math/Quat.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using mathtest::Near;
using mathtest::SameAngles;
using mathtest::SameTurn;

namespace {

// Per component, for vectors about as long as 1.
constexpr float VecTolerance = 1e-5f;
constexpr float AngleTolerance = 1e-3f; // degrees

} // namespace

// These rows fix the sign of each axis: positive yaw turns right, positive pitch looks down and
// positive roll lifts the right side. The axis is normalized first, and a zero axis gives no
// rotation.
TEST(QuatFromAxisAngle, TurnsTheAxesOfTheLeftHandedFrame)
{
    struct Case {
        const char* name;
        Vec3 axis;
        float degrees;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        { "yaw turns forward to right", Vec3::Up(), 90, Vec3::Forward(), Vec3::Right() },
        { "pitch turns forward down", Vec3::Right(), 90, Vec3::Forward(), Vec3::Down() },
        { "roll turns right up", Vec3::Forward(), 90, Vec3::Right(), Vec3::Up() },
        { "negative yaw turns forward left", Vec3::Up(), -90, Vec3::Forward(), Vec3::Left() },
        { "half turn about up", Vec3::Up(), 180, Vec3::Forward(), Vec3::Back() },
        { "axis need not be unit length", { 0, 5, 0 }, 90, Vec3::Forward(), Vec3::Right() },
        { "full turn comes back", Vec3::Right(), 360, { 1, 2, 3 }, { 1, 2, 3 } },
        { "zero axis is no turn", Vec3::Zero(), 90, { 1, 2, 3 }, { 1, 2, 3 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(
            Near(Quat::FromAxisAngle(test.axis, test.degrees) * test.input, test.expected, VecTolerance));
    }
}

TEST(QuatProduct, AppliesTheRightFactorFirst)
{
    Quat yaw = Quat::FromAxisAngle(Vec3::Up(), 90);
    Quat pitch = Quat::FromAxisAngle(Vec3::Right(), 90);
    // Pitch first takes forward to down, which yaw leaves alone; yaw first takes it to right, which
    // pitch leaves alone.
    EXPECT_TRUE(Near((yaw * pitch) * Vec3::Forward(), Vec3::Down(), VecTolerance));
    EXPECT_TRUE(Near((pitch * yaw) * Vec3::Forward(), Vec3::Right(), VecTolerance));

    // Two oblique turns and an arbitrary vector, so the rule does not rest on the symmetry of
    // quarter turns.
    Quat a = Quat::FromAxisAngle({ 1, 2, 3 }, 37);
    Quat b = Quat::FromAxisAngle({ -2, 1, 0.5f }, 121);
    Vec3 v { 0.3f, -1.2f, 2.5f };
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), VecTolerance));
}

// Each row combines two quarter turns whose result would differ in the other order, so together
// the rows pin down the order of all three axes.
TEST(QuatFromEuler, AppliesZThenXThenY)
{
    struct Case {
        const char* name;
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
    };
    const Case cases[] = {
        // Z then X: right -> up -> forward. X first would leave right alone and then roll it up.
        { "z before x", { 90, 0, 90 }, Vec3::Right(), Vec3::Forward() },
        // X then Y: up -> forward -> right. Y first would leave up alone and then pitch it forward.
        { "x before y", { 90, 90, 0 }, Vec3::Up(), Vec3::Right() },
        // Z then Y: right -> up, which Y leaves alone.
        { "z before y", { 0, 90, 90 }, Vec3::Right(), Vec3::Up() },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(Near(Quat::FromEuler(test.euler) * test.input, test.expected, VecTolerance));
    }

    Vec3 euler { 25, -70, 140 };
    // The right factor acts first, so the order z, x, y is written from right to left.
    Quat composed = Quat::FromAxisAngle(Vec3::Up(), euler.y) * Quat::FromAxisAngle(Vec3::Right(), euler.x)
        * Quat::FromAxisAngle(Vec3::Forward(), euler.z);
    EXPECT_TRUE(SameTurn(Quat::FromEuler(euler), composed, AngleTolerance));
}

// Many angle triples describe one rotation, and ToEuler settles on one: pitch within 90 degrees of
// level and each angle in [0, 360). A pitch of 120 becomes 180 - 120 = 60 with yaw and roll turned
// by 180. Looking straight down or up, only one combined angle remains, so roll reads 0: 30 - 40
// gives 350 when looking down, and 30 + 40 gives 70 when looking up.
TEST(QuatToEuler, ReadsBackInTheCanonicalForm)
{
    struct Case {
        const char* name;
        Vec3 euler;
        // What ToEuler must return for the rotation built from euler, not necessarily the same
        // numbers.
        Vec3 reads;
    };
    const Case cases[] = {
        { "identity", { 0, 0, 0 }, { 0, 0, 0 } },
        { "negative pitch wraps", { -30, 0, 0 }, { 330, 0, 0 } },
        { "pitch past the vertical flips yaw and roll", { 120, 0, 0 }, { 60, 180, 180 } },
        { "pitch past the vertical upwards", { -120, 0, 0 }, { 300, 180, 180 } },
        { "plain yaw", { 0, 45, 0 }, { 0, 45, 0 } },
        { "negative yaw wraps", { 0, -45, 0 }, { 0, 315, 0 } },
        { "plain roll", { 0, 0, 30 }, { 0, 0, 30 } },
        { "half turn of roll", { 0, 0, 180 }, { 0, 0, 180 } },
        { "angles above 360 wrap", { 400, 370, 725 }, { 40, 10, 5 } },
        { "all three", { 10, 20, 30 }, { 10, 20, 30 } },
        { "all three negative", { -10, -20, -30 }, { 350, 340, 330 } },
        // Straight down: roll merges into yaw as y - z.
        { "gimbal looking down", { 90, 30, 40 }, { 90, 350, 0 } },
        // Straight up: roll merges into yaw as y + z.
        { "gimbal looking up", { -90, 30, 40 }, { 270, 70, 0 } },
        { "gimbal with roll only", { 90, 0, 90 }, { 90, 270, 0 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Quat q = Quat::FromEuler(test.euler);
        Vec3 reads = q.ToEuler();
        EXPECT_TRUE(SameAngles(reads, test.reads, AngleTolerance)) << mathtest::Show(reads);
        // SameAngles ignores whole turns and would accept -30 for 330, so the range needs a check
        // of its own.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(reads[axis], 0.0f);
            EXPECT_LT(reads[axis], 360.0f);
        }
        // Whatever form it reads in, it is the same rotation.
        EXPECT_TRUE(SameTurn(Quat::FromEuler(reads), q, AngleTolerance));
    }
}

TEST(QuatToEuler, RoundTripsEveryAngleOutsideTheGimbalBand)
{
    // Pitch in (-89.19, 89.19), outside the band where roll merges into yaw, reads back as given (mod 360).
    const float pitches[] = { -88, -60, -30, -1, 0, 0.5f, 15, 45, 75, 88 };
    // Used for both yaw and roll, which may take any value around the circle. With the ten pitches
    // this makes 1440 combinations.
    const float turns[] = { -179, -135, -90, -10, 0, 1, 60, 90, 135, 179.5f, 180, 270 };
    for (float pitch : pitches) {
        for (float yaw : turns) {
            for (float roll : turns) {
                Vec3 euler { pitch, yaw, roll };
                SCOPED_TRACE(mathtest::Show(euler));
                Vec3 reads = Quat::FromEuler(euler).ToEuler();
                // Near the vertical, float rounding of the matrix costs a little precision.
                EXPECT_TRUE(SameAngles(reads, euler, std::fabs(pitch) > 80 ? 0.05f : 2e-3f));
            }
        }
    }
}

TEST(QuatToEuler, NeverReads360)
{
    // A hair below zero must come back as 0, not as 360.
    for (float tiny : { -1e-4f, -1e-6f, -1e-8f }) {
        SCOPED_TRACE(tiny);
        // Floats just below 360 are about 3e-5 apart, so adding 360 to -1e-6 rounds to exactly
        // 360. Wrapping a negative angle by a plain addition would break the half-open range.
        Vec3 reads = Quat::FromEuler(tiny, tiny, tiny).ToEuler();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LT(reads[axis], 360.0f);
    }
}

// Forward is met exactly, and up only as far as it is perpendicular to forward. The expected axes
// are built from cross products: x from up and forward, then the real up from z and x. For forward
// (1, 0, 1) and up (0, 2, 1), x points along (2, 1, -2) and the real up along (-1, 4, 1).
TEST(QuatLookAt, FacesForwardKeepingUpAsCloseAsPossible)
{
    struct Case {
        const char* name;
        Vec3 forward;
        Vec3 up;
    };
    const Case cases[] = {
        { "forward", Vec3::Forward(), Vec3::Up() },
        { "backward", Vec3::Back(), Vec3::Up() },
        { "right", Vec3::Right(), Vec3::Up() },
        { "diagonal, not unit", { 3, 4, 5 }, Vec3::Up() },
        { "tilted up", { 0, 1, 1 }, Vec3::Up() },
        { "with another up", Vec3::Forward(), Vec3::Right() },
        { "up not perpendicular", { 1, 0, 1 }, { 0, 2, 1 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Quat q = Quat::LookAt(test.forward, test.up);
        Vec3 z = Normalized(test.forward);
        Vec3 x = Normalized(Cross(test.up, z));
        EXPECT_TRUE(Near(q * Vec3::Forward(), z, VecTolerance));
        EXPECT_TRUE(Near(q * Vec3::Right(), x, VecTolerance));
        EXPECT_TRUE(Near(q * Vec3::Up(), Cross(z, x), VecTolerance));
        // The result has to be of unit length even when forward and up are not.
        EXPECT_NEAR(Dot(q, q), 1.0f, VecTolerance);
    }
    EXPECT_TRUE(SameAngles(Quat::LookAt(Vec3::Back()).ToEuler(), { 0, 180, 0 }, AngleTolerance));
    EXPECT_TRUE(SameAngles(Quat::LookAt(Vec3::Right()).ToEuler(), { 0, 90, 0 }, AngleTolerance));
}

// With up parallel to forward, or zero, their cross product is zero and gives no right axis. The
// rows expect the result to keep right on x, so looking straight up is a pure pitch of 270, which
// is -90.
TEST(QuatLookAt, KeepsRightWhenForwardIsParallelToUp)
{
    struct Case {
        const char* name;
        Vec3 forward;
        Vec3 up;
        Vec3 euler;
    };
    const Case cases[] = {
        { "straight up", Vec3::Up(), Vec3::Up(), { 270, 0, 0 } },
        { "straight down", Vec3::Down(), Vec3::Up(), { 90, 0, 0 } },
        { "forward along up", Vec3::Forward(), Vec3::Forward(), { 0, 0, 0 } },
        { "zero up", Vec3::Forward(), Vec3::Zero(), { 0, 0, 0 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Quat q = Quat::LookAt(test.forward, test.up);
        EXPECT_TRUE(Near(q * Vec3::Forward(), test.forward, VecTolerance));
        EXPECT_TRUE(SameAngles(q.ToEuler(), test.euler, AngleTolerance));
        // Right and up must still be perpendicular, so the fallback yields a real rotation.
        EXPECT_NEAR(Dot(q * Vec3::Right(), q * Vec3::Up()), 0.0f, VecTolerance);
    }
    // With no direction to face, the result is no turn at all.
    EXPECT_EQ(Quat::LookAt(Vec3::Zero()), Quat::Identity());
}

// For opposite directions the cross product is zero and there are infinitely many half turns to
// choose from. The checks therefore look at where the vector lands and how large the turn is, not
// at the axis.
TEST(QuatBetween, TakesTheShortestTurnFromOneDirectionToAnother)
{
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 to;
    };
    const Case cases[] = {
        { "quarter turn", Vec3::Forward(), Vec3::Right() },
        { "not unit length", { 0, 0, 7 }, { 0, 3, 0 } },
        { "oblique", { 1, 2, 3 }, { -3, 0.5f, 1 } },
        { "tiny angle", { 1, 0, 0 }, { 1, 0.001f, 0 } },
        { "opposite forward", Vec3::Forward(), Vec3::Back() },
        { "opposite right", Vec3::Right(), Vec3::Left() },
        { "opposite up", Vec3::Up(), Vec3::Down() },
        { "opposite oblique", { 1, 1, 1 }, { -1, -1, -1 } },
        { "same", { 0.3f, 0.4f, 0.5f }, { 0.6f, 0.8f, 1.0f } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Quat q = Quat::Between(test.from, test.to);
        // Only directions matter, so both sides are brought to unit length before comparing.
        EXPECT_TRUE(Near(q * Normalized(test.from), Normalized(test.to), VecTolerance));
        // Many rotations carry one direction onto another by adding a twist about it. Requiring
        // the turn to equal the angle between the vectors admits only the shortest.
        EXPECT_NEAR(Angle(Quat::Identity(), q), Angle(test.from, test.to), 0.01f);
        EXPECT_NEAR(Dot(q, q), 1.0f, VecTolerance);
    }
    // A zero vector has no direction to turn from.
    EXPECT_EQ(Quat::Between(Vec3::Zero(), Vec3::Up()), Quat::Identity());
}

TEST(QuatSlerp, RunsFromTheFirstToTheSecondAtEvenSpeed)
{
    Quat a = Quat::FromEuler(10, 20, 30);
    Quat b = Quat::FromEuler(-40, 100, 5);
    float total = Angle(a, b);

    EXPECT_TRUE(SameTurn(Slerp(a, b, 0), a, AngleTolerance));
    EXPECT_TRUE(SameTurn(Slerp(a, b, 1), b, AngleTolerance));
    // t is clamped, so values below 0 or above 1 stay at the ends.
    EXPECT_TRUE(SameTurn(Slerp(a, b, -1), a, AngleTolerance));
    EXPECT_TRUE(SameTurn(Slerp(a, b, 2), b, AngleTolerance));
    for (float t : { 0.1f, 0.25f, 0.5f, 0.9f }) {
        SCOPED_TRACE(t);
        Quat q = Slerp(a, b, t);
        // The distances to both ends must match t and add up to the whole, which puts the result
        // on the arc and makes the speed even.
        EXPECT_NEAR(Angle(a, q), total * t, 0.01f);
        EXPECT_NEAR(Angle(q, b), total * (1 - t), 0.01f);
    }
    // Going past the end keeps turning the same way.
    EXPECT_NEAR(Angle(a, SlerpUnclamped(a, b, 1.5f)), total * 1.5f, 0.01f);
}

TEST(QuatSlerp, TakesTheShorterArcWhenTheSignsDisagree)
{
    Quat a = Quat::Identity();
    Quat b = Quat::FromAxisAngle(Vec3::Up(), 60);
    // The same rotation as b with the opposite sign. Its dot product with the identity is -0.866,
    // so blending the components as they stand would head the long way round.
    Quat negated { -b.x, -b.y, -b.z, -b.w };
    // Both functions have the same signature, so one loop can hold them to the same requirement.
    for (auto interpolate : { &Slerp, &Lerp }) {
        Quat half = interpolate(a, negated, 0.5f);
        EXPECT_TRUE(SameTurn(half, Quat::FromAxisAngle(Vec3::Up(), 30), 0.01f));
        EXPECT_TRUE(SameTurn(interpolate(a, negated, 1), b, AngleTolerance));
    }
}

TEST(QuatLerp, HitsItsEndpointsAndStaysUnitLength)
{
    Quat a = Quat::FromEuler(0, 0, 0);
    Quat b = Quat::FromEuler(80, 10, 0);
    EXPECT_TRUE(SameTurn(Lerp(a, b, 0), a, AngleTolerance));
    EXPECT_TRUE(SameTurn(Lerp(a, b, 1), b, AngleTolerance));
    EXPECT_TRUE(SameTurn(Lerp(a, b, 5), b, AngleTolerance));
    // Averaging two different unit quaternions gives one shorter than 1, so the result has to be
    // normalized again.
    Quat middle = Lerp(a, b, 0.5f);
    EXPECT_NEAR(Dot(middle, middle), 1.0f, VecTolerance);
}

TEST(QuatInverse, UndoesTheRotation)
{
    Quat q = Quat::FromEuler(33, -71, 12);
    Vec3 v { 1, -2, 0.5f };
    EXPECT_TRUE(Near(Inverse(q) * (q * v), v, VecTolerance));
    EXPECT_TRUE(SameTurn(q * Inverse(q), Quat::Identity(), AngleTolerance));
    // Not unit length: still the inverse of the product.
    Quat scaled { q.x * 2, q.y * 2, q.z * 2, q.w * 2 };
    // Doubling q makes its squared length 4. Flipping the sign of x, y and z alone would give w =
    // 4 here, so the inverse must also divide by the squared length.
    Quat product = scaled * Inverse(scaled);
    // Compared by component because length and sign count here, not just the turn.
    EXPECT_TRUE(Near(Vec4 { product.x, product.y, product.z, product.w }, Vec4 { 0, 0, 0, 1 }, VecTolerance));
}

TEST(QuatAngle, MeasuresSmallAndLargeTurns)
{
    // The smallest turn is the hard one. The cosine of its half angle differs from 1 by about
    // 4e-9, which a float cannot hold, so taking the arc cosine of the dot product would read 0.
    for (float degrees : { 0.01f, 0.5f, 45.0f, 90.0f, 179.0f, 180.0f }) {
        SCOPED_TRACE(degrees);
        Quat a = Quat::FromEuler(5, 10, 15);
        // The turn is applied on top of a, so Angle has to measure the difference between two
        // rotations and not the size of either.
        Quat b = a * Quat::FromAxisAngle({ 1, 1, 0 }, degrees);
        EXPECT_NEAR(Angle(a, b), degrees, 1e-3f);
    }
    // More than a half turn is the shorter turn the other way.
    EXPECT_NEAR(Angle(Quat::Identity(), Quat::FromAxisAngle(Vec3::Up(), 270)), 90.0f, AngleTolerance);
    // All signs flipped is still the identity.
    EXPECT_FLOAT_EQ(Angle(Quat::Identity(), Quat { 0, 0, 0, -1 }), 0.0f);
}

TEST(QuatToAxisAngle, RecoversTheAxisAndTurn)
{
    Vec3 axis;
    float degrees = 0;
    Quat::FromAxisAngle({ 0, 3, 4 }, 72).ToAxisAngle(axis, degrees);
    // The axis comes back at unit length: (0, 3, 4) divided by 5.
    EXPECT_TRUE(Near(axis, Vec3 { 0, 0.6f, 0.8f }, VecTolerance));
    EXPECT_NEAR(degrees, 72.0f, AngleTolerance);

    // Without a turn there is no axis to recover, so right is given. The variables still hold the
    // previous result, which shows that both are written in this case too.
    Quat::Identity().ToAxisAngle(axis, degrees);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(axis, Vec3::Right());
}

// The limit is in degrees. A limit larger than the remaining 90 stops at the target and does not
// turn past it.
TEST(QuatRotateTowards, StepsByAtMostTheLimit)
{
    Quat from = Quat::Identity();
    Quat to = Quat::FromAxisAngle(Vec3::Up(), 90);
    EXPECT_TRUE(SameTurn(RotateTowards(from, to, 30), Quat::FromAxisAngle(Vec3::Up(), 30), 0.01f));
    EXPECT_TRUE(SameTurn(RotateTowards(from, to, 200), to, AngleTolerance));
}

TEST(QuatNormalize, MakesUnitLengthAndTurnsZeroIntoIdentity)
{
    // The length is 5, from 3 and 4, so the parts become 0.6 and 0.8.
    Quat q = Normalize(Quat { 0, 3, 0, 4 });
    EXPECT_TRUE(Near(Vec4 { q.x, q.y, q.z, q.w }, Vec4 { 0, 0.6f, 0, 0.8f }, VecTolerance));
    // A zero quaternion cannot be divided by its length, so it becomes the rotation that does
    // nothing.
    EXPECT_EQ(Normalize(Quat { 0, 0, 0, 0 }), Quat::Identity());
}
