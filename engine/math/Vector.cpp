/*
 * Holds the angle, projection and stepping helpers that Vector.h declares, each a pure function of
 * its arguments.
 */
#include "engine/math/Vector.h"

namespace engine {

// atan2 of the cross and dot products keeps small angles exact, where acos of a dot near 1 loses them.
float Angle(Vec2 from, Vec2 to)
{
    float cross = from.x * to.y - from.y * to.x;
    return std::atan2(std::fabs(cross), Dot(from, to)) * Rad2Deg;
}

float Angle(Vec3 from, Vec3 to)
{
    // Both arguments scale with the two lengths, so the inputs need not be unit vectors.
    return std::atan2(Cross(from, to).length(), Dot(from, to)) * Rad2Deg;
}

float SignedAngle(Vec2 from, Vec2 to)
{
    float cross = from.x * to.y - from.y * to.x;
    return std::atan2(cross, Dot(from, to)) * Rad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis)
{
    Vec3 cross = Cross(from, to);
    float angle = std::atan2(cross.length(), Dot(from, to)) * Rad2Deg;
    // A cross product perpendicular to axis, or a zero one, leaves the angle positive.
    return Dot(axis, cross) < 0.0f ? -angle : angle;
}

Vec3 Project(Vec3 v, Vec3 onNormal)
{
    float sqrLength = onNormal.sqrLength();
    if (sqrLength < NearZeroLength * NearZeroLength)
        return {};
    // Dividing by the squared length lets onNormal have any usable length.
    return onNormal * (Dot(v, onNormal) / sqrLength);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal)
{
    return v - Project(v, planeNormal);
}

Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistance)
{
    Vec2 delta = target - current;
    float distance = delta.length();
    // The zero test matters for a negative maxDistance, where coinciding points would otherwise
    // divide by zero.
    if (distance <= maxDistance || distance == 0.0f)
        return target;
    return current + delta * (maxDistance / distance);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance)
{
    Vec3 delta = target - current;
    float distance = delta.length();
    if (distance <= maxDistance || distance == 0.0f)
        return target;
    return current + delta * (maxDistance / distance);
}

Vec3 ClampLength(Vec3 v, float maxLength)
{
    float length = v.length();
    // With maxLength zero or more, a zero v returns here, before the division.
    if (length <= maxLength)
        return v;
    return v * (maxLength / length);
}

} // namespace engine
