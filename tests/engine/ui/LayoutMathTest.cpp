/*
 * Checks the layout arithmetic on plain numbers, without a scene. An AxisValues lists minimum,
 * preferred and flexible size in that order. The functions sum or take maxima of the children's
 * values, then turn the available space into sizes.
 */
#include "engine/ui/LayoutMath.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DistributeMainAxis, SharesSpaceByFlexOrShrinksTowardsMin)
{
    struct Case {
        const char* name;
        float inner;
        std::vector<AxisValues> children;
        std::vector<float> sizes;
    };
    // Spare space goes by flex: 300 - 150 leaves 150, split 1 to 3 into 37.5 and 112.5. In a
    // shortage children shrink in step: 90 is half way from the minimum total 30 to the preferred
    // 150. Minimums hold even when they overflow.
    const Case cases[] = {
        { "room to spare, no flex", 300, { { 10, 50, 0 }, { 20, 100, 0 } }, { 50, 100 } },
        { "extra split by flex", 300, { { 10, 50, 1 }, { 20, 100, 3 } }, { 87.5f, 212.5f } },
        { "exactly preferred", 150, { { 10, 50, 1 }, { 20, 100, 1 } }, { 50, 100 } },
        { "halfway between min and pref", 90, { { 10, 50, 1 }, { 20, 100, 1 } }, { 30, 60 } },
        { "below every min", 10, { { 10, 50, 0 }, { 20, 100, 0 } }, { 10, 20 } },
        { "min equals pref", 5, { { 10, 10, 0 } }, { 10 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto sizes = DistributeMainAxis(test.inner, test.children);
        ASSERT_EQ(sizes.size(), test.sizes.size());
        for (size_t index = 0; index < sizes.size(); ++index)
            EXPECT_FLOAT_EQ(sizes[index], test.sizes[index]);
    }
}

TEST(CrossAxisSize, FlexFillsOtherwiseClampsToMinAndPreferred)
{
    // Flex takes the full 200, beyond the preferred size.
    EXPECT_FLOAT_EQ(CrossAxisSize(200, { 10, 50, 1 }), 200);
    EXPECT_FLOAT_EQ(CrossAxisSize(200, { 10, 50, 0 }), 50);
    EXPECT_FLOAT_EQ(CrossAxisSize(30, { 10, 50, 0 }), 30);
    EXPECT_FLOAT_EQ(CrossAxisSize(5, { 10, 50, 0 }), 10);
}

TEST(AxisSums, AddPaddingSpacingAndMaxima)
{
    std::vector<AxisValues> children = { { 10, 50, 1 }, { 20, 100, 0 }, { 0, 30, 2 } };
    // Three children have two gaps of 5, and the padding of 8 is counted once.
    EXPECT_EQ(SumAlongAxis(children, 8, 5), (AxisValues { 8 + 30 + 10, 8 + 180 + 10, 3 }));
    EXPECT_EQ(MaxAcrossAxis(children, 8), (AxisValues { 28, 108, 2 }));
    EXPECT_EQ(ResolveAxisValues(-1, -1, -1), (AxisValues { 0, 0, 0 }));
    // A minimum above the preferred size raises it; negative inputs count as unset and give 0.
    EXPECT_EQ(ResolveAxisValues(40, 20, -1), (AxisValues { 40, 40, 0 }));
}

} // namespace
} // namespace engine
