/*
 * Builds rotations from axis-angle, Euler angles, axes or directions, reads them back, and
 * compares and blends them. The Euler and axis-angle builders meet in AxisTurn, while LookAt works
 * out three perpendicular axes and hands them to FromBasis. The builders compute their
 * trigonometry in double and narrow to float in the result. No function keeps state between calls.
 */
#include "engine/math/Quat.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double DegToRadD = 3.14159265358979323846 / 180.0;
constexpr double RadToDegD = 180.0 / 3.14159265358979323846;

// Angles mapped into [0, 360) in double, so that a value a hair below zero does not come back as 360.
float ToDegrees360(double radians)
{
    // fmod keeps the sign of its first argument, so the remainder lies in (-360, 360) and one
    // added turn is enough: -30 becomes 330.
    double degrees = std::fmod(radians * RadToDegD, 360.0);
    if (degrees < 0.0)
        degrees += 360.0;
    auto result = static_cast<float>(degrees + 0.0); // + 0.0 turns -0 into 0
    // Narrowing can round up: 359.999999999 becomes 360.0f, which would break the half-open range.
    return result >= 360.0f ? 0.0f : result;
}

// (ax, ay, az) must already be unit length. The half angle is needed because rotating a vector
// applies the quaternion twice: 90 degrees about Y gives (0, 0.7071, 0, 0.7071).
Quat AxisTurn(double ax, double ay, double az, double degrees)
{
    double half = degrees * DegToRadD * 0.5;
    double s = std::sin(half);
    return { static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
        static_cast<float>(std::cos(half)) };
}

} // namespace

Quat Quat::FromAxisAngle(Vec3 axis, float degrees)
{
    double ax = axis.x, ay = axis.y, az = axis.z;
    double length = std::sqrt(ax * ax + ay * ay + az * az);
    if (length <= NearZeroLength)
        return Identity();
    return AxisTurn(ax / length, ay / length, az / length, degrees);
}

Quat Quat::FromEuler(Vec3 degrees)
{
    // The rightmost factor acts first. ToEuler reads its angles for exactly this order, so the two
    // must change together.
    return AxisTurn(0, 1, 0, degrees.y) * AxisTurn(1, 0, 0, degrees.x) * AxisTurn(0, 0, 1, degrees.z);
}

Quat Quat::FromBasis(Vec3 right, Vec3 up, Vec3 forward)
{
    // Rotation matrix with the axes as columns, then the branch with the largest pivot for stability.
    double m00 = right.x, m10 = right.y, m20 = right.z;
    double m01 = up.x, m11 = up.y, m21 = up.z;
    double m02 = forward.x, m12 = forward.y, m22 = forward.z;
    double trace = m00 + m11 + m22;
    double qx, qy, qz, qw;
    // For a unit quaternion the trace is 4w² - 1, so s below equals 4|w| and each off-diagonal
    // difference divided by s yields one component.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        // Here s is 4|x|. A half turn about X has diagonal (1, -1, -1), so s = 4 and the result is
        // (1, 0, 0, 0), where dividing by w would fail.
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    // Axes that are only orthonormal to float precision give a length slightly off 1.
    double length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    return { static_cast<float>(qx / length), static_cast<float>(qy / length),
        static_cast<float>(qz / length), static_cast<float>(qw / length) };
}

Quat Quat::LookAt(Vec3 forward, Vec3 up)
{
    Vec3 z = Normalized(forward);
    // Normalized returns exact zeros for a too short vector, so an exact comparison is enough.
    if (z == Vec3 {})
        return Identity();
    Vec3 x = Cross(up, z);
    // x has the length of up times the sine of its angle to z, so this catches a zero up as well
    // as a parallel one.
    if (x.length() <= NearZeroLength) {
        const Vec3 candidates[] = { Vec3::Right(), Vec3::Up(), Vec3::Forward() };
        Vec3 axis = candidates[0];
        for (Vec3 candidate : candidates) {
            // The strict comparison keeps the earlier candidate on a tie: z = (1, 0, 0) scores 1,
            // 0, 0 and picks Up, not Forward.
            if (std::fabs(Dot(candidate, z)) < std::fabs(Dot(axis, z)))
                axis = candidate;
        }
        x = axis - z * Dot(axis, z);
    }
    x = Normalized(x);
    // z and x are perpendicular unit vectors, so y needs no normalising.
    Vec3 y = Cross(z, x);
    return FromBasis(x, y, z);
}

Quat Quat::Between(Vec3 from, Vec3 to)
{
    Vec3 f = Normalized(from);
    Vec3 t = Normalized(to);
    if (f == Vec3 {} || t == Vec3 {})
        return Identity();
    double dot
        = static_cast<double>(f.x) * t.x + static_cast<double>(f.y) * t.y + static_cast<double>(f.z) * t.z;
    // Turns below roughly 0.026 degrees count as none.
    if (dot >= 1.0 - 1e-7)
        return Identity();
    // Near opposite directions both the cross product and 1 + dot approach zero, leaving no
    // reliable axis, so one is chosen here.
    if (dot <= -1.0 + 1e-7) {
        Vec3 axis = Cross(Vec3::Right(), f);
        // The cross product with Right vanishes when f lies along X; Up is then perpendicular to f
        // and serves instead.
        if (axis.length() <= 1e-3f)
            axis = Cross(Vec3::Up(), f);
        return FromAxisAngle(axis, 180.0f);
    }
    // Half-way quaternion: (from × to, 1 + from·to), normalised.
    double cx = static_cast<double>(f.y) * t.z - static_cast<double>(f.z) * t.y;
    double cy = static_cast<double>(f.z) * t.x - static_cast<double>(f.x) * t.z;
    double cz = static_cast<double>(f.x) * t.y - static_cast<double>(f.y) * t.x;
    // Adding 1 to the dot halves the turn. From +X to +Y the sum is (0, 0, 1, 1), normalised to 90
    // degrees about Z.
    double cw = 1.0 + dot;
    double length = std::sqrt(cx * cx + cy * cy + cz * cz + cw * cw);
    return { static_cast<float>(cx / length), static_cast<float>(cy / length),
        static_cast<float>(cz / length), static_cast<float>(cw / length) };
}

Vec3 Quat::ToEuler() const
{
    double qx = x, qy = y, qz = z, qw = w;
    double norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (norm == 0.0)
        return {};
    // The matrix formulas below hold only for unit length.
    qx /= norm, qy /= norm, qz /= norm, qw /= norm;

    double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double m02 = 2.0 * (qx * qz + qw * qy);
    double m10 = 2.0 * (qx * qy + qw * qz);
    double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    double m12 = 2.0 * (qy * qz - qw * qx);
    double m20 = 2.0 * (qx * qz - qw * qy);
    double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    // Rounding can push m12 just past 1, where asin would return NaN.
    double pitch = std::asin(std::clamp(-m12, -1.0, 1.0));
    if (std::fabs(m12) > 0.9999) {
        // Looking straight up or down: yaw and roll turn about the same axis, so all of it goes to yaw.
        return { ToDegrees360(pitch), ToDegrees360(std::atan2(-m20, m00)), 0.0f };
    }
    // Both atan2 arguments carry the same factor cos(pitch), which is not negative and cancels
    // out.
    return { ToDegrees360(pitch), ToDegrees360(std::atan2(m02, m22)), ToDegrees360(std::atan2(m10, m11)) };
}

void Quat::ToAxisAngle(Vec3& axis, float& degrees) const
{
    Quat unit = Normalize(*this);
    Vec3 vector { unit.x, unit.y, unit.z };
    float sine = vector.length();
    // sine is never negative, so atan2 gives 0 to 180 degrees before doubling. A negative w
    // therefore reads as more than half a turn: sine 0.7071 with w -0.7071 gives 270.
    degrees = 2.0f * std::atan2(sine, unit.w) * Rad2Deg;
    axis = sine > NearZeroLength ? vector / sine : Vec3::Right();
}

Quat Inverse(const Quat& q)
{
    float sqrNorm = Dot(q, q);
    if (sqrNorm == 0.0f)
        return Quat::Identity();
    // Dividing by the squared norm also inverts quaternions that are not unit length: (0, 0, 0, 2)
    // gives w = 0.5.
    return { -q.x / sqrNorm, -q.y / sqrNorm, -q.z / sqrNorm, q.w / sqrNorm };
}

Quat Normalize(const Quat& q)
{
    float length = std::sqrt(Dot(q, q));
    if (length <= NearZeroLength)
        return Quat::Identity();
    return { q.x / length, q.y / length, q.z / length, q.w / length };
}

float Angle(const Quat& a, const Quat& b)
{
    // The turn left over after undoing a, read with atan2 so small angles stay accurate.
    Quat relative = Normalize(a).conjugate() * Normalize(b);
    float sine = Vec3 { relative.x, relative.y, relative.z }.length();
    // Dropping the sign of w treats q and -q alike and limits the result to 180.
    return 2.0f * std::atan2(sine, std::fabs(relative.w)) * Rad2Deg;
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t)
{
    Quat from = Normalize(a);
    Quat to = Normalize(b);
    double dot = Dot(from, to);
    // Negating to leaves its rotation unchanged but selects the shorter arc.
    if (dot < 0.0) {
        to = { -to.x, -to.y, -to.z, -to.w };
        dot = -dot;
    }
    double wa, wb;
    if (dot > 0.9995) {
        // Nearly the same rotation: the sine below would vanish, and a straight line is as good.
        wa = 1.0 - t;
        wb = t;
    } else {
        double theta = std::acos(dot);
        double sine = std::sin(theta);
        // At t = 0.5 with theta 60 degrees both weights are sin 30 / sin 60, about 0.577.
        wa = std::sin((1.0 - t) * theta) / sine;
        wb = std::sin(t * theta) / sine;
    }
    return Normalize(
        { static_cast<float>(wa * from.x + wb * to.x), static_cast<float>(wa * from.y + wb * to.y),
            static_cast<float>(wa * from.z + wb * to.z), static_cast<float>(wa * from.w + wb * to.w) });
}

Quat Slerp(const Quat& a, const Quat& b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quat Lerp(const Quat& a, const Quat& b, float t)
{
    t = Clamp01(t);
    // The inputs are blended as given, so if their lengths differ the longer one weighs more.
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float wa = 1.0f - t;
    float wb = t * sign;
    return Normalize({ wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w });
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees)
{
    float angle = Angle(from, to);
    // The zero test also protects the division below. With 90 degrees between them and maxDegrees
    // 30, t is 1/3; a negative maxDegrees turns away from to.
    if (angle == 0.0f || maxDegrees >= angle)
        return Normalize(to);
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

bool SameRotation(const Quat& a, const Quat& b, float tolerance)
{
    // The dot is the cosine of half the angle between them, so a tolerance of 1e-5 accepts about
    // half a degree.
    return std::fabs(Dot(Normalize(a), Normalize(b))) >= 1.0f - tolerance;
}

} // namespace engine
