#include "engine/backend/ttf/TtfFontMetrics.h"

#include "engine/text/Utf8.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(TtfFontMetrics, MeasuresACyrillicLineWithDejaVuSans)
{
    TtfFontMetrics metrics;
    ASSERT_TRUE(metrics.usable()) << "fonts-dejavu-core provides DejaVu Sans";
    const std::string line = "Съешь же ещё этих мягких булок: 1250,05 ₽";
    FontFace face { DefaultFontFamily, 20.0f, false, false };

    for (char32_t codePoint : DecodeUtf8(line)) {
        SCOPED_TRACE(static_cast<uint32_t>(codePoint));
        EXPECT_TRUE(metrics.HasGlyph(codePoint, face));
    }
    // Proportional: a wide Cyrillic letter is wider than a narrow one, and neither is the fixed 10.
    EXPECT_GT(metrics.Advance(U'Ш', face), metrics.Advance(U'г', face) + 3.0f);
    EXPECT_NE(metrics.Advance(U'Ш', face), 10.0f);

    TextBaseStyle base;
    base.fontSize = 20.0f;
    TextLayout layout = LayOutText(PlainRuns(line), base, metrics, std::nullopt);
    ASSERT_EQ(layout.lines.size(), 1u);
    // The sum of advances agrees with SDL_ttf's own measure of the line (kerning aside).
    float measured = metrics.MeasureLine(line, face);
    EXPECT_GT(measured, 300.0f);
    EXPECT_LT(measured, 500.0f);
    EXPECT_NEAR(layout.width, measured, 0.03f * measured);
    float lineHeight = metrics.LineHeight(face);
    EXPECT_GE(lineHeight, 20.0f);
    EXPECT_LE(lineHeight, 30.0f);
    EXPECT_FLOAT_EQ(layout.height, lineHeight);

    // Wrapping at 60% of the line's width breaks it at a space into two lines.
    TextLayout wrapped = LayOutText(PlainRuns(line), base, metrics, measured * 0.6f);
    EXPECT_EQ(wrapped.lines.size(), 2u);
    EXPECT_LE(wrapped.lines[0].width, measured * 0.6f + 1e-3f);

    FontFace bold = face;
    bold.bold = true;
    EXPECT_GT(metrics.Advance(U'Ж', bold), metrics.Advance(U'Ж', face));
    FontFace larger = face;
    larger.size = 40.0f;
    EXPECT_NEAR(metrics.Advance(U'Ж', larger), 2.0f * metrics.Advance(U'Ж', face), 1.5f);
}

// Sizes come from layouts and tweens; one far too large or not a number at all must measure sensibly
// instead of opening a face at an overflowed pixel count.
TEST(TtfFontMetrics, MeasuresHugeSizesToScaleAndRefusesSizesThatAreNotNumbers)
{
    TtfFontMetrics metrics;
    ASSERT_TRUE(metrics.usable());
    const FontFace normal { DefaultFontFamily, 20.0f, false, false };
    const FontFace huge { DefaultFontFamily, 2.0e9f, false, false };
    const float expected = metrics.Advance(U'Ж', normal) * 1.0e8f;
    EXPECT_NEAR(metrics.Advance(U'Ж', huge), expected, 0.05f * expected);
    EXPECT_GT(metrics.LineHeight(huge), 2.0e9f);

    for (const float size : { std::nanf(""), -5.0f, 0.0f, INFINITY }) {
        SCOPED_TRACE(size);
        const FontFace broken { DefaultFontFamily, size, false, false };
        EXPECT_FALSE(metrics.HasGlyph(U'a', broken));
        EXPECT_EQ(metrics.MeasureLine("abc", broken), 0.0f);
    }
}

TEST(TtfFontMetrics, AMissingFontFileFallsBackToFixedMetrics)
{
    TtfFontMetrics metrics("Nowhere", { "/nonexistent/font.ttf", {}, {}, {} });
    EXPECT_FALSE(metrics.usable());
    FontFace face { "Nowhere", 20.0f, false, false };
    EXPECT_FLOAT_EQ(metrics.Advance(U'a', face), 10.0f);
    EXPECT_FLOAT_EQ(metrics.LineHeight(face), 24.0f);
}

} // namespace
} // namespace engine
