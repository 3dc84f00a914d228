/*
 * Checks the Base64 codec in both directions and its refusal of malformed text. Decode returns an
 * optional, so damaged text is told apart from empty text, which decodes to no bytes.
 */
#include "engine/prefs/Base64.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // The last row reaches the two symbols beyond letters and digits: ff fe fd splits into the
    // six-bit values 63, 63, 59 and 61, which give "//79".
    const Case cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { "\xff\xfe\xfd", "//79" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.plain);
        EXPECT_EQ(Base64::Encode(std::string_view(test.plain)), test.encoded);
        const auto decoded = Base64::Decode(test.encoded);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), test.plain);
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::vector<uint8_t> bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<uint8_t>(value));
    // 37 leaves 1 when divided by 3, so the lengths 0, 37, 74 and on cycle through the three
    // padding cases.
    for (size_t length = 0; length <= bytes.size(); length += 37) {
        const std::span<const uint8_t> part(bytes.data(), length);
        const auto decoded = Base64::Decode(Base64::Encode(part));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), part.begin(), part.end()));
    }
}

TEST(Base64, RejectsDamagedText)
{
    // "Zh==" and "Zm9=" have the right length and padding but set bits that decoding would drop: h
    // is 33, binary 100001, and with two padding signs its last four bits must be zero. Accepting
    // them would give one value several spellings.
    const char* cases[] = {
        "Zg=",
        "Zg",
        "Z===",
        "Zm9v!",
        "Zm 9v",
        "Zg==Zm9v",
        "=Zm9",
        "Zm=v",
        "Zh==",
        "Zm9=",
        "Zm9vYg=\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Base64::Decode(text).has_value());
    }
}

} // namespace
} // namespace engine
