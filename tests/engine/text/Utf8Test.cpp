/*
 * Checks conversion between UTF-8 and code points, and above all how malformed input is replaced
 * by U+FFFD. Two policies exist side by side: DecodeUtf8 and CountCodePoints give one replacement
 * per bad byte, while ToValidUtf8 gives one per maximal bad subsequence. A cut sequence therefore
 * yields different counts in the two, and the tables pin both.
 */
#include "engine/text/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Utf8, DecodesAndEncodesWithReplacementForBadBytes)
{
    EXPECT_EQ(DecodeUtf8("Аб₽"), U"Аб₽");
    EXPECT_EQ(EncodeUtf8(U"Аб₽"), "Аб₽");
    // The literal is split because a hex escape takes as many hex digits as follow, and "b" is
    // one.
    EXPECT_EQ(DecodeUtf8("a\xff"
                         "b"),
        U"a\uFFFDb");
    EXPECT_EQ(DecodeUtf8("\xd0"), U"\uFFFD"); // cut sequence
    EXPECT_EQ(DecodeUtf8("\xc0\x80"), U"\uFFFD\uFFFD"); // overlong
    // Six letters of two bytes each: the count is 6, not the 12 bytes.
    EXPECT_EQ(CountCodePoints("Привет"), 6u);
}

TEST(Utf8, ToValidUtf8ReplacesEachMaximalBadSubsequenceOnce)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // U+FFFD encoded as UTF-8.
    const std::string replacement = "\xef\xbf\xbd";
    // A prefix that could still have become a valid sequence counts as one unit, so E2 82 before
    // "A" gives a single replacement. E0 80 80 gives three: 80 may not follow E0, so the lead
    // stands alone and each 80 is stray. A0 after ED and 90 after F4 break off in the same way.
    const Case cases[] = {
        { "well formed", "A\xd0\x90\xe2\x82\xbd\xf0\x9f\x98\x80", "A\xd0\x90\xe2\x82\xbd\xf0\x9f\x98\x80" },
        { "empty", "", "" },
        { "lone Latin-1 byte", "Caf\xe9!", "Caf" + replacement + "!" },
        { "cut three-byte sequence",
            "\xe2\x82"
            "A",
            replacement + "A" },
        { "cut at the end", "ok\xf0\x9f\x98", "ok" + replacement },
        { "stray continuation bytes", "\x80\x80", replacement + replacement },
        { "overlong two-byte", "\xc0\x80", replacement + replacement },
        { "overlong three-byte", "\xe0\x80\x80", replacement + replacement + replacement },
        { "surrogate", "\xed\xa0\x80", replacement + replacement + replacement },
        { "past U+10FFFF", "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement },
        { "invalid lead",
            "\xff"
            "b",
            replacement + "b" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ToValidUtf8(test.input), test.expected);
    }
}

TEST(Utf8, DecodeReplacesEachBadByteAndResumesAtTheNext)
{
    struct Case {
        const char* name;
        std::string input;
        std::u32string expected;
        size_t codePoints;
    };
    // Here E2 82 before "A" gives two replacements, one for each byte, and "A" itself survives
    // because decoding resumes right after the failed byte.
    const Case cases[] = {
        { "ASCII", "plain", U"plain", 5 },
        { "two, three and four bytes", "\xd0\x90\xe2\x82\xbd\xf0\x9f\x98\x80", U"\u0410\u20BD\U0001F600", 3 },
        { "highest code point", "\xf4\x8f\xbf\xbf", U"\U0010FFFF", 1 },
        { "stray continuation",
            "a\x80"
            "b",
            U"a\uFFFDb", 3 },
        { "cut three-byte sequence",
            "\xe2\x82"
            "A",
            U"\uFFFD\uFFFDA", 3 },
        { "cut four-byte sequence at the end", "ok\xf0\x9f\x98", U"ok\uFFFD\uFFFD\uFFFD", 5 },
        { "overlong three-byte", "\xe0\x80\x80", U"\uFFFD\uFFFD\uFFFD", 3 },
        { "surrogate",
            "\xed\xa0\x80"
            "z",
            U"\uFFFD\uFFFD\uFFFDz", 4 },
        { "past U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD", 4 },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 5 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(DecodeUtf8(test.input), test.expected);
        // The count must equal the decoded length with replacements included: "ok" plus three cut
        // bytes is 5.
        EXPECT_EQ(CountCodePoints(test.input), test.codePoints);
    }
}

TEST(Utf8, EncodeWritesReplacementForValuesThatAreNoCodePoint)
{
    const std::string replacement = "\xef\xbf\xbd";
    // The first and last code points of the encoded lengths: 7F takes one byte, 80 to 7FF two, 800
    // to FFFF three, and 10000 to 10FFFF four.
    EXPECT_EQ(EncodeUtf8(U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"),
        "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf");
    std::string out = "x";
    // A surrogate, then the first value past the top of Unicode. Each adds a replacement, and the
    // text already in the string stays.
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "x" + replacement + replacement);
    // Every well-formed string survives decoding and encoding unchanged.
    const std::string mixed = "A\xd0\x90\xe2\x82\xbd\xf0\x9f\x98\x80";
    // Holds for well-formed input only: a bad byte such as FF would come back as the three bytes
    // of U+FFFD.
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(mixed)), mixed);
}

} // namespace
} // namespace engine
