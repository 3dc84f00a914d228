/*
 * Builds, combines, inverts and takes apart 4×4 matrices for column vectors. The inverse and the
 * determinant share one cofactor expansion, worked in double and narrowed to float only at the
 * end. The builders fill in elements directly, and scale() and rotation() read the columns back
 * out, so both sides depend on the same column-major layout and on scale being applied before
 * rotation.
 */
#include "engine/math/Mat4.h"

#include <cmath>

namespace engine {

namespace {

// Cofactors of the 4×4 matrix (column-major input), so that inverse = cofactors / det and
// det = Σ m[i] · cofactors[i * 4] over the first column.
void Cofactors(const float* m, double* inv)
{
    // The products below take three factors and then largely cancel, so they are formed in double
    // to keep digits that float would lose.
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = m[i];
    // The results are stored already transposed, as the inverse needs them: inv[4], inv[8] and
    // inv[12] belong to m[1], m[2] and m[3]. That is why Inverse can divide element by element
    // without reordering.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14]
        + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14]
        - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13]
        + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13]
        - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14]
        - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14]
        + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13]
        - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13]
        + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14]
        + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14]
        - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13]
        + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13]
        - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10]
        - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10]
        + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9]
        - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9]
        + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
}

double DeterminantFrom(const float* m, const double* cofactors)
{
    // The stride of 4 through cofactors against 1 through m follows from that transposed storage.
    return m[0] * cofactors[0] + m[1] * cofactors[4] + m[2] * cofactors[8] + m[3] * cofactors[12];
}

double ColumnLength(const float* m, int column)
{
    const float* c = m + column * 4;
    return std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2] + double(c[3]) * c[3]);
}

} // namespace

Mat4 Mat4::FromRotation(const Quat& r)
{
    // The formulas below hold only for a unit quaternion; another length would leak scale and skew
    // into the matrix.
    Quat q = Normalize(r);
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Starts as the identity, so the fourth row and column need no writing.
    Mat4 result;
    result(0, 0) = 1.0f - 2.0f * (yy + zz);
    result(0, 1) = 2.0f * (xy - wz);
    result(0, 2) = 2.0f * (xz + wy);
    result(1, 0) = 2.0f * (xy + wz);
    result(1, 1) = 1.0f - 2.0f * (xx + zz);
    result(1, 2) = 2.0f * (yz - wx);
    result(2, 0) = 2.0f * (xz - wy);
    result(2, 1) = 2.0f * (yz + wx);
    result(2, 2) = 1.0f - 2.0f * (xx + yy);
    return result;
}

Mat4 Mat4::FromTrs(Vec3 translation, const Quat& rotation, Vec3 scale)
{
    Mat4 result = FromRotation(rotation);
    // Scaling whole columns equals multiplying by a scale matrix on the right, which makes scale
    // act before rotation. Scaling rows instead would stretch along the parent's axes and shear a
    // turned object.
    for (int row = 0; row < 3; ++row) {
        result(row, 0) *= scale.x;
        result(row, 1) *= scale.y;
        result(row, 2) *= scale.z;
    }
    result.m[12] = translation.x;
    result.m[13] = translation.y;
    result.m[14] = translation.z;
    return result;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float near, float far)
{
    // The focal factor is the cotangent of half the vertical angle: 90 degrees gives about 1, so a
    // point as high as it is far lands on the top edge. Dividing by aspect below narrows x to
    // match a wide view.
    float focal = 1.0f / std::tan(fovYDegrees * Deg2Rad * 0.5f);
    Mat4 result = Zero();
    result(0, 0) = focal / aspect;
    result(1, 1) = focal;
    // With near 1 and far 3 these two entries are 2 and -3. Depth 1 gives 2 - 3 = -1 over w 1, and
    // depth 3 gives 6 - 3 = 3 over w 3, so the ends land on -1 and 1. Near and far must differ.
    result(2, 2) = (far + near) / (far - near);
    result(2, 3) = -2.0f * far * near / (far - near);
    // Copies view z into w; Zero() left the bottom-right element at 0, so w is exactly z.
    result(3, 2) = 1.0f;
    return result;
}

Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float near, float far)
{
    Mat4 result;
    // Each axis is scaled to a width of 2 and then shifted to centre on 0. With left 0 and right
    // 800, x = 0 maps to -1 and x = 800 to 1. Each pair of limits must differ, or the division
    // fails.
    result(0, 0) = 2.0f / (right - left);
    result(1, 1) = 2.0f / (top - bottom);
    result(2, 2) = 2.0f / (far - near);
    result(0, 3) = -(right + left) / (right - left);
    result(1, 3) = -(top + bottom) / (top - bottom);
    result(2, 3) = -(far + near) / (far - near);
    return result;
}

Vec3 Mat4::TransformPoint(Vec3 p) const
{
    Vec4 v = *this * Vec4 { p, 1.0f };
    // Affine matrices give w = 1 and skip the division. A w of 0 has no finite point, so the
    // undivided coordinates come back instead of infinities.
    if (v.w == 0.0f || v.w == 1.0f)
        return v.xyz();
    return v.xyz() / v.w;
}

Mat4 Mat4::Inverse() const
{
    double cofactors[16];
    Cofactors(m, cofactors);
    double det = DeterminantFrom(m, cofactors);
    // |det| never exceeds the product of the column lengths, and equals it when the columns are
    // perpendicular, whatever the scale. A few float epsilons below that bound the matrix is singular up
    // to rounding (a flattened parent under a turned child, say), and its "inverse" would be noise.
    double bound = ColumnLength(m, 0) * ColumnLength(m, 1) * ColumnLength(m, 2) * ColumnLength(m, 3);
    // The test is relative, so small scales still invert: a uniform scale of 0.001 has a
    // determinant near 1e-9, but its bound is equally small. The separate zero test covers a
    // column of zeros. Callers can recognise failure by comparing with Zero().
    if (!std::isfinite(det) || bound == 0.0 || std::fabs(det) <= 1e-6 * bound)
        return Zero();
    Mat4 result;
    for (int i = 0; i < 16; ++i)
        result.m[i] = static_cast<float>(cofactors[i] / det);
    return result;
}

Mat4 Mat4::Transposed() const
{
    Mat4 result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result(row, column) = (*this)(column, row);
    return result;
}

float Mat4::Determinant() const
{
    double cofactors[16];
    Cofactors(m, cofactors);
    // Applies no singularity threshold, so a matrix that Inverse rejects can still report a small
    // nonzero determinant here.
    return static_cast<float>(DeterminantFrom(m, cofactors));
}

bool Mat4::IsIdentity() const
{
    // The comparison is exact, so a matrix multiplied back to nearly the identity may fail it;
    // ApproxEqual suits computed matrices.
    return *this == Identity();
}

Vec3 Mat4::scale() const
{
    Vec3 x = column(0).xyz(), y = column(1).xyz(), z = column(2).xyz();
    Vec3 result { x.length(), y.length(), z.length() };
    // The triple product is negative when the axes are mirrored. Lengths cannot tell which axis
    // was flipped, so x takes the sign by convention: a scale of (1, -2, 3) reads back as (-1, 2,
    // 3).
    if (Dot(Cross(x, y), z) < 0.0f)
        result.x = -result.x;
    return result;
}

Quat Mat4::rotation() const
{
    // Built from the forward and up columns, which also squares off rounding and ignores a mirrored x.
    Vec3 y = column(1).xyz();
    Vec3 z = column(2).xyz();
    // A z scale near zero leaves no usable forward column, so it is rebuilt from the other two.
    // Cross(x, y) gives +Z for unmirrored axes and the opposite for mirrored ones, hence the sign
    // change.
    if (z.length() <= NearZeroLength) {
        z = Cross(column(0).xyz(), y);
        if (scale().x < 0.0f)
            z = -z;
    }
    return Quat::LookAt(z, y);
}

Mat4 operator*(const Mat4& a, const Mat4& b)
{
    // Applied to a vector, the product acts as b first and then a, so a parent's matrix goes on
    // the left.
    Mat4 result;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a(row, k) * b(k, column);
            result(row, column) = sum;
        }
    }
    return result;
}

Vec4 operator*(const Mat4& a, Vec4 v)
{
    return {
        a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
        a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
        a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
        a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w,
    };
}

bool ApproxEqual(const Mat4& a, const Mat4& b, float tolerance)
{
    // The tolerance is absolute, so large translations are held to the same margin as rotation
    // entries.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return false;
    }
    return true;
}

} // namespace engine
