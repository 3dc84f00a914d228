#pragma once

#include "engine/math/Vector.h"

namespace engine {

// A rotation as a unit quaternion (x, y, z, w), Hamilton product. Rotations follow the engine's
// left-handed frame (Y up, +Z forward, +X right): a positive angle about Y turns +Z towards +X, about
// X turns +Z towards -Y, about Z turns +X towards +Y. `q * v` rotates v; `a * b` applies b first.
// Angles are in degrees.
struct Quat {
    float x { 0.0f };
    float y { 0.0f };
    float z { 0.0f };
    float w { 1.0f };

    constexpr Quat() = default;
    constexpr Quat(float x, float y, float z, float w)
        : x(x)
        , y(y)
        , z(z)
        , w(w)
    {
    }

    static constexpr Quat Identity() { return { 0.0f, 0.0f, 0.0f, 1.0f }; }

    // A turn of `degrees` about `axis` (normalised here; a zero axis gives Identity).
    static Quat FromAxisAngle(Vec3 axis, float degrees);
    // Euler angles in degrees, applied Z first, then X, then Y: FromEuler(e) = qY(e.y) * qX(e.x) * qZ(e.z).
    static Quat FromEuler(Vec3 degrees);
    static Quat FromEuler(float x, float y, float z) { return FromEuler(Vec3 { x, y, z }); }
    // The rotation whose +Z faces `forward` and whose +Y is as close to `up` as it can be:
    // z = normalize(forward), x = normalize(Cross(up, z)), y = Cross(z, x). When up is parallel to forward
    // (or zero), x is instead the world axis least aligned with forward (+X first) made perpendicular to
    // it, so looking straight up or down keeps +X as right. A zero forward gives Identity.
    static Quat LookAt(Vec3 forward, Vec3 up = Vec3::Up());
    // The shortest turn taking direction `from` onto direction `to`. Opposite directions turn half way
    // round an axis perpendicular to `from`; a zero direction gives Identity.
    static Quat Between(Vec3 from, Vec3 to);
    // The rotation whose local axes map to the given orthonormal world axes (a rotation matrix's columns).
    static Quat FromBasis(Vec3 right, Vec3 up, Vec3 forward);

    // Euler angles in degrees, each in [0, 360), read from the rotation matrix m (row, column):
    // x = asin(-m12), y = atan2(m02, m22), z = atan2(m10, m11); when |m12| > 0.9999 (looking straight up
    // or down) z = 0 and y = atan2(-m20, m00). So FromEuler(-30, 0, 0) reads (330, 0, 0) and
    // FromEuler(120, 0, 0) reads (60, 180, 180).
    Vec3 ToEuler() const;
    // The turn in degrees in [0, 360] and its unit axis (Right for Identity).
    void ToAxisAngle(Vec3& axis, float& degrees) const;

    constexpr Quat conjugate() const { return { -x, -y, -z, w }; }
    Quat normalized() const;

    Quat& operator*=(const Quat& other);

    friend constexpr bool operator==(const Quat&, const Quat&) = default;
};

// Hamilton product: (a * b) * v == a * (b * v).
constexpr Quat operator*(const Quat& a, const Quat& b)
{
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

// v rotated by q (q assumed unit length).
constexpr Vec3 operator*(const Quat& q, Vec3 v)
{
    // v + 2w(u × v) + 2u × (u × v), with u the vector part.
    Vec3 u { q.x, q.y, q.z };
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline Quat& Quat::operator*=(const Quat& other)
{
    return *this = *this * other;
}

constexpr float Dot(const Quat& a, const Quat& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The inverse rotation (conjugate over squared norm; Identity for a zero quaternion).
Quat Inverse(const Quat& q);
// Unit length; a zero quaternion becomes Identity.
Quat Normalize(const Quat& q);
inline Quat Quat::normalized() const
{
    return Normalize(*this);
}

// The angle in degrees between two rotations, in [0, 180].
float Angle(const Quat& a, const Quat& b);

// Spherical interpolation along the shorter arc; t clamped to [0, 1]. Result is unit length.
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
// Normalised linear interpolation along the shorter arc; t clamped to [0, 1]. Cheaper than Slerp, not
// constant speed.
Quat Lerp(const Quat& a, const Quat& b, float t);
// from turned towards to by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

// Same rotation within tolerance on |Dot| (q and -q are the same rotation).
bool SameRotation(const Quat& a, const Quat& b, float tolerance = 1e-5f);

} // namespace engine
