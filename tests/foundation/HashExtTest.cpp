#include "foundation/HashExt.h"

#include <gtest/gtest.h>

namespace podium {
namespace {

TEST(HashExt, KnownDigests)
{
    EXPECT_EQ(HashExt::hash_MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(HashExt::hash_MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(
        HashExt::hash_SHA256("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(HashExt::hash_SHA512("abc"),
        "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
        "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
}

TEST(HashExt, ShaHashesTheAsciiFormAndMd5TheUtf8Bytes)
{
    // "é" (two UTF-8 bytes) and "😀" (four) are one character each: both become one "?".
    EXPECT_EQ(HashExt::hash_SHA256("caf\xC3\xA9"), HashExt::hash_SHA256("caf?"));
    EXPECT_EQ(HashExt::hash_SHA512("a\xF0\x9F\x98\x80"), HashExt::hash_SHA512("a?"));
    // A stray continuation byte is one character too.
    EXPECT_EQ(HashExt::hash_SHA256("\x80z"), HashExt::hash_SHA256("?z"));
    EXPECT_NE(HashExt::hash_MD5("caf\xC3\xA9"), HashExt::hash_MD5("caf?"));
}

} // namespace
} // namespace podium
