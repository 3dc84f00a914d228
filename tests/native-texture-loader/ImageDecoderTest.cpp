/*
 * Exercises the image decoder on small pictures encoded in memory and on headers that only declare
 * a size. Most cases go through Decode(), which wraps DecodeImage(); the header reader, the size
 * calculation and the area downscaler are also called directly. Pictures are red above blue, so
 * the first and last stored pixels show whether the rows ended up bottom first.
 */
#include "native-texture-loader/ImageDecoder.h"

#include "TestImages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ntl {
namespace {

using testing::Bands;
using testing::EncodeJpeg;
using testing::EncodePng;

const std::vector<uint8_t> Red = { 255, 0, 0, 255 };
const std::vector<uint8_t> Blue = { 0, 0, 255, 255 };

// The defaults ask for RGBA and no size limit, so a test names only what it varies.
DecodeResult Decode(const std::vector<uint8_t>& bytes, int32_t channels = 4, int32_t maxSize = 0)
{
    DecodeOptions options;
    options.channels = channels;
    options.maxSize = maxSize;
    return DecodeImage(bytes.data(), bytes.size(), options);
}

// Near enough for JPEG's lossy colours.
bool Near(const uint8_t* pixel, const std::vector<uint8_t>& expected, int tolerance = 12)
{
    // Compares red, green and blue only, so the pixel may have three or four channels and alpha
    // needs its own check. With the default tolerance 243 still passes for 255, and 242 does not.
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(static_cast<int>(pixel[c]) - static_cast<int>(expected[c])) > tolerance)
            return false;
    return true;
}

TEST(ImageDecoderDecode, StoresRowsBottomFirstForPngAndJpeg)
{
    // Top half red, bottom half blue: the first stored row is the image's bottom one.
    const auto png = EncodePng(4, 6, 4, Bands(4, 6, 4, { Red, Blue }));
    const auto jpeg = EncodeJpeg(16, 16, Bands(16, 16, 3, { Red, Blue }));
    for (const auto* bytes : { &png, &jpeg }) {
        SCOPED_TRACE(bytes == &png ? "png" : "jpeg");
        DecodeResult result = Decode(*bytes);
        ASSERT_TRUE(result.ok) << result.error;
        // Decode() asked for four channels and rows have no padding: the 4 x 6 PNG has a stride of
        // 16 bytes, and its last row starts at byte 80.
        const size_t stride = static_cast<size_t>(result.image.width) * 4;
        const uint8_t* firstRow = result.image.pixels.data();
        const uint8_t* lastRow = result.image.pixels.data() + (result.image.height - 1) * stride;
        EXPECT_TRUE(Near(firstRow, Blue));
        EXPECT_TRUE(Near(lastRow, Red));
        // The JPEG carries no alpha, so this also checks that the added channel is opaque.
        EXPECT_EQ(lastRow[3], 255);
    }
}

TEST(ImageDecoderDecode, ConvertsChannelsBothWays)
{
    struct Case {
        const char* name;
        int32_t fileChannels;
        int32_t wanted;
        std::vector<uint8_t> pixel;
        std::vector<uint8_t> expected;
    };
    // Grey is copied into all three colours. Alpha is kept when both sides have it, filled with
    // 255 when only the result does, and dropped without blending when only the file does: 10, 20,
    // 30 stay as they are despite alpha 40.
    const Case cases[] = {
        { "rgba to rgb drops alpha", 4, 3, { 10, 20, 30, 40 }, { 10, 20, 30 } },
        { "rgb to rgba is opaque", 3, 4, { 10, 20, 30 }, { 10, 20, 30, 255 } },
        { "rgba kept", 4, 4, { 10, 20, 30, 40 }, { 10, 20, 30, 40 } },
        { "grey to rgba", 1, 4, { 90 }, { 90, 90, 90, 255 } },
        { "grey and alpha to rgba", 2, 4, { 90, 7 }, { 90, 90, 90, 7 } },
        { "grey to rgb", 1, 3, { 90 }, { 90, 90, 90 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        DecodeResult result = Decode(EncodePng(1, 1, test.fileChannels, test.pixel), test.wanted);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.image.channels, test.wanted);
        // Compares the whole buffer, so surplus bytes after the one pixel would fail too.
        EXPECT_EQ(
            std::vector<uint8_t>(result.image.pixels.begin(), result.image.pixels.end()), test.expected);
    }
}

TEST(ImageDecoderDecode, RefusesBrokenAndOversizedFilesWithoutPartialResults)
{
    const auto jpeg = EncodeJpeg(64, 64, Bands(64, 64, 3, { Red, Blue }));
    const auto png = EncodePng(64, 64, 4, Bands(64, 64, 4, { Red, Blue }));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // An empty part is found in any string, so those cases demand a failure with some message
        // but leave its wording open.
        const char* errorPart;
    };
    // The declared sizes probe the limits from just outside. 16385 x 1 has few pixels but too long
    // a side; 8193 x 8193 has sides within 16384 but 67,125,249 pixels. With 2^31 - 1 on both
    // sides the pixel count needs 62 bits, so a product taken in 32 bits would wrap and could look
    // small.
    const Case cases[] = {
        { "empty", {}, "not a PNG or JPEG" },
        { "text", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd' }, "not a PNG or JPEG" },
        { "truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "" },
        { "jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 200), "" },
        { "truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), "" },
        // 1 GiB of RGBA if it were believed; each side is within the side cap, the count is not.
        { "png declaring 16384 x 16384", testing::PngDeclaring(16384, 16384), "too large" },
        { "png declaring a side over 16384", testing::PngDeclaring(16385, 1), "too large" },
        { "png declaring 2^31 - 1 wide", testing::PngDeclaring(0x7FFFFFFF, 0x7FFFFFFF), "too large" },
        { "jpeg declaring 60000 x 60000", testing::JpegDeclaring(60000, 60000), "too large" },
        { "jpeg declaring 8193 x 8193", testing::JpegDeclaring(8193, 8193), "too large" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        DecodeResult result = Decode(test.bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_NE(result.error.find(test.errorPart), std::string::npos) << result.error;
        // A failure must leave the image empty, so a caller can't pick up rows decoded before the
        // error.
        EXPECT_TRUE(result.image.pixels.empty());
        EXPECT_EQ(result.image.width, 0);
    }
}

TEST(ImageDecoderHeader, ReadsSizeAndFormatWithoutDecoding)
{
    ImageHeader header;
    std::string error;
    // Only the declared size matters here, so a full picture is not needed. Width and height
    // differ to expose a swap.
    const auto jpeg = testing::JpegDeclaring(300, 200);
    ASSERT_TRUE(ReadImageHeader(jpeg.data(), jpeg.size(), {}, header, error)) << error;
    EXPECT_EQ(header.format, ImageFormat::Jpeg);
    EXPECT_EQ(header.width, 300);
    EXPECT_EQ(header.height, 200);

    // 64,000,000 pixels pass with the default options, which puts this size inside the limits that
    // the refusal cases above overstep.
    const auto png = testing::PngDeclaring(8000, 8000);
    ASSERT_TRUE(ReadImageHeader(png.data(), png.size(), {}, header, error)) << error;
    EXPECT_EQ(header.format, ImageFormat::Png);
    EXPECT_EQ(header.width, 8000);
}

TEST(ImageDecoderFitWithin, KeepsTheAspectWithinTheMaximum)
{
    struct Case {
        int32_t width, height, maxSize, fitWidth, fitHeight;
    };
    // The longer side becomes the maximum and the other follows in proportion: 333 x 100 within
    // 100 gives 100 * 100 / 333 = 30.03, so 30. For 10000 x 1 the short side would be 0.01 and is
    // raised to 1. A maximum of zero or less means no limit.
    const Case cases[] = {
        { 4000, 3000, 1000, 1000, 750 },
        { 3000, 4000, 1000, 750, 1000 },
        { 4096, 4096, 4096, 4096, 4096 }, // already fits
        { 100, 50, 200, 100, 50 }, // never enlarged
        { 333, 100, 100, 100, 30 },
        { 100, 333, 100, 30, 100 },
        { 1001, 1000, 1000, 1000, 999 },
        { 10000, 1, 100, 100, 1 }, // a side never drops to 0
        { 1, 10000, 100, 1, 100 },
        { 640, 480, 0, 640, 480 }, // no maximum
        { 640, 480, -5, 640, 480 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height) + " max "
            + std::to_string(test.maxSize));
        int32_t width = 0;
        int32_t height = 0;
        FitWithin(test.width, test.height, test.maxSize, width, height);
        EXPECT_EQ(width, test.fitWidth);
        EXPECT_EQ(height, test.fitHeight);
    }
}

TEST(ImageDecoderDownscale, AveragesTheExactSourceFootprint)
{
    // 3 -> 2 columns: target 0 covers source [0, 1.5), target 1 covers [1.5, 3).
    DecodedImage source { 3, 2, 3,
        { 0, 0, 0, 90, 90, 90, 180, 180, 180, 0, 0, 0, 90, 90, 90, 180, 180, 180 } };
    // Source column 1 is split between both targets: (0 * 1 + 90 * 0.5) / 1.5 = 30 and (90 * 0.5 +
    // 180 * 1) / 1.5 = 150. Both source rows are equal, so merging them changes nothing.
    DecodedImage target = DownscaleArea(source, 2, 1);
    ASSERT_EQ(target.pixels.size(), 6u);
    EXPECT_EQ(target.pixels[0], 30);
    EXPECT_EQ(target.pixels[3], 150);

    // 2 x 2 blocks average, rows kept in order.
    DecodedImage blocks { 4, 2, 4, {} };
    for (int i = 0; i < 8; ++i) {
        // Pixels 0, 1, 4 and 5 are the left two columns of both rows. Each 2 x 2 block is
        // therefore uniform, and a footprint that strayed into its neighbour would give a value
        // between 40 and 200.
        const uint8_t value = static_cast<uint8_t>(i < 2 || (i >= 4 && i < 6) ? 40 : 200);
        blocks.pixels.insert(blocks.pixels.end(), { value, value, value, 255 });
    }
    DecodedImage halved = DownscaleArea(blocks, 2, 1);
    ASSERT_EQ(halved.pixels.size(), 8u);
    EXPECT_EQ(halved.pixels[0], 40);
    EXPECT_EQ(halved.pixels[4], 200);
    EXPECT_EQ(halved.pixels[7], 255);
}

TEST(ImageDecoderDecode, ScalesDownJpegAndPngToTheMaximumSize)
{
    struct Case {
        const char* name;
        bool jpeg;
        int32_t width, height, maxSize, expectedWidth, expectedHeight;
    };
    // The odd ratios show that the short side is rounded to the nearest pixel: 200 * 97 / 300 =
    // 64.67 gives 65, and 120 * 100 / 360 = 33.3 gives 33. The last case already fits and keeps
    // its size.
    const Case cases[] = {
        { "jpeg exact halving", true, 256, 128, 128, 128, 64 },
        { "jpeg odd ratio", true, 300, 200, 97, 97, 65 },
        { "jpeg portrait", true, 120, 360, 100, 33, 100 },
        { "png odd ratio", false, 300, 200, 97, 97, 65 },
        { "png fits", false, 30, 20, 97, 30, 20 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto bytes = test.jpeg
            ? EncodeJpeg(test.width, test.height, Bands(test.width, test.height, 3, { Red, Blue }))
            : EncodePng(test.width, test.height, 4, Bands(test.width, test.height, 4, { Red, Blue }));
        DecodeResult result = Decode(bytes, 4, test.maxSize);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.image.width, test.expectedWidth);
        EXPECT_EQ(result.image.height, test.expectedHeight);
        // Still bottom first after scaling: blue at the start, red at the end.
        EXPECT_TRUE(Near(result.image.pixels.data(), Blue, 20));
        // Four channels were requested, so the last pixel starts 4 bytes before the end. The
        // tolerance is wider than the default because scaling adds to the JPEG's loss.
        EXPECT_TRUE(Near(result.image.pixels.data() + result.image.pixels.size() - 4, Red, 20));
    }
}

} // namespace
} // namespace ntl
