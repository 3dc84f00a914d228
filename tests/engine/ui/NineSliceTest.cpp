// How a bordered image is cut into nine pieces: corners keep their size, edges and centre stretch, and
// a rect smaller than its two borders shrinks the corners together instead of overlapping them.

#include "engine/ui/Image.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST(ImageNineSlice, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    // A 64-pixel texture with 24-pixel borders, drawn at 2 pixels per unit into a 200 x 60 rect.
    const auto parts = Image::NineSlice(Rect(0.0f, 0.0f, 200.0f, 60.0f), Rect(0.0f, 0.0f, 1.0f, 1.0f),
        { 64.0f, 64.0f }, { 24, 24, 24, 24 }, 2.0f);
    ASSERT_EQ(parts.size(), 9u);
    ExpectRect(parts[0].rect, Rect(0.0f, 0.0f, 12.0f, 12.0f)); // bottom-left corner
    ExpectRect(parts[0].uv, Rect(0.0f, 0.0f, 0.375f, 0.375f));
    ExpectRect(parts[1].rect, Rect(12.0f, 0.0f, 176.0f, 12.0f)); // bottom edge
    ExpectRect(parts[1].uv, Rect(0.375f, 0.0f, 0.25f, 0.375f));
    ExpectRect(parts[4].rect, Rect(12.0f, 12.0f, 176.0f, 36.0f)); // centre
    ExpectRect(parts[8].rect, Rect(188.0f, 48.0f, 12.0f, 12.0f)); // top-right corner
    ExpectRect(parts[8].uv, Rect(0.625f, 0.625f, 0.375f, 0.375f));
}

TEST(ImageNineSlice, EdgeCases)
{
    struct Case {
        const char* name;
        Rect rect;
        Vec2 textureSize;
        SliceBorder border;
        size_t parts;
        Rect firstRect;
    };
    const Case cases[] = {
        { "no border draws whole", Rect(5, 5, 100, 40), { 64, 64 }, {}, 1, Rect(5, 5, 100, 40) },
        { "no texture size draws whole", Rect(5, 5, 100, 40), { 0, 0 }, { 8, 8, 8, 8 }, 1,
            Rect(5, 5, 100, 40) },
        // 24 + 24 units do not fit in 30: both corners shrink to 15.
        { "narrow rect shrinks the corners", Rect(0, 0, 30, 100), { 64, 64 }, { 24, 24, 24, 24 }, 6,
            Rect(0, 0, 15, 24) },
        { "left border only", Rect(0, 0, 100, 40), { 64, 64 }, { 10, 0, 0, 0 }, 2, Rect(0, 0, 10, 40) },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto parts = Image::NineSlice(test.rect, Rect(0, 0, 1, 1), test.textureSize, test.border, 1.0f);
        ASSERT_EQ(parts.size(), test.parts);
        ExpectRect(parts.front().rect, test.firstRect);
        float area = 0.0f;
        for (const SlicePart& part : parts)
            area += part.rect.width * part.rect.height;
        // The pieces tile the rect: nothing is drawn twice and nothing is left out.
        EXPECT_FLOAT_EQ(area, test.rect.width * test.rect.height);
    }
}

} // namespace
} // namespace engine
