/*
 * Writes small pictures as PNG files into a temporary folder and checks them by decoding, by their
 * signature or by their absence. Pixels go in as RGBA bytes with the bottom row first, and a
 * refused write has to leave the folder empty.
 */
#include "engine/backend/sdl/PngWriter.h"

#include "engine/render/Texture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
protected:
    testsupport::TempDir _temp;
    // Declared after _temp because members are initialised in order and this one reads its path.
    const fs::path _directory = _temp.path();
};

TEST_F(PngWriterTest, WritesRowsBottomFirstSoTheDecoderReadsThemBackInPlace)
{
    // 3 x 2: the bottom row red, green, blue; the top row half-transparent white, black, grey.
    const std::vector<uint8_t> pixels {
        255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, //
        255, 255, 255, 128, 0, 0, 0, 255, 90, 90, 90, 255, //
    };
    const fs::path file = _directory / "shot.png";
    std::string error;
    ASSERT_TRUE(engine::sdl::WritePng(file, pixels, 3, 2, error)) << error;
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(file.string() + ".part"));

    std::ifstream input(file, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::vector<uint8_t> bytes(
        (std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // The 1 x 1 size is only a start; decoding replaces it with the picture's own.
    auto decoded = engine::Texture::Create(1, 1, engine::TextureFormat::RGBA8);
    ASSERT_TRUE(decoded->Decode(bytes));
    ASSERT_EQ(decoded->width(), 3);
    ASSERT_EQ(decoded->height(), 2);
    // Decoded textures keep rows bottom first too, and RGBA8 keeps the alpha.
    EXPECT_EQ(std::vector<uint8_t>(decoded->pixels().begin(), decoded->pixels().end()), pixels);
}

TEST_F(PngWriterTest, RefusesBadInputAndLeavesNoFileBehind)
{
    std::string error;
    const std::vector<uint8_t> fourPixels(16, 200);
    // 16 bytes hold four pixels, while 3 x 2 needs 24.
    EXPECT_FALSE(engine::sdl::WritePng(_directory / "short.png", fourPixels, 3, 2, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::sdl::WritePng(_directory / "empty.png", {}, 0, 0, error));
    const fs::path missing = _directory / "no-such-folder" / "shot.png";
    // Here 2 x 2 matches the 16 bytes, so only the missing folder can cause the failure.
    EXPECT_FALSE(engine::sdl::WritePng(missing, fourPixels, 2, 2, error));
    EXPECT_TRUE(fs::is_empty(_directory));
}

TEST_F(PngWriterTest, ReplacesAnExistingPictureWhole)
{
    const fs::path file = _directory / "shot.png";
    std::ofstream(file) << "an older picture";
    std::string error;
    ASSERT_TRUE(engine::sdl::WritePng(file, std::vector<uint8_t>(4, 7), 1, 1, error)) << error;
    std::ifstream input(file, std::ios::binary);
    char signature[4] = {};
    input.read(signature, 4);
    // A PNG starts with the byte 0x89 followed by these three letters, so the older text must be
    // gone from the start.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

} // namespace
