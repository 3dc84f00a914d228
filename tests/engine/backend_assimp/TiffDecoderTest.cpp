#include "engine/backend/assimp/TiffDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

// A little-endian, uncompressed, RGBA TIFF of width × height whose pixels are given top row first.
class TiffWriter {
public:
    static std::vector<uint8_t> Make(
        uint32_t width, uint32_t height, const std::vector<uint8_t>& rgbaTopFirst)
    {
        TiffWriter out;
        out.Bytes({ 'I', 'I', 42, 0 });
        out.Long(8); // the directory follows the header
        const uint16_t entries = 11;
        const uint32_t bitsOffset = 8 + 2 + entries * 12 + 4;
        const uint32_t pixelsOffset = bitsOffset + 8;
        out.Short(entries);
        out.Entry(256, 4, 1, width);
        out.Entry(257, 4, 1, height);
        out.Entry(258, 3, 4, bitsOffset);
        out.Entry(259, 3, 1, 1); // no compression
        out.Entry(262, 3, 1, 2); // RGB
        out.Entry(273, 4, 1, pixelsOffset);
        out.Entry(277, 3, 1, 4); // samples per pixel
        out.Entry(278, 4, 1, height); // rows per strip
        out.Entry(279, 4, 1, static_cast<uint32_t>(rgbaTopFirst.size()));
        out.Entry(284, 3, 1, 1); // chunky
        out.Entry(338, 3, 1, 2); // unassociated alpha
        out.Long(0); // no next directory
        for (int index = 0; index < 4; ++index)
            out.Short(8);
        out.Bytes(rgbaTopFirst);
        return out._bytes;
    }

private:
    void Bytes(const std::vector<uint8_t>& bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }
    void Short(uint16_t value) { Bytes({ static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) }); }
    void Long(uint32_t value)
    {
        Short(static_cast<uint16_t>(value));
        Short(static_cast<uint16_t>(value >> 16));
    }
    void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
    {
        Short(tag);
        Short(type);
        Long(count);
        if (type == 3 && count == 1) {
            Short(static_cast<uint16_t>(value));
            Short(0);
        } else {
            Long(value);
        }
    }
    std::vector<uint8_t> _bytes;
};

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
    const std::vector<uint8_t> pixels(16, 200);
    auto truncated = TiffWriter::Make(2, 2, pixels);
    truncated.resize(40);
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
