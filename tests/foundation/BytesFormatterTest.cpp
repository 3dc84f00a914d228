/*
 * Checks how a byte count becomes text with a unit and a chosen number of decimals, and that a
 * decimal count outside 0 to 28 is refused. Units step by 1024, but the step is taken once the
 * rounded value reaches 1000.
 */
#include "foundation/BytesFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace podium {
namespace {

TEST(BytesFormatterSizeSuffix, PicksTheUnitThatKeepsTheRoundedValueBelowAThousand)
{
    struct Case {
        int64_t value;
        int32_t places;
        const char* text;
    };
    // For 1048575 with one place, the first division gives 1023.999, which rounds to 1024.0 and
    // forces a second division, hence 1.0 Mb. The int64 minimum has no positive counterpart in its
    // type, so a plain negation would overflow.
    const Case cases[] = {
        { 0, 1, "0.0 bytes" },
        { 0, 0, "0 bytes" },
        { 1, 1, "1.0 bytes" },
        { 999, 1, "999.0 bytes" },
        { 1000, 0, "1 Kb" },
        { 1023, 1, "1.0 Kb" }, // 1023.0 reaches 1000, so one more step
        { 1024, 1, "1.0 Kb" },
        { 1536, 1, "1.5 Kb" },
        { 1536, 0, "2 Kb" }, // the shown text rounds half away from zero
        { 2560, 0, "3 Kb" },
        { 1048575, 1, "1.0 Mb" },
        { 1048576, 2, "1.00 Mb" },
        { int64_t(1) << 30, 1, "1.0 Gb" },
        { 1500000000, 3, "1.397 Gb" },
        { -2048, 0, "-2 Kb" },
        { -1, 1, "-1.0 bytes" },
        { std::numeric_limits<int64_t>::max(), 1, "8.0 Eb" },
        { std::numeric_limits<int64_t>::min(), 1, "-8.0 Eb" },
        { std::numeric_limits<int64_t>::min(), 28, "-8.0000000000000000000000000000 Eb" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(BytesFormatter::SizeSuffix(test.value, test.places), test.text);
    }
}

TEST(BytesFormatterSizeSuffix, RefusesNegativeOrExcessiveDecimalPlaces)
{
    // 29 is one past the largest count accepted in the table above.
    for (int32_t places : { -1, std::numeric_limits<int32_t>::min(), 29 }) {
        SCOPED_TRACE(places);
        try {
            BytesFormatter::SizeSuffix(1024, places);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& error) {
            EXPECT_NE(std::string(error.what()).find("decimalPlaces"), std::string::npos);
        }
    }
}

} // namespace
} // namespace podium
