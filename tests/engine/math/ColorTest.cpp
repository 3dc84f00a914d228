/*
 * Checks colors with float channels against their 8-bit and hex text forms, then blending and
 * tinting. Parsing is tested with accepted and refused texts, and writing is tested by going back
 * to the digits that were read.
 */
#include "engine/math/Color.h"

#include "MathTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using mathtest::Near;

// Digits come in pairs as red, green, blue and optionally alpha, in either letter case. Without
// the last pair, alpha is 255.
TEST(ColorFromHex, ParsesSixAndEightDigitForms)
{
    struct Case {
        const char* text;
        Color32 expected;
    };
    const Case cases[] = {
        { "#FF0000", { 255, 0, 0, 255 } },
        { "#00ff00", { 0, 255, 0, 255 } },
        { "#0000FFff", { 0, 0, 255, 255 } },
        { "#12345678", { 0x12, 0x34, 0x56, 0x78 } },
        { "#aBcDeF", { 0xAB, 0xCD, 0xEF, 255 } },
        { "#00000000", { 0, 0, 0, 0 } },
        { "#ffff0066", { 255, 255, 0, 0x66 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        std::optional<Color> color = Color::FromHex(test.text);
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(Color32::FromColor(*color), test.expected);
        // Zero tolerance: parsing must give exactly the floats that the 8-bit color converts to.
        EXPECT_TRUE(Near(*color, test.expected.ToColor(), 0));
    }
}

// Only '#' followed by exactly six or eight hex digits is accepted. Short forms, spaces, signs and
// a "0x" prefix give an empty optional.
TEST(ColorFromHex, RefusesAnythingElse)
{
    const char* invalid[] = {
        "",
        "#",
        "FF0000",
        "FF0000FF",
        "1FF0000", // right length, no '#'
        "xFF0000FF",
        "#FFF",
        "#FFFF",
        "#FF00000",
        "#FF0000FFF",
        "#GG0000",
        "#FF 000",
        " #FF0000",
        "#FF0000 ",
        "#-F0000",
        "#0x1234",
        "red",
    };
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Color::FromHex(text).has_value());
    }
    // A string_view that stops early must not read past its end.
    std::string_view cut = std::string_view("#FF0000FF").substr(0, 8);
    // The view covers "#FF0000F", seven digits. The eighth is still there in memory behind it, so
    // a parser that ignored the length would accept the text.
    EXPECT_FALSE(Color::FromHex(cut).has_value());
}

TEST(ColorToHex, WritesUpperCaseDigitsAndRoundTrips)
{
    EXPECT_EQ(Color::Red().ToHexRGB(), "FF0000");
    // Alpha 0.4 * 255 = 102, which is 66 in hex.
    EXPECT_EQ(Color(0, 1, 0, 0.4f).ToHexRGBA(), "00FF0066");
    EXPECT_EQ(Color(2, -1, 0.5f).ToHexRGB(), "FF0080"); // clamped, rounded to nearest
    for (const char* text : { "#12ABEF", "#00000000", "#FEDCBA98" }) {
        SCOPED_TRACE(text);
        // The writers leave out the '#', so it is cut off before comparing.
        std::string_view digits = std::string_view(text).substr(1);
        Color color = *Color::FromHex(text);
        EXPECT_EQ(digits.size() == 6 ? color.ToHexRGB() : color.ToHexRGBA(), digits);
    }
}

TEST(ColorLerp, ClampsTAndBlendsEveryChannel)
{
    Color from(0, 0.5f, 1, 0);
    Color to(1, 0.5f, 0, 1);
    EXPECT_TRUE(Near(Lerp(from, to, 0.25f), Color(0.25f, 0.5f, 0.75f, 0.25f), 1e-6f));
    EXPECT_EQ(Lerp(from, to, -3), from);
    EXPECT_EQ(Lerp(from, to, 3), to);
    // Nothing is clamped here, neither t nor the channels: blue runs from 1 to 0 and reaches -1 at
    // t = 2.
    EXPECT_TRUE(Near(LerpUnclamped(from, to, 2), Color(2, 0.5f, -1, 2), 1e-6f));
}

TEST(ColorArithmetic, TintsChannelByChannel)
{
    // Alpha is multiplied like the other channels: 1 * 0.5.
    EXPECT_EQ(Color(1, 0.5f, 0.25f, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.5f, 0.25f, 0.25f, 0.5f));
    EXPECT_EQ(Color::White().withAlpha(0.3f), Color(1, 1, 1, 0.3f));
    EXPECT_EQ(Color(), Color::Clear());
}
