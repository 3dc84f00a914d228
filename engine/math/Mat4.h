#pragma once

#include "engine/math/Quat.h"
#include "engine/math/Vector.h"

namespace engine {

// A 4×4 matrix for column vectors (M * v), stored column-major: element (row, column) lives at
// m[column * 4 + row], so m[12..14] hold the translation, the layout OpenGL takes unchanged.
// TRS matrices are T·R·S: scale first, then rotate, then translate.
struct Mat4 {
    float m[16] { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

    static constexpr Mat4 Identity() { return {}; }
    static constexpr Mat4 Zero()
    {
        Mat4 result;
        for (float& value : result.m)
            value = 0.0f;
        return result;
    }

    static constexpr Mat4 FromTranslation(Vec3 t)
    {
        Mat4 result;
        result.m[12] = t.x;
        result.m[13] = t.y;
        result.m[14] = t.z;
        return result;
    }
    static constexpr Mat4 FromScale(Vec3 s)
    {
        Mat4 result;
        result.m[0] = s.x;
        result.m[5] = s.y;
        result.m[10] = s.z;
        return result;
    }
    static Mat4 FromRotation(const Quat& r);
    // T·R·S.
    static Mat4 FromTrs(Vec3 translation, const Quat& rotation, Vec3 scale);
    static constexpr Mat4 FromColumns(Vec4 c0, Vec4 c1, Vec4 c2, Vec4 c3)
    {
        Mat4 result;
        const Vec4 columns[4] = { c0, c1, c2, c3 };
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                result.m[column * 4 + row] = columns[column][row];
        return result;
    }

    // Projection from the engine's view space (+Z forward, Y up, X right) to clip space with NDC depth in
    // [-1, 1]: a point at distance `near` along +Z lands on depth -1, at `far` on +1, and clip w = view z.
    // fovY in degrees.
    static Mat4 Perspective(float fovYDegrees, float aspect, float near, float far);
    // Orthographic counterpart of Perspective (same depth mapping, w = 1).
    static Mat4 Orthographic(float left, float right, float bottom, float top, float near, float far);

    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    constexpr Vec4 column(int index) const
    {
        return { m[index * 4], m[index * 4 + 1], m[index * 4 + 2], m[index * 4 + 3] };
    }
    constexpr Vec4 row(int index) const { return { m[index], m[4 + index], m[8 + index], m[12 + index] }; }

    // The point p (w = 1) transformed, divided by the resulting w unless it is 0 or 1.
    Vec3 TransformPoint(Vec3 p) const;
    // The direction d (w = 0) transformed: translation ignored, length not normalised.
    constexpr Vec3 TransformDirection(Vec3 d) const
    {
        return { m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z };
    }

    // The general inverse. A matrix singular up to float rounding (|det| below 1e-6 of the product of its
    // column lengths) gives Zero(), as does one with a zero scale.
    Mat4 Inverse() const;
    Mat4 Transposed() const;
    float Determinant() const;
    bool IsIdentity() const;

    // Parts of an affine T·R·S matrix. scale() is the column lengths, with x negated when the matrix
    // mirrors (negative determinant); rotation() assumes no shear.
    constexpr Vec3 translation() const { return { m[12], m[13], m[14] }; }
    Vec3 scale() const;
    Quat rotation() const;

    friend bool operator==(const Mat4&, const Mat4&) = default;
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 operator*(const Mat4& a, Vec4 v);

// Every element within tolerance.
bool ApproxEqual(const Mat4& a, const Mat4& b, float tolerance);

} // namespace engine
