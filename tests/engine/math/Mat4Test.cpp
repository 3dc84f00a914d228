/*
 * Checks 4x4 matrices from storage layout up to building, inverting, decomposing and projecting.
 * One table of translation, Euler angles and scale feeds the tests for composing, inverting and
 * taking apart. Results are compared with a second route to the same value, such as a product of
 * simple matrices or the quaternion itself, and otherwise with hand-worked numbers.
 */
#include "engine/math/Mat4.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using mathtest::Near;
using mathtest::SameTurn;

namespace {

constexpr float Tolerance = 1e-4f;

// The parts of a transform. The angles are in degrees and go through Quat::FromEuler.
struct Trs {
    const char* name;
    Vec3 translation;
    Vec3 euler;
    Vec3 scale;
};

// Shared by three tests, so a new row has to survive inversion and decomposition too. That rules
// out a zero scale, which has no inverse.
const Trs TrsCases[] = {
    { "identity", { 0, 0, 0 }, { 0, 0, 0 }, { 1, 1, 1 } },
    { "translation only", { 3, -4, 5 }, { 0, 0, 0 }, { 1, 1, 1 } },
    { "rotation only", { 0, 0, 0 }, { 30, 60, 90 }, { 1, 1, 1 } },
    { "uneven scale", { 0, 0, 0 }, { 0, 0, 0 }, { 2, 0.5f, 3 } },
    { "all three", { 10, 20, -30 }, { -15, 200, 45 }, { 0.25f, 4, 1.5f } },
    { "tiny scale", { 1, 1, 1 }, { 80, 10, 0 }, { 0.001f, 0.002f, 0.001f } },
    { "mirrored", { 0, 2, 0 }, { 0, 45, 0 }, { -1, 1, 1 } },
};

} // namespace

// Columns lie one after another in memory, so the fourth starts at m[12]. The call operator takes
// row first, then column: m(0, 3) is the x translation.
TEST(Mat4Layout, IsColumnMajorWithTranslationInTheLastColumn)
{
    Mat4 m = Mat4::FromTranslation({ 7, 8, 9 });
    EXPECT_EQ(m.m[12], 7);
    EXPECT_EQ(m.m[13], 8);
    EXPECT_EQ(m.m[14], 9);
    EXPECT_EQ(m(0, 3), 7);
    EXPECT_EQ(m.column(3), (Vec4 { 7, 8, 9, 1 }));
    EXPECT_EQ(m.row(0), (Vec4 { 1, 0, 0, 7 }));
    EXPECT_TRUE(Mat4::Identity().IsIdentity());
}

TEST(Mat4FromTrs, ScalesThenRotatesThenTranslates)
{
    for (const auto& test : TrsCases) {
        SCOPED_TRACE(test.name);
        Quat rotation = Quat::FromEuler(test.euler);
        Mat4 trs = Mat4::FromTrs(test.translation, rotation, test.scale);
        Mat4 product = Mat4::FromTranslation(test.translation) * Mat4::FromRotation(rotation)
            * Mat4::FromScale(test.scale);
        EXPECT_TRUE(Near(trs, product, Tolerance));

        Vec3 point { 1, -2, 3 };
        // The same steps without a matrix: scale the point, rotate it, then add the translation.
        Vec3 expected = test.translation + rotation * Scale(test.scale, point);
        EXPECT_TRUE(Near(trs.TransformPoint(point), expected, Tolerance));
        // A direction is scaled and rotated but not translated.
        EXPECT_TRUE(Near(trs.TransformDirection(point), rotation * Scale(test.scale, point), Tolerance));
    }
}

TEST(Mat4FromRotation, MatchesRotatingByTheQuaternion)
{
    Quat q = Quat::FromEuler(12, -99, 47);
    Mat4 m = Mat4::FromRotation(q);
    for (Vec3 v : { Vec3::Right(), Vec3::Up(), Vec3::Forward(), Vec3 { 1, 2, 3 } }) {
        SCOPED_TRACE(mathtest::Show(v));
        EXPECT_TRUE(Near(m.TransformDirection(v), q * v, Tolerance));
    }
    // A determinant of 1 means that the matrix neither scales nor mirrors.
    EXPECT_NEAR(m.Determinant(), 1.0f, Tolerance);
}

TEST(Mat4Inverse, UndoesEveryTrs)
{
    for (const auto& test : TrsCases) {
        SCOPED_TRACE(test.name);
        Mat4 trs = Mat4::FromTrs(test.translation, Quat::FromEuler(test.euler), test.scale);
        Mat4 inverse = trs.Inverse();
        EXPECT_TRUE(Near(trs * inverse, Mat4::Identity(), Tolerance));
        EXPECT_TRUE(Near(inverse * trs, Mat4::Identity(), Tolerance));
        Vec3 point { 4, 5, -6 };
        // Looser than the other checks because the "tiny scale" row divides by 0.001 on the way
        // back, which enlarges rounding errors up to a thousandfold.
        EXPECT_TRUE(Near(inverse.TransformPoint(trs.TransformPoint(point)), point, 1e-3f));
    }
}

TEST(Mat4Inverse, InvertsAProjection)
{
    // A projection does not have 0, 0, 0, 1 as its bottom row, so an inverse that only handles
    // translation, rotation and scale would fail here.
    Mat4 projection = Mat4::Perspective(60, 16.0f / 9.0f, 0.1f, 100);
    EXPECT_TRUE(Near(projection * projection.Inverse(), Mat4::Identity(), Tolerance));
}

// Callers can recognise a matrix without an inverse by the zero matrix they get back. This must
// also hold when rounding hides the exact zero in the determinant.
TEST(Mat4Inverse, GivesZeroForASingularMatrix)
{
    EXPECT_EQ(Mat4::FromScale({ 1, 0, 1 }).Inverse(), Mat4::Zero());
    EXPECT_EQ(Mat4::Zero().Inverse(), Mat4::Zero());
    // Two equal columns: singular although no column is zero.
    Mat4 repeated = Mat4::FromColumns({ 1, 2, 3, 0 }, { 1, 2, 3, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 });
    EXPECT_EQ(repeated.Inverse(), Mat4::Zero());
    // Flattened between two turns: singular, but rounding leaves a tiny determinant.
    Mat4 flattened = Mat4::FromRotation(Quat::FromEuler(30, 40, 50)) * Mat4::FromScale({ 1, 0, 1 })
        * Mat4::FromRotation(Quat::FromEuler(-70, 20, 10));
    EXPECT_EQ(flattened.Inverse(), Mat4::Zero());
    // The second column is three times the first, apart from the rounding of 1/3 in float.
    Mat4 nearlyParallel
        = Mat4::FromColumns({ 1, 1 / 3.0f, 0, 0 }, { 3, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 });
    EXPECT_EQ(nearlyParallel.Inverse(), Mat4::Zero());
}

// The counterpart to the singular cases: columns whose lengths differ by a factor of 1e8 are still
// independent, so a singularity check must not judge by raw size alone.
TEST(Mat4Inverse, KeepsExtremeButSoundScales)
{
    Mat4 trs = Mat4::FromTrs({ 1, 2, 3 }, Quat::FromEuler(10, 20, 30), { 1e-4f, 1e4f, 1 });
    Mat4 inverse = trs.Inverse();
    // Stops here on failure, as the round trip below says nothing useful about a zero matrix.
    ASSERT_NE(inverse, Mat4::Zero());
    Vec3 point { 0.5f, -0.25f, 2 };
    EXPECT_TRUE(Near(trs.TransformPoint(inverse.TransformPoint(point)), point, 1e-3f));
}

TEST(Mat4Decompose, RecoversTranslationRotationAndScale)
{
    for (const auto& test : TrsCases) {
        SCOPED_TRACE(test.name);
        Quat rotation = Quat::FromEuler(test.euler);
        Mat4 trs = Mat4::FromTrs(test.translation, rotation, test.scale);
        // Exact, because the translation is simply the last column.
        EXPECT_EQ(trs.translation(), test.translation);
        // A mirrored matrix does not reveal which axis was flipped, since a flip of another axis
        // with a different rotation gives the same matrix. The "mirrored" row requires the minus
        // sign to come back on x.
        EXPECT_TRUE(Near(trs.scale(), test.scale, Tolerance));
        EXPECT_TRUE(SameTurn(trs.rotation(), rotation, 0.01f));
        // Whatever the parts are, they rebuild the same matrix.
        EXPECT_TRUE(Near(Mat4::FromTrs(trs.translation(), trs.rotation(), trs.scale()), trs, Tolerance));
    }
}

// A perspective matrix puts the view depth into w, and TransformPoint divides by it. For the left
// bottom corner at z = 4, the half height is 4 and the half width 8, so x = -8 / 8 and y = -4 / 4
// both give -1. Depth runs from -1 at the near plane to 1 at the far plane.
TEST(Mat4TransformPoint, DividesByW)
{
    Mat4 projection = Mat4::Perspective(90, 2, 1, 11);
    struct Case {
        const char* name;
        Vec3 view;
        Vec3 ndc;
    };
    // fovY 90: a point at height z sits on the top edge; aspect 2 doubles the horizontal reach.
    const Case cases[] = {
        { "near centre", { 0, 0, 1 }, { 0, 0, -1 } }, { "far centre", { 0, 0, 11 }, { 0, 0, 1 } },
        { "top edge at the near plane", { 0, 1, 1 }, { 0, 1, -1 } },
        { "right edge at the far plane", { 22, 0, 11 }, { 1, 0, 1 } },
        { "left bottom corner", { -8, -4, 4 }, { -1, -1, 0.65f } }, // depth 1.2 - 2.2 / z
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(Near(projection.TransformPoint(test.view), test.ndc, Tolerance));
        Vec4 clip = projection * Vec4 { test.view, 1 };
        // The plain product with a Vec4 does not divide, so w can still be read.
        EXPECT_FLOAT_EQ(clip.w, test.view.z);
    }
}

TEST(Mat4Orthographic, MapsTheBoxOntoTheUnitCube)
{
    Mat4 ortho = Mat4::Orthographic(-4, 4, -2, 2, 1, 9);
    EXPECT_TRUE(Near(ortho.TransformPoint({ -4, -2, 1 }), Vec3 { -1, -1, -1 }, Tolerance));
    EXPECT_TRUE(Near(ortho.TransformPoint({ 4, 2, 9 }), Vec3 { 1, 1, 1 }, Tolerance));
    // Depth is linear here: z = 5 is halfway between 1 and 9 and maps to 0, unlike in the
    // perspective case.
    EXPECT_TRUE(Near(ortho.TransformPoint({ 0, 0, 5 }), Vec3 { 0, 0, 0 }, Tolerance));
}

TEST(Mat4Product, ComposesRightToLeft)
{
    Mat4 move = Mat4::FromTranslation({ 10, 0, 0 });
    Mat4 turn = Mat4::FromRotation(Quat::FromAxisAngle(Vec3::Up(), 90));
    // Turn first, then move: forward becomes right, then moves along x.
    EXPECT_TRUE(Near((move * turn).TransformPoint(Vec3::Forward()), Vec3 { 11, 0, 0 }, Tolerance));
    // Move first, then turn: (10, 0, 1) turns to (1, 0, -10).
    EXPECT_TRUE(Near((turn * move).TransformPoint(Vec3::Forward()), Vec3 { 1, 0, -10 }, Tolerance));
    // Transposing only moves values around, so two of them must restore the matrix exactly.
    EXPECT_TRUE(Near(move.Transposed().Transposed(), move, 0));
}
