#include "playback/ImageLoader.h"

#include "ContentCipher.h"
#include "PlayerTestFixture.h"
#include "TestImages.h"
#include "content/crypto/Cryptor.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/Texture.h"
#include "foundation/Log.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "playback/NativeImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace podium {
namespace {

using Fake = ntl::testing::FakeNativeTextures;

std::vector<uint8_t> Png(int32_t width, int32_t height)
{
    return ntl::testing::EncodePng(
        width, height, 4, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 90));
}

std::vector<uint8_t> Jpeg(int32_t width, int32_t height)
{
    return ntl::testing::EncodeJpeg(
        width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 3), 90));
}

class ImageLoaderTest : public testing::StoreTestFixture {
protected:
    void SetUp() override
    {
        StoreTestFixture::SetUp();
        Fake::Reset();
        AndroidNativeTextureLoader::SetApiForTesting(Fake::Api());
        _images = _dir.path() / "images";
        std::filesystem::create_directories(_images);
    }
    void TearDown() override
    {
        // The native images go back to the scripted library while it and the engine still live.
        ImageLoader::ResetForTesting();
        StoreTestFixture::TearDown();
        Fake::Reset();
    }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const auto path = _images / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Starts a native load and keeps what it gave.
    void LoadNative(const std::string& path)
    {
        _done = false;
        ImageLoader::LoadNative(path, std::nullopt, [this](const ImageLoader::NativeResult& result) {
            _done = true;
            _result = result;
        });
    }
    bool PumpUntilDone()
    {
        return Pump([this] { return _done; });
    }
    engine::FakeClock& clock() { return app().clock(); }

    std::filesystem::path _images;
    bool _done { false };
    ImageLoader::NativeResult _result;
};

TEST_F(ImageLoaderTest, EngineDecodedTexturesAreSharedByPathAndCounted)
{
    const std::string path = Write("a.png", Png(8, 4));
    std::string error = "unset";
    const auto first = ImageLoader::Load(path, std::nullopt, error, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(error, "");
    const auto second = ImageLoader::Load(path, std::nullopt, error, false);
    EXPECT_EQ(second, first);
    ASSERT_TRUE(ImageLoader::FindReference(path));
    EXPECT_EQ(ImageLoader::FindReference(path)->count, 2);
    EXPECT_EQ(first->width(), 8);

    ImageLoader::Dispose(path);
    EXPECT_EQ(ImageLoader::FindReference(path)->count, 1);
    ImageLoader::Dispose(path);
    EXPECT_EQ(ImageLoader::FindReference(path), nullptr);
    EXPECT_EQ(first->width(), 0); // released
    ImageLoader::Dispose(path); // a third does nothing
}

TEST_F(ImageLoaderTest, TheExtensionInAnyCaseChoosesTheFormat)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        engine::TextureFormat format;
    };
    const Case cases[] = {
        { "photo.JPG", Jpeg(4, 4), engine::TextureFormat::RGB8 },
        { "photo.jpeg", Jpeg(4, 4), engine::TextureFormat::RGB8 },
        { "icon.PNG", Png(4, 4), engine::TextureFormat::RGBA8 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string error;
        const auto texture = ImageLoader::Load(Write(test.name, test.bytes), std::nullopt, error, false);
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->format(), test.format);
    }
}

TEST_F(ImageLoaderTest, AFileThatCannotBeLoadedAddsNothingAndSaysWhy)
{
    const std::string corrupted = Write("broken.png", std::vector<uint8_t>(64, 0x5a));
    std::string error;
    EXPECT_EQ(ImageLoader::Load(corrupted, std::nullopt, error, false), nullptr);
    EXPECT_EQ(error, "Image file [" + corrupted + "] is corrupted");
    EXPECT_EQ(ImageLoader::FindReference(corrupted), nullptr);
    EXPECT_TRUE(_log.Contains("[ERROR] [ImageLoader] Image loading error [Image file ["));

    const std::string missing = (_images / "missing.png").string();
    EXPECT_EQ(ImageLoader::Load(missing, std::nullopt, error, false), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("missing.png"));
    EXPECT_EQ(ImageLoader::FindReference(missing), nullptr);
}

TEST_F(ImageLoaderTest, ANativeLoadEnqueuesTheBytesAndWrapsTheFinishedTexture)
{
    const auto bytes = Png(16, 8);
    const std::string path = Write("n.png", bytes);
    Fake::SetDefaults(2, 300, 200);
    LoadNative(path);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_TRUE(_result.texture);
    EXPECT_FALSE(_result.error);
    EXPECT_EQ(_result.texture->width(), 300);
    EXPECT_EQ(_result.texture->format(), engine::TextureFormat::RGBA8);
    EXPECT_TRUE(_result.texture->mipmaps());
    EXPECT_EQ(Fake::lastBytes(), bytes);
    const auto enqueue = Fake::calls();
    const auto call = std::find_if(
        enqueue.begin(), enqueue.end(), [](const auto& c) { return c.function == "EnqueueBytes"; });
    ASSERT_NE(call, enqueue.end());
    EXPECT_THAT(call->arguments, ::testing::ElementsAre(static_cast<int64_t>(bytes.size()), 4096, 1));
    // The finished request is freed once its texture is ours.
    EXPECT_EQ(Fake::CountCalls("FreeRequest"), 1);

    // Loading the path again disposes the first image: its GL texture is deleted on the render thread.
    const int32_t deletesBefore = Fake::CountCalls("DeleteTexture");
    LoadNative(path);
    engine::RenderEvents::Drain();
    EXPECT_EQ(Fake::CountCalls("DeleteTexture"), deletesBefore + 1);
    ASSERT_TRUE(PumpUntilDone());
    ImageLoader::DisposeNative(path);
    EXPECT_EQ(ImageLoader::FindNative(path), nullptr);
}

TEST_F(ImageLoaderTest, FailedNativeLoadsLeaveNoEntryAndSayWhy)
{
    struct Case {
        const char* name;
        bool writeFile;
        std::function<void()> script;
        const char* error;
    };
    const Case cases[] = {
        { "missing file", false, [] {}, "Error reading file" },
        { "undecodable", true, [] { Fake::Fail(Fake::nextRequestId()); }, "GetRequestTexId returned 0" },
        { "size 0", true, [] { Fake::Script(Fake::nextRequestId(), 1, 77, 0, 10); }, "texture size == 0" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (_images / (std::string(test.name) + ".png")).string();
        if (test.writeFile)
            Write(std::string(test.name) + ".png", Png(4, 4));
        test.script();
        LoadNative(path);
        ASSERT_TRUE(PumpUntilDone());
        EXPECT_EQ(_result.texture, nullptr);
        EXPECT_EQ(_result.error.value_or("<none>"), test.error);
        EXPECT_EQ(ImageLoader::FindNative(path), nullptr);
    }
    // The texture of size 0 still had a GL name: it is deleted, not leaked.
    engine::RenderEvents::Drain();
    const auto calls = Fake::calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const auto& call) {
        return call.function == "DeleteTexture" && call.arguments == std::vector<int64_t> { 77 };
    }));
}

// The demo server enciphers pictures as the real one does; with the item's key text both ways of
// loading decipher them, and without it the stored file does not decode.
TEST_F(ImageLoaderTest, EncipheredPicturesAreDecipheredWithTheirKeyText)
{
    contentserver::MasterKey key {};
    for (size_t index = 0; index < key.size(); ++index)
        key[index] = static_cast<uint8_t>(index * 7 + 1);
    ASSERT_TRUE(Cryptor::SetMasterKey(key));
    const auto plain = Png(32, 16);
    const std::string path = Write("secret.png", plain);
    const std::string meta = contentserver::EncipherImage(path, key);
    ASSERT_FALSE(meta.empty());

    std::string error;
    EXPECT_EQ(ImageLoader::Load(path, std::nullopt, error, false), nullptr);
    const auto texture = ImageLoader::Load(path, meta, error, false);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->width(), 32);

    _done = false;
    ImageLoader::LoadNative(path, meta, [this](const ImageLoader::NativeResult& result) {
        _done = true;
        _result = result;
    });
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_TRUE(_result.texture);
    EXPECT_EQ(Fake::lastBytes(), plain);
    Cryptor::ClearMasterKey();
}

TEST_F(ImageLoaderTest, ANativeLoadThatNeverFinishesTimesOutAfterTenSecondsOfRealTime)
{
    const std::string path = Write("slow.png", Png(4, 4));
    Fake::SetDefaults(1000000, 64, 64);
    LoadNative(path);
    ASSERT_TRUE(Pump([] { return Fake::CountCalls("EnqueueBytes") == 1; }));
    RunFrames(30);
    EXPECT_FALSE(_done);
    clock().AdvanceReal(NativeImage::TimeoutSeconds);
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(_result.error.value_or(""), "Texture loading timeout");
    // Released with the failure: the request in flight is cancelled once.
    EXPECT_EQ(Fake::CountCalls("CancelRequest"), 1);
    EXPECT_EQ(ImageLoader::FindNative(path), nullptr);
}

TEST_F(ImageLoaderTest, ReleasingWhileThePollRunsEndsItEmptyAndCancelsOnce)
{
    const std::string path = Write("gone.png", Png(4, 4));
    Fake::SetDefaults(1000000, 64, 64);
    LoadNative(path);
    ASSERT_TRUE(Pump([] { return Fake::CountCalls("EnqueueBytes") == 1; }));
    ImageLoader::DisposeNative(path);
    ASSERT_TRUE(PumpUntilDone());
    EXPECT_EQ(_result.texture, nullptr);
    EXPECT_FALSE(_result.error);
    EXPECT_EQ(Fake::CountCalls("CancelRequest"), 1);

    // Releasing a path that is not held only warns.
    _log.Clear();
    ImageLoader::DisposeNative(path);
    EXPECT_TRUE(_log.Contains("[WARNING] [ImageLoader] DisposeNative - path [" + path + "] is not found!"));
    // An empty path gives nothing at once.
    LoadNative("");
    EXPECT_TRUE(_done);
    EXPECT_FALSE(_result.texture);
    EXPECT_FALSE(_result.error);
}

TEST_F(ImageLoaderTest, AnOlderLoadThatEndsLateLeavesTheNewerEntryAlone)
{
    const std::string path = Write("twice.png", Png(4, 4));
    Fake::SetDefaults(3, 64, 64);
    bool firstDone = false;
    ImageLoader::NativeResult first;
    ImageLoader::LoadNative(path, std::nullopt, [&](const ImageLoader::NativeResult& result) {
        firstDone = true;
        first = result;
    });
    LoadNative(path);
    ASSERT_TRUE(PumpUntilDone());
    ASSERT_TRUE(Pump([&] { return firstDone; }));
    EXPECT_FALSE(first.texture);
    EXPECT_TRUE(_result.texture);
    const auto held = ImageLoader::FindNative(path);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->texture, _result.texture);
}

TEST(AndroidNativeTextureLoaderTest, RelaysLibraryLinesAtTheirLevelWhenTheGateIsOpen)
{
    testing::LogCapture log;
    Fake::Reset();
    AndroidNativeTextureLoader::SetApiForTesting(Fake::Api());
    AndroidNativeTextureLoader::Initialize();
    struct Case {
        int32_t level;
        Log::Level appLevel;
        const char* line; // empty: dropped
    };
    const Case cases[] = {
        { 1, Log::Level::Debug, "[ERROR] [native-texture-loader] m" },
        { 2, Log::Level::Debug, "[WARNING] [native-texture-loader] m" },
        { 3, Log::Level::Debug, "[INFO] [native-texture-loader] m" },
        { 4, Log::Level::Debug, "[DEBUG] [native-texture-loader] m" },
        { 4, Log::Level::Info, "" },
        { 5, Log::Level::Trace, "" },
        { 1, Log::Level::Fatal, "" },
    };
    const Log::Level before = Log::level();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.level);
        log.Clear();
        Log::setLevel(test.appLevel);
        Fake::EmitLog("m", test.level);
        if (*test.line)
            EXPECT_TRUE(log.Contains(test.line));
        else
            EXPECT_FALSE(log.Contains("native-texture-loader"));
    }
    Log::setLevel(before);
    AndroidNativeTextureLoader::SetApiForTesting(nullptr);
    Fake::Reset();
}

TEST(AndroidNativeTextureLoaderTest, PollsIssueARenderEventAndReadTheRequestInSteps)
{
    engine::RenderEvents::ResetForTesting();
    Fake::Reset();
    AndroidNativeTextureLoader::SetApiForTesting(Fake::Api());
    // Empty data never reaches the library.
    EXPECT_EQ(AndroidNativeTextureLoader::EnqueueBytes({}, 4096, true), -1);
    EXPECT_EQ(Fake::CountCalls("EnqueueBytes"), 0);

    const std::vector<uint8_t> bytes { 1, 2, 3 };
    Fake::SetDefaults(1, 32, 16);
    const int32_t id = AndroidNativeTextureLoader::EnqueueBytes(bytes, 2048, false);
    std::shared_ptr<engine::Texture> texture;
    intptr_t name = 5;
    std::string error = "x";
    EXPECT_FALSE(AndroidNativeTextureLoader::TryGetTexture(id, texture, name, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(name, 0);
    EXPECT_EQ(engine::RenderEvents::pendingCount(), 1u);
    engine::RenderEvents::Drain();
    EXPECT_TRUE(AndroidNativeTextureLoader::TryGetTexture(id, texture, name, error));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 32);
    EXPECT_EQ(texture->height(), 16);
    EXPECT_NE(name, 0);
    // The library's functions were looked up once and the table reused.
    EXPECT_EQ(AndroidNativeTextureLoader::resolveCountForTesting(), 1);
    engine::RenderEvents::ResetForTesting();
    AndroidNativeTextureLoader::SetApiForTesting(nullptr);
    Fake::Reset();
}

} // namespace
} // namespace podium
