#include "engine/ui/TextLayout.h"

#include "engine/text/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Goes back to UTF-8 so that the lines compare with plain string literals.
std::vector<std::string> LineTexts(const TextLayout& layout)
{
    std::vector<std::string> texts;
    for (const TextLine& line : layout.lines)
        texts.push_back(EncodeUtf8(line.Text()));
    return texts;
}

TextLayout Lay(std::string_view text, float size, std::optional<float> wrap, bool rich = false)
{
    static const FixedFontMetrics metrics;
    TextBaseStyle base;
    base.fontSize = size;
    // The runs are temporaries that are gone once this returns, so the layout must not point into
    // them.
    return LayOutText(rich ? ParseRichText(text) : PlainRuns(text), base, metrics, wrap);
}

TEST(LayOutText, BreaksAtSpacesAndNewlinesWithFixedMetrics)
{
    // Size 20: every code point advances 10, every line is 24 tall.
    struct Case {
        const char* name;
        const char* text;
        std::optional<float> wrap;
        std::vector<std::string> lines;
        float width;
    };
    // Width is that of the widest line, without the space dropped at a break: "hello" is 50, not
    // 60. A line may fill the wrap width exactly, as "aa bb" does at 50. A line takes at least one
    // code point, even if that makes it wider than the limit, and a trailing newline opens one
    // more empty line.
    const Case cases[] = {
        { "unwrapped", "hello world", std::nullopt, { "hello world" }, 110 },
        { "newlines always break", "ab\ncd\n", std::nullopt, { "ab", "cd", "" }, 20 },
        { "wrap drops the space at the break", "hello world", 60, { "hello", "world" }, 50 },
        { "exact fit stays on one line", "hello world", 110, { "hello world" }, 110 },
        { "greedy fill", "aa bb cc dd", 50, { "aa bb", "cc dd" }, 50 },
        { "long word breaks between code points", "abcdefgh ij", 30, { "abc", "def", "gh", "ij" }, 30 },
        { "cyrillic counts code points, not bytes", "Привет мир", 60, { "Привет", "мир" }, 60 },
        { "narrower than one code point keeps one per line", "abc", 5, { "a", "b", "c" }, 10 },
        { "empty text is one empty line", "", std::nullopt, { "" }, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TextLayout layout = Lay(test.text, 20, test.wrap);
        EXPECT_EQ(LineTexts(layout), test.lines);
        EXPECT_FLOAT_EQ(layout.width, test.width);
        EXPECT_FLOAT_EQ(layout.height, 24.0f * static_cast<float>(test.lines.size()));
    }
}

TEST(LayOutText, LinesAreAsTallAsTheirLargestGlyph)
{
    // Size 30 text with the quiz's size-20 gaps: text lines 36 tall, the empty gap lines 24.
    const std::string markup = "<color=#0000ffff>Вопрос:</color>\nСколько?<size=20>\n\n</size>"
                               "<color=#ffff00ff>Ваш ответ:</color>\nДва<size=20>\n\n</size>"
                               "<color=#00ff00ff>Правильный ответ:</color>\nТри";
    // The first size-20 newline ends a line that already holds size-30 text, so that line stays 36
    // tall. The second newline is alone on its line and makes it 24. The sum is 6 * 36 + 2 * 24 =
    // 264.
    TextLayout layout = Lay(markup, 30, std::nullopt, true);
    ASSERT_EQ(layout.lines.size(), 8u);
    const float heights[] = { 36, 36, 24, 36, 36, 24, 36, 36 };
    for (size_t index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        EXPECT_FLOAT_EQ(layout.lines[index].height, heights[index]);
    }
    EXPECT_FLOAT_EQ(layout.height, 264.0f);
    EXPECT_FLOAT_EQ(layout.width, 17 * 15.0f); // "Правильный ответ:"
    // The newline after the colour tag ends the line but adds no span to it.
    EXPECT_EQ(layout.lines[6].spans.size(), 1u);
    EXPECT_EQ(layout.lines[6].spans[0].color, *Color::FromHex("#00ff00ff"));
}

TEST(LayOutText, SizeTagsChangeAdvancesAndSpansKeepTheirPlace)
{
    // The two size-40 letters take 20 px each: "ab" covers 0 to 20, "CD" 20 to 60 and "e" 60 to
    // 70. The largest size sets the line's height, 1.2 * 40 = 48.
    TextLayout layout = Lay("ab<size=40>CD</size>e", 20, std::nullopt, true);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    ASSERT_EQ(line.spans.size(), 3u);
    EXPECT_FLOAT_EQ(line.spans[1].x, 20.0f);
    EXPECT_FLOAT_EQ(line.spans[1].width, 40.0f);
    EXPECT_FLOAT_EQ(line.spans[2].x, 60.0f);
    EXPECT_FLOAT_EQ(line.width, 70.0f);
    EXPECT_FLOAT_EQ(line.height, 48.0f);
}

TEST(LayOutText, LinesFittingHeightCountsWholeLines)
{
    // Lines are 12 tall, so 30 px hold two whole ones. Even 1 px counts one line, never zero.
    TextLayout layout = Lay("a\nb\nc", 10, std::nullopt);
    EXPECT_EQ(layout.LinesFittingHeight(36), 3);
    EXPECT_EQ(layout.LinesFittingHeight(30), 2);
    EXPECT_EQ(layout.LinesFittingHeight(1), 1);
}

} // namespace
} // namespace engine
