/*
 * Gives GoogleTest a way to print the engine's math types and supplies assertion results that
 * carry the values in their message. The printers sit in the engine namespace and the checks in
 * mathtest. Each check builds its text through Show, which reaches the printers by way of
 * GoogleTest.
 */
#pragma once

#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output and tolerance checks shared by the math tests.
namespace engine {

// GoogleTest finds PrintTo through the namespace of the argument, so these overloads must stay in
// engine next to the types they print.
inline void PrintTo(Vec2 v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(Vec3 v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(Vec4 v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quat& q, std::ostream* out)
{
    *out << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* out)
{
    *out << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
inline void PrintTo(const Bounds& b, std::ostream* out)
{
    *out << "Bounds(center ";
    // Reuses the Vec3 overload for both parts.
    PrintTo(b.center, out);
    *out << ", extents ";
    PrintTo(b.extents, out);
    *out << ")";
}

} // namespace engine

namespace mathtest {

// Goes through GoogleTest's printer and not a stream operator, so the types need no operator<<.
template <typename T> std::string Show(const T& value)
{
    return ::testing::PrintToString(value);
}

// ApproxEqual is picked by the type of the arguments. Both share T, so comparing a Vec3 with a
// Vec4 does not compile.
template <typename T>::testing::AssertionResult Near(const T& actual, const T& expected, float tolerance)
{
    if (engine::ApproxEqual(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << Show(actual) << " is not within " << tolerance << " of " << Show(expected);
}

// Same rotation, allowing for q and -q, checked by how far apart they turn things (degrees).
inline ::testing::AssertionResult SameTurn(
    const engine::Quat& actual, const engine::Quat& expected, float toleranceDegrees)
{
    // Angle gives 0 for q and -q, which a comparison by component would call different.
    float angle = engine::Angle(actual, expected);
    if (angle <= toleranceDegrees)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << Show(actual) << " differs from " << Show(expected) << " by " << angle << " degrees";
}

// Each Euler angle equal modulo 360 within toleranceDegrees.
inline ::testing::AssertionResult SameAngles(
    engine::Vec3 actual, engine::Vec3 expected, float toleranceDegrees)
{
    for (int axis = 0; axis < 3; ++axis) {
        // DeltaAngle takes the short way round, so 359.9995 and 0 are 0.0005 apart, not nearly
        // 360. The first axis that is off ends the check and is named in the message.
        if (std::fabs(engine::DeltaAngle(actual[axis], expected[axis])) > toleranceDegrees)
            return ::testing::AssertionFailure()
                << Show(actual) << " is not " << Show(expected) << " (axis " << axis << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace mathtest
