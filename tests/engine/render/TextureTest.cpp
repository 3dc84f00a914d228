#include "engine/render/Texture.h"

#include "TestImages.h"
#include "engine/backend/headless/NullRenderer.h"
#include "engine/render/Render.h"
#include "engine/render/RenderTexture.h"
#include "engine/testing/HeadlessApp.h"

#include <gtest/gtest.h>

#include <thread>

namespace engine {
namespace {

using ntl::testing::Bands;

const std::vector<uint8_t> Red = { 255, 0, 0, 255 };
const std::vector<uint8_t> Green = { 0, 255, 0, 255 };
const std::vector<uint8_t> Blue = { 0, 0, 255, 255 };

TEST(TextureDecode, TakesTheImageSizeAndStoresRowsBottomFirst)
{
    // Top band red, middle green, bottom blue; 2 × 3 pixels.
    const auto png = ntl::testing::EncodePng(2, 3, 4, Bands(2, 3, 4, { Red, Green, Blue }));
    auto texture = Texture::Create(2, 2, TextureFormat::RGBA8, Mipmaps::Yes);
    const uint64_t revision = texture->revision();
    ASSERT_TRUE(texture->Decode(png));
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 3);
    EXPECT_TRUE(texture->mipmaps());
    EXPECT_GT(texture->revision(), revision);
    const auto pixels = texture->pixels();
    ASSERT_EQ(pixels.size(), 2u * 3u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), Blue); // UV (0, 0): bottom-left
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 8, pixels.begin() + 12), Green);
    EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), Red);
}

TEST(TextureDecode, KeepsItsOwnFormat)
{
    const auto jpeg = ntl::testing::EncodeJpeg(8, 8, Bands(8, 8, 3, { Red }));
    auto texture = Texture::Create(2, 2, TextureFormat::RGB8);
    ASSERT_TRUE(texture->Decode(jpeg));
    EXPECT_EQ(texture->format(), TextureFormat::RGB8);
    EXPECT_EQ(texture->pixels().size(), 8u * 8u * 3u);
    EXPECT_GT(texture->pixels()[0], 230);
    EXPECT_LT(texture->pixels()[2], 25);
}

TEST(TextureDecode, BadDataReturnsFalseAndChangesNothing)
{
    const auto jpeg = ntl::testing::EncodeJpeg(32, 32, Bands(32, 32, 3, { Red, Blue }));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "garbage", { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88 } },
        { "truncated jpeg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2) },
        { "png over the pixel cap", ntl::testing::PngDeclaring(16384, 16384) },
        { "png over the side cap", ntl::testing::PngDeclaring(16385, 4) },
        { "jpeg over the side cap", ntl::testing::JpegDeclaring(16400, 8) },
    };
    auto texture = Texture::Create(2, 2);
    const std::vector<uint8_t> before(texture->pixels().begin(), texture->pixels().end());
    const uint64_t revision = texture->revision();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(texture->Decode(test.bytes));
        EXPECT_EQ(texture->width(), 2);
        EXPECT_EQ(texture->height(), 2);
        EXPECT_EQ(texture->revision(), revision);
        EXPECT_EQ(std::vector<uint8_t>(texture->pixels().begin(), texture->pixels().end()), before);
    }
}

TEST(TextureCreate, RefusesSizesOutsideTheCaps)
{
    const struct {
        int32_t width, height;
        bool made;
    } cases[] = {
        { 1, 1, true },
        { 16384, 1, true },
        { 0, 4, false },
        { -3, 4, false },
        { 16385, 1, false },
        { 8193, 8193, false },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        auto texture = Texture::Create(test.width, test.height);
        EXPECT_EQ(texture->width(), test.made ? test.width : 0);
        EXPECT_EQ(
            texture->pixels().size(), test.made ? static_cast<size_t>(test.width) * test.height * 4 : 0u);
    }
}

TEST(TextureSetPixels, AcceptsOnlyTheExactSize)
{
    auto texture = Texture::Create(2, 1, TextureFormat::RGB8);
    EXPECT_FALSE(texture->SetPixels(std::vector<uint8_t>(5, 1)));
    EXPECT_TRUE(texture->SetPixels(std::vector<uint8_t>(6, 7)));
    EXPECT_EQ(texture->pixels()[5], 7);
}

TEST(TextureExchangePixels, SwapsStorageOfTheExactSizeOnly)
{
    auto texture = Texture::Create(2, 1, TextureFormat::RGB8);
    texture->SetPixels(std::vector<uint8_t>(6, 7));
    const uint64_t revision = texture->revision();
    std::vector<uint8_t> wrong(5, 1);
    EXPECT_FALSE(texture->ExchangePixels(wrong));
    EXPECT_EQ(wrong, std::vector<uint8_t>(5, 1));
    EXPECT_EQ(texture->revision(), revision);

    std::vector<uint8_t> next(6, 9);
    const uint8_t* storage = next.data();
    EXPECT_TRUE(texture->ExchangePixels(next));
    EXPECT_EQ(texture->pixels().data(), storage); // taken over, not copied
    EXPECT_EQ(next, std::vector<uint8_t>(6, 7)); // the previous picture comes back
    EXPECT_GT(texture->revision(), revision);
}

class TextureOnNullRenderer : public ::testing::Test {
protected:
    TextureOnNullRenderer()
    {
        auto backend = std::make_unique<headless::NullRenderer>();
        renderer = backend.get();
        Render::SetBackend(std::move(backend));
    }
    testing::HeadlessApp app;
    headless::NullRenderer* renderer { nullptr };
};

TEST_F(TextureOnNullRenderer, UploadsGiveCounterNamesAndReleaseFreesThem)
{
    auto first = Texture::Create(4, 4);
    auto second = Texture::Create(4, 4);
    renderer->UploadTexture(*first);
    renderer->UploadTexture(*second);
    EXPECT_EQ(first->glName(), 1u);
    EXPECT_EQ(second->glName(), 2u);
    renderer->UploadTexture(*first); // unchanged: no new upload
    EXPECT_EQ(renderer->uploadCount(), 2);
    first->MarkChanged();
    renderer->UploadTexture(*first);
    EXPECT_EQ(renderer->uploadCount(), 3);
    EXPECT_EQ(first->glName(), 1u);

    first->Release();
    EXPECT_EQ(first->width(), 0);
    EXPECT_EQ(first->glName(), 0u);
    EXPECT_TRUE(first->pixels().empty());
    second.reset();
    EXPECT_EQ(renderer->deletedNames(), std::vector<uint32_t>({ 1, 2 }));
}

TEST_F(TextureOnNullRenderer, ExternalNamesAreNeverFreed)
{
    auto external = Texture::WrapExternal(77, 640, 480, TextureFormat::RGBA8, Mipmaps::Yes, /*linear=*/false);
    EXPECT_TRUE(external->isExternal());
    EXPECT_EQ(external->glName(), 77u);
    EXPECT_EQ(external->width(), 640);
    EXPECT_TRUE(external->mipmaps());
    EXPECT_FALSE(external->linear());
    EXPECT_FALSE(external->Decode(ntl::testing::EncodePng(1, 1, 4, Red)));
    renderer->UploadTexture(*external);
    EXPECT_EQ(renderer->uploadCount(), 0);
    external->Release();
    EXPECT_EQ(external->width(), 0);
    external.reset();
    EXPECT_TRUE(renderer->deletedNames().empty());
}

TEST_F(TextureOnNullRenderer, ATextureDroppedOffTheMainThreadFreesItsNameAtTheNextDrain)
{
    auto texture = Texture::Create(2, 2);
    renderer->UploadTexture(*texture);
    std::thread([moved = std::move(texture)]() mutable { moved.reset(); }).join();
    EXPECT_TRUE(renderer->deletedNames().empty());
    app.StepFrame();
    EXPECT_EQ(renderer->deletedNames(), std::vector<uint32_t>({ 1 }));
}

TEST_F(TextureOnNullRenderer, NamesOfAnEarlierBackEndAreNotHandedToTheNext)
{
    auto texture = Texture::Create(2, 2);
    renderer->UploadTexture(*texture);
    auto next = std::make_unique<headless::NullRenderer>();
    headless::NullRenderer* nextRenderer = next.get();
    Render::SetBackend(std::move(next));
    texture.reset();
    EXPECT_TRUE(nextRenderer->deletedNames().empty());
}

TEST_F(TextureOnNullRenderer, RenderTexturesGetANameAndKeepTheirDepth)
{
    auto target = RenderTexture::Create(256, 128, 16);
    EXPECT_TRUE(target->isRenderTexture());
    EXPECT_EQ(target->depthBits(), 16);
    EXPECT_EQ(target->width(), 256);
    EXPECT_TRUE(target->pixels().empty());
    EXPECT_FALSE(target->Decode(ntl::testing::EncodePng(1, 1, 4, Red)));
    renderer->PrepareRenderTexture(*target);
    EXPECT_EQ(target->glName(), 1u);
    target->Release();
    EXPECT_EQ(target->width(), 0);
    EXPECT_EQ(renderer->deletedNames(), std::vector<uint32_t>({ 1 }));
    EXPECT_EQ(RenderTexture::Create(8, 8, 24)->depthBits(), 24);
    EXPECT_EQ(RenderTexture::Create(8, 8, 0)->depthBits(), 0);
}

} // namespace
} // namespace engine
