/*
 * Checks that a vector is written as a JSON array of three numbers and read back from one, with
 * zero as the result for other shapes.
 */
#include "foundation/Vector3Converter.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

TEST(Vector3Converter, WritesAnArrayOfShortFloats)
{
    // A float widened to double would print as 1.100000023841858, so the short form has to be
    // produced on purpose.
    EXPECT_EQ(Vector3Converter::Write({ 1.1f, 0.0f, -3.0f }).dump(), "[1.1,0.0,-3.0]");
}

TEST(Vector3Converter, ReadsOnlyAnArrayOfExactlyThreeNumbers)
{
    struct Case {
        const char* json;
        engine::Vec3 expected;
    };
    const Case cases[] = {
        { "[1.5, 2, -3]", { 1.5f, 2.0f, -3.0f } },
        { "[0.1, 0.2, 0.3]", { 0.1f, 0.2f, 0.3f } },
        { "[1, 2]", { 0.0f, 0.0f, 0.0f } },
        { "[1, 2, 3, 4]", { 0.0f, 0.0f, 0.0f } },
        { "[]", { 0.0f, 0.0f, 0.0f } },
        { "{}", { 0.0f, 0.0f, 0.0f } },
        { "null", { 0.0f, 0.0f, 0.0f } },
        { "7", { 0.0f, 0.0f, 0.0f } },
    };
    // The trace names the JSON text of the case that failed.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json);
        EXPECT_EQ(Vector3Converter::Read(Json::parse(test.json)), test.expected);
    }
}

TEST(Vector3Converter, RoundTripsThroughText)
{
    const engine::Vec3 value { 0.3f, -1e-7f, 12345.678f };
    EXPECT_EQ(Vector3Converter::Read(Json::parse(Vector3Converter::Write(value).dump())), value);
}

TEST(Vector3Converter, ANonNumberElementIsAnError)
{
    // The count of three is right, so this gets past the shape check and fails on converting
    // "two".
    EXPECT_THROW(Vector3Converter::Read(Json::parse(R"([1, "two", 3])")), nlohmann::json::type_error);
}

} // namespace
} // namespace podium
