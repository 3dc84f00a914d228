/*
 * Checks TIFF decoding on images that TiffWriter builds in memory. A small valid image must come
 * out as RGBA with its rows flipped to bottom first, and its tags must be readable through the
 * opened image. Damaged, oversized or foreign data must give an empty result.
 */
#include "engine/backend/assimp/TiffDecoder.h"

#include "support/TiffWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

using testsupport::TiffWriter;

TEST(TiffDecoder, DecodesRgbaWithRowsBottomFirst)
{
    // Top row: red, green; bottom row: blue, half-transparent white.
    const std::vector<uint8_t> pixels { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128 };
    const auto tiff = TiffWriter::Make(2, 2, pixels);
    ASSERT_TRUE(TiffDecoder::LooksLikeTiff(tiff));
    auto image = TiffDecoder::Decode(tiff);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    // The input's second row comes first here, while the pixels within a row keep their
    // left-to-right order. The alpha of 128 must pass through unchanged.
    const std::vector<uint8_t> bottomFirst { 0, 0, 255, 255, 255, 255, 255, 128, 255, 0, 0, 255, 0, 255, 0,
        255 };
    EXPECT_EQ(image->pixels, bottomFirst);

    auto opened = TiffDecoder::Open(tiff);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetField(TiffImage::TagImageWidth), 2u);
    EXPECT_EQ(opened->GetField(TiffImage::TagImageLength), 2u);
}

TEST(TiffDecoder, RefusesHugeTruncatedAndForeignData)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // 16 bytes are exactly one 2 × 2 RGBA image, so the sizes declared below are what is wrong
    // with the first two cases.
    const std::vector<uint8_t> pixels(16, 200);
    auto truncated = TiffWriter::Make(2, 2, pixels);
    truncated.resize(40);
    // The 20000 × 1 image would need just 80,000 bytes, so that row is about the length of a side,
    // not the total size.
    const Case cases[] = {
        // The header claims 100000 × 100000 pixels (40 GB of RGBA) over 16 bytes of data.
        { "huge declared size", TiffWriter::Make(100000, 100000, pixels) },
        { "one side over the cap", TiffWriter::Make(20000, 1, pixels) },
        { "truncated directory", truncated },
        { "png signature", { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 } },
        { "empty", {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(TiffDecoder::Decode(test.bytes).has_value());
    }
}

} // namespace
} // namespace engine
