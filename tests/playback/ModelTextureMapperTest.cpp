/*
 * Exercises two separate steps of texture mapping. The first test feeds an in-memory TIFF through
 * the decoder and checks the size, format and pixel bytes that ProcessTiffData writes to the
 * loading context. The second calls Map on files in a temporary directory and judges it by the
 * headless app's log, since Map leaves the context's pixels empty.
 */
#include "playback/ModelTextureMapper.h"

#include "engine/backend/assimp/TiffDecoder.h"
#include "engine/testing/HeadlessApp.h"
#include "support/TempDir.h"
#include "support/TiffWriter.h"

#include <gtest/gtest.h>

#include <fstream>

namespace podium {
namespace {

TEST(ModelTextureMapper, TurnsADecodedTiffIntoRgbaRowsBottomFirst)
{
    // Top row: red, green; bottom row: blue, white (opaque: libtiff hands alpha back premultiplied).
    const std::vector<uint8_t> pixels { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255 };
    auto image = engine::TiffDecoder::Open(testsupport::TiffWriter::Make(2, 2, pixels));
    // Stops the test here on a failed decode, since the image is dereferenced below.
    ASSERT_TRUE(image);
    engine::TextureLoadingContext context;
    ASSERT_TRUE(ModelTextureMapper::ProcessTiffData(context, *image));
    EXPECT_EQ(context.width, 2);
    EXPECT_EQ(context.height, 2);
    EXPECT_EQ(context.bitsPerChannel, 8);
    EXPECT_EQ(context.components, 4);
    // Rows swap but pixels keep their left-to-right order: input bytes 8-15 (blue, white) come
    // first, then bytes 0-7 (red, green).
    const std::vector<uint8_t> bottomFirst { 0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255 };
    EXPECT_EQ(context.rawData, bottomFirst);
}

TEST(ModelTextureMapper, ReportsWhatItKnowsAndWhetherTheFileOpens)
{
    engine::testing::HeadlessApp app;
    testsupport::TempDir dir;
    // Three bytes are less than a full TIFF header, so the first case depends on the file opening,
    // not on its decoding.
    std::ofstream(dir.path() / "wood.tif") << "II*";
    struct Case {
        const char* name;
        std::string fileName;
        bool opens;
    };
    // The file sits directly in the base directory, so "textures/wood.tif" is found only if its
    // folder part is dropped.
    const Case cases[] = { { "next to the model", "textures/wood.tif", true }, { "missing", "stone.tif", false } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Both cases share one log, so errors are counted as a difference.
        const int32_t errorsBefore = app.log().Count(engine::LogKind::Error);
        engine::TextureLoadingContext context;
        context.textureFileName = test.fileName;
        context.formatHint = "tif";
        context.baseDirectory = dir.path();
        ModelTextureMapper().Map(context);
        EXPECT_TRUE(app.log().Contains(test.fileName + ", "));
        EXPECT_TRUE(app.log().Contains("--------------------------------"));
        EXPECT_EQ(app.log().Count(engine::LogKind::Error) - errorsBefore, test.opens ? 0 : 1);
        EXPECT_TRUE(context.rawData.empty()); // it sets nothing on the context
    }
}

} // namespace
} // namespace podium
