/*
 * Checks how markup with b, i, color and size tags is cut into runs of text with one style each,
 * and what happens to tags that do not parse. Expected runs are built with MakeRun and compared as
 * whole vectors, so a surplus empty run or a missed merge fails a test as well. PlainRuns is the
 * counterpart that reads no tags.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A missing colour or size means that no tag set one, which is different from a run that names the
// base value.
TextRun MakeRun(std::string text, bool bold = false, bool italic = false,
    std::optional<Color> color = std::nullopt, std::optional<float> size = std::nullopt)
{
    return TextRun { std::move(text), bold, italic, color, size };
}

// Dereferences the result unchecked, so the text must be a colour that FromHex accepts.
Color Hex(const char* text)
{
    return *Color::FromHex(text);
}

TEST(ParseRichText, SplitsAQuizResultsTextIntoStyledRuns)
{
    const std::string markup
        = "<color=#0000ffff>Вопрос:</color>\nСколько будет два и два?<size=20>\n\n</size>"
          "<color=#ffff00ff>Ваш ответ:</color>\nЧетыре<size=20>\n\n</size>"
          "<color=#00ff00ff>Правильный ответ:</color>\nЧетыре<size=20>\n\n\n\n</size>"
          "<color=#0000ffff>Вопрос:</color>\n<i>Аудио вопрос</i>";
    // Line breaks stay in the text of their run, even where a run holds nothing else. Where a
    // closing tag meets the next opening tag, no empty run appears.
    const std::vector<TextRun> expected = {
        MakeRun("Вопрос:", false, false, Hex("#0000ffff")),
        MakeRun("\nСколько будет два и два?"),
        MakeRun("\n\n", false, false, std::nullopt, 20.0f),
        MakeRun("Ваш ответ:", false, false, Hex("#ffff00ff")),
        MakeRun("\nЧетыре"),
        MakeRun("\n\n", false, false, std::nullopt, 20.0f),
        MakeRun("Правильный ответ:", false, false, Hex("#00ff00ff")),
        MakeRun("\nЧетыре"),
        MakeRun("\n\n\n\n", false, false, std::nullopt, 20.0f),
        MakeRun("Вопрос:", false, false, Hex("#0000ffff")),
        MakeRun("\n"),
        MakeRun("Аудио вопрос", false, true),
    };
    EXPECT_EQ(ParseRichText(markup), expected);
}

TEST(ParseRichText, SplitsAPriceTextIntoBoldWholeAndFadedKopecks)
{
    const std::string markup = "<color=#1a2b3cff><b>1250</b></color><color=#1a2b3c66>,05 ₽</color>";
    // The last two hex digits are the alpha. Building the second colour from bytes checks this
    // without going through the hex parser.
    const std::vector<TextRun> expected = {
        MakeRun("1250", true, false, Hex("#1a2b3cff")),
        MakeRun(",05 ₽", false, false, Color::FromBytes(0x1a, 0x2b, 0x3c, 0x66)),
    };
    EXPECT_EQ(ParseRichText(markup), expected);
}

TEST(ParseRichText, KeepsWhatIsNotAWellFormedTagAsText)
{
    struct Case {
        const char* name;
        const char* markup;
        std::vector<TextRun> runs;
    };
    // A refused opening tag stays in the text together with its closer, merged with its neighbours
    // into one run. A closer ends the latest open tag of its own kind, whatever was opened in
    // between: in "<b><i>x</b>y</i>z" the x is bold italic, y only italic and z plain. Closing an
    // inner bold changes no style, so "a" and "b" come out as the single run "ab".
    const Case cases[] = {
        { "unknown tag", "a<u>b</u>", { MakeRun("a<u>b</u>") } },
        { "stray closer", "a</b>c", { MakeRun("a</b>c") } },
        { "colour without hash", "<color=ff0000>x</color>", { MakeRun("<color=ff0000>x</color>") } },
        { "short colour", "<color=#f00>x", { MakeRun("<color=#f00>x") } },
        { "bad hex digit", "<color=#gg0000>x", { MakeRun("<color=#gg0000>x") } },
        { "size not a number", "<size=big>x</size>", { MakeRun("<size=big>x</size>") } },
        { "zero size", "<size=0>x", { MakeRun("<size=0>x") } },
        { "no closing bracket", "a <b x", { MakeRun("a <b x") } },
        { "less-than in text", "1 < 2 <b>yes</b>", { MakeRun("1 < 2 "), MakeRun("yes", true) } },
        { "unclosed runs to the end", "a<b>b<i>c",
            { MakeRun("a"), MakeRun("b", true), MakeRun("c", true, true) } },
        { "nested colours pop back", "<color=#ff0000>r<color=#00ff00>g</color>r</color>",
            { MakeRun("r", false, false, Color::Red()), MakeRun("g", false, false, Color::Green()),
                MakeRun("r", false, false, Color::Red()) } },
        { "closers pair by kind", "<b><i>x</b>y</i>z",
            { MakeRun("x", true, true), MakeRun("y", false, true), MakeRun("z") } },
        { "nested bold stays bold until the last closer", "<b><b>a</b>b</b>c",
            { MakeRun("ab", true), MakeRun("c") } },
        { "fractional size", "<size=12.5>s</size>", { MakeRun("s", false, false, std::nullopt, 12.5f) } },
        { "empty", "", {} },
        { "tags only", "<b></b>", {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ParseRichText(test.markup), test.runs);
    }
}

// The whole text becomes one unstyled run, while empty text gives no run at all instead of an
// empty one.
TEST(PlainRuns, LeavesMarkupAlone)
{
    EXPECT_EQ(PlainRuns("<b>x</b>"), std::vector<TextRun> { MakeRun("<b>x</b>") });
    EXPECT_TRUE(PlainRuns("").empty());
}

} // namespace
} // namespace engine
