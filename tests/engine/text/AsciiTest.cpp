/*
 * Checks the ASCII text helpers for lower-casing, comparing without case, trimming and reading hex
 * digits. The shared rule is that only ASCII characters count: bytes from 0x80 up pass through
 * unchanged, so UTF-8 text is not damaged. Tables hold the inputs, and the values just outside a
 * range are tested along with those inside it.
 */
#include "engine/text/Ascii.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Ascii, LowerCasesOnlyAsciiLetters)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // The last case gives its length explicitly, since a plain literal would end at the NUL; text
    // after an embedded NUL must be lowered too.
    const Case cases[] = {
        { "", "" },
        { "Content-Length", "content-length" },
        { "JPG", "jpg" },
        { "@[`{", "@[`{" }, // the neighbours of 'A'..'Z' and 'a'..'z' stay
        { "0-9_.", "0-9_." },
        { "\xc3\x89T\xc3\x89", "\xc3\x89t\xc3\x89" }, // UTF-8 bytes are left as they are
        { std::string("A\0B", 3), std::string("a\0b", 3) },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.input);
        EXPECT_EQ(ToLowerAscii(test.input), test.expected);
    }
    EXPECT_EQ(ToLowerAscii('Z'), 'z');
    // This byte is negative where char is signed, and it must still come back unchanged.
    EXPECT_EQ(ToLowerAscii('\xc9'), '\xc9');
}

TEST(Ascii, ComparesIgnoringAsciiCase)
{
    EXPECT_TRUE(EqualsIgnoringAsciiCase("Keep-Alive", "keep-alive"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase("", ""));
    // Checked in both orders, so that a comparison stopping at the end of either argument is
    // caught.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("close", "closed"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("closed", "close"));
    EXPECT_FALSE(
        EqualsIgnoringAsciiCase("@", "`")); // 0x40 and 0x60 differ by the case bit but are no letters
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xc3\xa9", "\xc3\x89")); // é and É: no case folding outside ASCII
}

TEST(Ascii, TrimsTheGivenCharactersFromEitherEnd)
{
    // One input is trimmed three ways. A string of nothing but whitespace must become empty from
    // either side.
    struct Case {
        std::string input;
        std::string start;
        std::string end;
        std::string both;
    };
    const Case cases[] = {
        { "", "", "", "" }, { " \t\r\n\v\f", "", "", "" }, { "value", "value", "value", "value" },
        { "\t a b \r\n", "a b \r\n", "\t a b", "a b" },
        { "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0",
            "\xc2\xa0x\xc2\xa0" }, // no-break space stays
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.input);
        EXPECT_EQ(TrimStart(test.input), test.start);
        EXPECT_EQ(TrimEnd(test.input), test.end);
        EXPECT_EQ(Trim(test.input), test.both);
    }
    // A narrower set keeps what it does not name.
    EXPECT_EQ(Trim("\r\n value \r\n", " \r"), "\n value \r\n");
    // The start set has no carriage return, so trimming takes the tab and stops at "\r". The end
    // set does include it, so both the trailing "\r" and the space before it go.
    EXPECT_EQ(TrimEnd(TrimStart("\t\rkeep-alive \r", " \t"), " \t\r"), "\rkeep-alive");
}

TEST(Ascii, ReadsHexDigitsOfEitherCase)
{
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_EQ(HexDigitValue(digit), digit - '0');
    for (int offset = 0; offset < 6; ++offset) {
        EXPECT_EQ(HexDigitValue(static_cast<char>('a' + offset)), 10 + offset);
        EXPECT_EQ(HexDigitValue(static_cast<char>('A' + offset)), 10 + offset);
    }
    // The characters next to '0'..'9', 'A'..'F' and 'a'..'f', plus NUL and two high bytes that are
    // negative where char is signed.
    for (char other : { '/', ':', '@', 'G', '`', 'g', ' ', '\0', '\xff', '\xe0' }) {
        // Traced as a number because several of these characters do not print.
        SCOPED_TRACE(static_cast<int>(other));
        EXPECT_EQ(HexDigitValue(other), -1);
        EXPECT_FALSE(IsHexDigit(other));
    }
    EXPECT_TRUE(IsHexDigit('f'));
    EXPECT_TRUE(IsHexDigit('F'));
}

} // namespace
} // namespace engine
