/*
 * Defines float vectors of two, three and four components with their arithmetic, products,
 * interpolation and comparisons. The types hold only their components and are passed by value, so
 * no operation keeps state or shares storage. The free functions build on each other: Normalized
 * rests on length and on scalar division, and the normalized members forward to it. Small
 * operations are defined here, while the longer geometry helpers are only declared at the end.
 */
#pragma once

#include "engine/math/MathUtil.h"

#include <cassert>
#include <cmath>

namespace engine {

// Plain value vectors. Operators work component-wise except `*` and `/` with a scalar; the component
// product is Scale(a, b). `==` is exact: compare computed values with ApproxEqual and a tolerance.

struct Vec2 {
    float x { 0.0f };
    float y { 0.0f };

    constexpr Vec2() = default;
    // Declaring constructors means that braces such as { 1, 2 } in the return statements below
    // call this one rather than fill an aggregate.
    constexpr Vec2(float x, float y)
        : x(x)
        , y(y)
    {
    }

    static constexpr Vec2 Zero() { return { 0.0f, 0.0f }; }
    static constexpr Vec2 One() { return { 1.0f, 1.0f }; }
    static constexpr Vec2 Up() { return { 0.0f, 1.0f }; }
    static constexpr Vec2 Down() { return { 0.0f, -1.0f }; }
    static constexpr Vec2 Right() { return { 1.0f, 0.0f }; }
    static constexpr Vec2 Left() { return { -1.0f, 0.0f }; }

    // Returns a reference, so v[1] = 2 writes y; the const overload below returns a copy.
    constexpr float& operator[](int index)
    {
        // The assert disappears when NDEBUG is defined, so callers must keep index within range
        // themselves.
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }
    constexpr float operator[](int index) const
    {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }

    float length() const { return std::sqrt(x * x + y * y); }
    // Needs no square root, which suits comparisons against a squared limit and lets it be
    // constexpr.
    constexpr float sqrLength() const { return x * x + y * y; }
    // Only declared here, because its body calls the free Normalized, which in turn needs the
    // complete type and the division operator.
    Vec2 normalized() const;

    // The comma chain updates the components from left to right and then yields *this. As other is
    // a copy, v += v and v -= v read the old values throughout.
    constexpr Vec2& operator+=(Vec2 other) { return x += other.x, y += other.y, *this; }
    constexpr Vec2& operator-=(Vec2 other) { return x -= other.x, y -= other.y, *this; }
    constexpr Vec2& operator*=(float scalar) { return x *= scalar, y *= scalar, *this; }
    // scalar is a copy too, so v /= v.x divides y by the original x, not by the 1 just stored
    // there.
    constexpr Vec2& operator/=(float scalar) { return x /= scalar, y /= scalar, *this; }

    // The defaulted comparison uses float equality per component: 0 equals -0, and a NaN component
    // makes a vector unequal even to itself.
    friend constexpr bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x { 0.0f };
    float y { 0.0f };
    float z { 0.0f };

    constexpr Vec3() = default;
    // z may be left out, so Vec3 { 1, 2 } lies in the z = 0 plane.
    constexpr Vec3(float x, float y, float z = 0.0f)
        : x(x)
        , y(y)
        , z(z)
    {
    }
    // Explicit, so a Vec2 does not turn into a Vec3 unnoticed, for instance in an overloaded call
    // to Dot or Angle.
    constexpr explicit Vec3(Vec2 xy, float z = 0.0f)
        : x(xy.x)
        , y(xy.y)
        , z(z)
    {
    }

    static constexpr Vec3 Zero() { return { 0.0f, 0.0f, 0.0f }; }
    static constexpr Vec3 One() { return { 1.0f, 1.0f, 1.0f }; }
    static constexpr Vec3 Up() { return { 0.0f, 1.0f, 0.0f }; }
    static constexpr Vec3 Down() { return { 0.0f, -1.0f, 0.0f }; }
    static constexpr Vec3 Right() { return { 1.0f, 0.0f, 0.0f }; }
    static constexpr Vec3 Left() { return { -1.0f, 0.0f, 0.0f }; }
    // Together with Right and Up this forms the frame in which Cross(Right, Up) gives Forward.
    static constexpr Vec3 Forward() { return { 0.0f, 0.0f, 1.0f }; }
    static constexpr Vec3 Back() { return { 0.0f, 0.0f, -1.0f }; }

    constexpr float& operator[](int index)
    {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : index == 1 ? y : z;
    }
    constexpr float operator[](int index) const
    {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : index == 1 ? y : z;
    }

    constexpr Vec2 xy() const { return { x, y }; }
    // The squares are summed in float, so components beyond about 1.8e19 can overflow to infinity
    // before the root is taken.
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;

    constexpr Vec3& operator+=(Vec3 other) { return x += other.x, y += other.y, z += other.z, *this; }
    constexpr Vec3& operator-=(Vec3 other) { return x -= other.x, y -= other.y, z -= other.z, *this; }
    constexpr Vec3& operator*=(float scalar) { return x *= scalar, y *= scalar, z *= scalar, *this; }
    constexpr Vec3& operator/=(float scalar) { return x /= scalar, y /= scalar, z /= scalar, *this; }

    friend constexpr bool operator==(Vec3, Vec3) = default;
};

struct Vec4 {
    float x { 0.0f };
    float y { 0.0f };
    float z { 0.0f };
    float w { 0.0f };

    constexpr Vec4() = default;
    constexpr Vec4(float x, float y, float z, float w)
        : x(x)
        , y(y)
        , z(z)
        , w(w)
    {
    }
    // Appends w after the three components; xyz() below takes them out again and drops w.
    constexpr Vec4(Vec3 xyz, float w)
        : x(xyz.x)
        , y(xyz.y)
        , z(xyz.z)
        , w(w)
    {
    }

    static constexpr Vec4 Zero() { return { 0.0f, 0.0f, 0.0f, 0.0f }; }
    static constexpr Vec4 One() { return { 1.0f, 1.0f, 1.0f, 1.0f }; }

    constexpr float& operator[](int index)
    {
        assert(index >= 0 && index < 4);
        return index == 0 ? x : index == 1 ? y : index == 2 ? z : w;
    }
    constexpr float operator[](int index) const
    {
        assert(index >= 0 && index < 4);
        return index == 0 ? x : index == 1 ? y : index == 2 ? z : w;
    }

    constexpr Vec3 xyz() const { return { x, y, z }; }
    float length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // w counts like the other components, so for a vector extended from a Vec3 the length changes
    // unless w is 0.
    constexpr float sqrLength() const { return x * x + y * y + z * z + w * w; }
    Vec4 normalized() const;

    constexpr Vec4& operator+=(Vec4 o) { return x += o.x, y += o.y, z += o.z, w += o.w, *this; }
    constexpr Vec4& operator-=(Vec4 o) { return x -= o.x, y -= o.y, z -= o.z, w -= o.w, *this; }
    constexpr Vec4& operator*=(float s) { return x *= s, y *= s, z *= s, w *= s, *this; }
    constexpr Vec4& operator/=(float s) { return x /= s, y /= s, z /= s, w /= s, *this; }

    friend constexpr bool operator==(Vec4, Vec4) = default;
};

// --- Arithmetic

constexpr Vec2 operator+(Vec2 a, Vec2 b)
{
    return { a.x + b.x, a.y + b.y };
}
constexpr Vec2 operator-(Vec2 a, Vec2 b)
{
    return { a.x - b.x, a.y - b.y };
}
constexpr Vec2 operator-(Vec2 v)
{
    // Zero components become -0, which still compares equal to 0 but can select another branch in
    // atan2.
    return { -v.x, -v.y };
}
constexpr Vec2 operator*(Vec2 v, float s)
{
    return { v.x * s, v.y * s };
}
// Repeats the product with the operands swapped, so 2 * v and v * 2 both compile and agree.
constexpr Vec2 operator*(float s, Vec2 v)
{
    return { v.x * s, v.y * s };
}
constexpr Vec2 operator/(Vec2 v, float s)
{
    return { v.x / s, v.y / s };
}

constexpr Vec3 operator+(Vec3 a, Vec3 b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z };
}
constexpr Vec3 operator-(Vec3 a, Vec3 b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z };
}
constexpr Vec3 operator-(Vec3 v)
{
    return { -v.x, -v.y, -v.z };
}
constexpr Vec3 operator*(Vec3 v, float s)
{
    return { v.x * s, v.y * s, v.z * s };
}
constexpr Vec3 operator*(float s, Vec3 v)
{
    return { v.x * s, v.y * s, v.z * s };
}
// The divisor is not tested here. Code that may meet a zero length checks first, as Normalized
// does.
constexpr Vec3 operator/(Vec3 v, float s)
{
    return { v.x / s, v.y / s, v.z / s };
}

constexpr Vec4 operator+(Vec4 a, Vec4 b)
{
    return { a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w };
}
constexpr Vec4 operator-(Vec4 a, Vec4 b)
{
    return { a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w };
}
constexpr Vec4 operator-(Vec4 v)
{
    return { -v.x, -v.y, -v.z, -v.w };
}
constexpr Vec4 operator*(Vec4 v, float s)
{
    return { v.x * s, v.y * s, v.z * s, v.w * s };
}
constexpr Vec4 operator*(float s, Vec4 v)
{
    return { v.x * s, v.y * s, v.z * s, v.w * s };
}
constexpr Vec4 operator/(Vec4 v, float s)
{
    return { v.x / s, v.y / s, v.z / s, v.w / s };
}

// Component product (a ⊙ b).
constexpr Vec2 Scale(Vec2 a, Vec2 b)
{
    return { a.x * b.x, a.y * b.y };
}
// A named function rather than operator*, so a product of two vectors has to say whether it means
// Scale, Dot or Cross.
constexpr Vec3 Scale(Vec3 a, Vec3 b)
{
    return { a.x * b.x, a.y * b.y, a.z * b.z };
}
constexpr Vec4 Scale(Vec4 a, Vec4 b)
{
    return { a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w };
}

constexpr float Dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
// For unit vectors this is the cosine of the angle between them: 1 when aligned, 0 when
// perpendicular, -1 when opposite.
constexpr float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr float Dot(Vec4 a, Vec4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The usual component formula: Cross(Right, Up) = Forward.
constexpr Vec3 Cross(Vec3 a, Vec3 b)
{
    // Swapping the operands flips the sign, so argument order matters. The result is perpendicular
    // to both inputs, its length is the product of their lengths and the sine of the angle between
    // them, and parallel or zero inputs give zero.
    return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

inline float Length(Vec2 v)
{
    return v.length();
}
inline float Length(Vec3 v)
{
    return v.length();
}
inline float Length(Vec4 v)
{
    return v.length();
}
// Gives the squared length, so a limit must be squared too: for (3, 4) it returns 25 and compares
// with 5 * 5.
constexpr float SqrLength(Vec2 v)
{
    return v.sqrLength();
}
constexpr float SqrLength(Vec3 v)
{
    return v.sqrLength();
}
constexpr float SqrLength(Vec4 v)
{
    return v.sqrLength();
}

// Unit length; a vector too short to have a direction (length <= NearZeroLength) becomes zero.
inline Vec2 Normalized(Vec2 v)
{
    float length = v.length();
    return length > NearZeroLength ? v / length : Vec2 {};
}
inline Vec3 Normalized(Vec3 v)
{
    float length = v.length();
    // The zero result is exact, so callers can detect a missing direction with == Vec3 {}, as
    // Quat::LookAt does. A NaN length fails the test and also yields zero.
    return length > NearZeroLength ? v / length : Vec3 {};
}
inline Vec4 Normalized(Vec4 v)
{
    float length = v.length();
    return length > NearZeroLength ? v / length : Vec4 {};
}
inline Vec2 Vec2::normalized() const
{
    return Normalized(*this);
}
inline Vec3 Vec3::normalized() const
{
    return Normalized(*this);
}
inline Vec4 Vec4::normalized() const
{
    return Normalized(*this);
}

inline float Distance(Vec2 a, Vec2 b)
{
    return (a - b).length();
}
inline float Distance(Vec3 a, Vec3 b)
{
    // Symmetric in a and b, since the difference only changes sign and length squares it away.
    return (a - b).length();
}

// t clamped to [0, 1].
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t)
{
    return a + (b - a) * Clamp01(t);
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t)
{
    // t = 0 gives a for finite input, but t = 1 may miss b through rounding, because b - a is
    // rounded before a is added back.
    return a + (b - a) * Clamp01(t);
}
constexpr Vec4 Lerp(Vec4 a, Vec4 b, float t)
{
    return a + (b - a) * Clamp01(t);
}
constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t)
{
    return a + (b - a) * t;
}
constexpr Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t)
{
    // Values outside [0, 1] continue along the line: from 0 to 10, t = 1.5 gives 15 and t = -0.5
    // gives -5.
    return a + (b - a) * t;
}
constexpr Vec4 LerpUnclamped(Vec4 a, Vec4 b, float t)
{
    return a + (b - a) * t;
}

constexpr Vec2 Min(Vec2 a, Vec2 b)
{
    return { std::min(a.x, b.x), std::min(a.y, b.y) };
}
constexpr Vec2 Max(Vec2 a, Vec2 b)
{
    return { std::max(a.x, b.x), std::max(a.y, b.y) };
}
constexpr Vec3 Min(Vec3 a, Vec3 b)
{
    // Each component is chosen separately, so the result may equal neither input: (1, 5, 0) and
    // (3, 2, 0) give (1, 2, 0). Min and Max of two points are the corners of the box around them.
    return { std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z) };
}
constexpr Vec3 Max(Vec3 a, Vec3 b)
{
    return { std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z) };
}

// Every component within tolerance (absolute).
inline bool ApproxEqual(Vec2 a, Vec2 b, float tolerance)
{
    // The limit applies per component, so the distance between accepted vectors can exceed
    // tolerance. A tolerance of 0 accepts equal finite values, and NaN is always rejected.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}
inline bool ApproxEqual(Vec3 a, Vec3 b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance
        && std::fabs(a.z - b.z) <= tolerance;
}
inline bool ApproxEqual(Vec4 a, Vec4 b, float tolerance)
{
    return ApproxEqual(a.xyz(), b.xyz(), tolerance) && std::fabs(a.w - b.w) <= tolerance;
}

// --- Geometry helpers

// The unsigned angle between two directions in degrees, in [0, 180]; 0 when either is zero.
float Angle(Vec2 from, Vec2 to);
// Three dimensions offer no natural sign for a turn, which is why the signed version below takes
// an axis.
float Angle(Vec3 from, Vec3 to);
// The angle from `from` to `to` in degrees, positive counter-clockwise, in (-180, 180].
float SignedAngle(Vec2 from, Vec2 to);
// The angle between the two, signed by which side of `axis` the turn lies (sign of Dot(axis, Cross)).
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);

// v's part along onNormal (zero when onNormal is zero) and the rest.
Vec3 Project(Vec3 v, Vec3 onNormal);
// A zero planeNormal removes nothing, so v comes back unchanged.
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
// v mirrored by the plane through the origin with unit normal `normal`.
constexpr Vec3 Reflect(Vec3 v, Vec3 normal)
{
    // Subtracting the normal part once would land on the plane; twice reaches the far side. (1,
    // -1, 0) against Up has dot -1 and becomes (1, 1, 0). A normal of length 2 would make the
    // correction four times too large.
    return v - normal * (2.0f * Dot(v, normal));
}

// current moved towards target by at most maxDistance, never past it.
Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistance);
// From 0 towards 10 with maxDistance 3 this yields 3; once the remaining distance is within
// maxDistance it returns target itself, so repeated steps arrive exactly.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
// v shortened to maxLength when longer; direction kept.
Vec3 ClampLength(Vec3 v, float maxLength);

} // namespace engine
