#include "engine/media/MediaPlayer.h"

#include "engine/testing/FakeMediaPlayer.h"
#include "engine/media/Media.h"
#include "engine/render/Material.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using engine::FakeMediaPlayer;
using engine::MediaSource;
using engine::StereoPacking;
using engine::testing::HeadlessApp;

namespace {

std::filesystem::path WriteFile(const std::filesystem::path& path)
{
    std::ofstream(path) << "not really media";
    return path;
}

} // namespace

TEST(MediaPlayerOpen, AcceptsPlainPathsFileUrlsAndHttpOnly)
{
    HeadlessApp app;
    const auto dir = app.dataDir();
    const std::string clip = WriteFile(dir / "clip.mp4").string();
    const std::string spaced = WriteFile(dir / "my clip.mp4").string();
    std::filesystem::create_directories(dir / "folder.mp4");

    struct Case {
        const char* name;
        std::string text;
        bool accepted;
        MediaSource::Kind kind;
        std::string location;
    };
    using Kind = MediaSource::Kind;
    const Case cases[] = {
        { "empty", "", false, Kind::File, "" },
        { "existing file", clip, true, Kind::File, clip },
        { "missing file", (dir / "absent.mp4").string(), false, Kind::File, "" },
        { "directory", (dir / "folder.mp4").string(), false, Kind::File, "" },
        { "file url", "file://" + clip, true, Kind::File, clip },
        { "file url upper case", "FILE://" + clip, true, Kind::File, clip },
        { "file url localhost", "file://localhost" + clip, true, Kind::File, clip },
        { "file url escaped space", "file://" + (dir / "my%20clip.mp4").string(), true, Kind::File, spaced },
        { "file url other host", "file://server" + clip, false, Kind::File, "" },
        { "file url broken escape", "file://" + clip + "%2", false, Kind::File, "" },
        { "file url missing file", "file://" + (dir / "absent.mp4").string(), false, Kind::File, "" },
        { "http", "http://127.0.0.1:8080/a.mp4", true, Kind::Url, "http://127.0.0.1:8080/a.mp4" },
        { "https upper case", "HTTPS://cdn.example/a.m3u8", true, Kind::Url, "HTTPS://cdn.example/a.m3u8" },
        { "http without host", "http://", false, Kind::File, "" },
        { "ftp", "ftp://host/a.mp4", false, Kind::File, "" },
        { "rtmp", "rtmp://host/live", false, Kind::File, "" },
        { "pipe", "pipe://0", false, Kind::File, "" },
        { "concat", "concat://" + clip, false, Kind::File, "" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string reason;
        const auto source = engine::MediaPlayer::ParseSource(test.text, &reason);
        ASSERT_EQ(source.has_value(), test.accepted) << reason;
        FakeMediaPlayer player("video");
        EXPECT_EQ(player.Open(test.text, false), test.accepted);
        EXPECT_EQ(player.isOpen(), test.accepted);
        if (!test.accepted) {
            EXPECT_FALSE(reason.empty());
            EXPECT_TRUE(player.calls().empty()); // Nothing reached the back end.
            continue;
        }
        EXPECT_EQ(source->kind, test.kind);
        EXPECT_EQ(source->location, test.location);
        EXPECT_EQ(player.lastSource().location, test.location);
    }
}

TEST(MediaPlayerOpen, RefusalKeepsTheOpenMediaAndLogsNoUrl)
{
    HeadlessApp app;
    const std::string clip = WriteFile(app.dataDir() / "clip.mp4").string();
    FakeMediaPlayer player("video");
    ASSERT_TRUE(player.Open(clip, false));
    EXPECT_FALSE(player.Open("ftp://user:secret@host/a.mp4", true));
    EXPECT_TRUE(player.isOpen());
    EXPECT_EQ(player.lastSource().location, clip);
    EXPECT_TRUE(app.log().Contains(engine::LogKind::Warning, "unsupported scheme"));
    EXPECT_FALSE(app.log().Contains("secret"));
}

TEST(MediaPlayerOpen, OpeningAgainClosesFirstAndOffMainThreadDoesNothing)
{
    HeadlessApp app;
    const std::string clip = WriteFile(app.dataDir() / "clip.mp4").string();
    FakeMediaPlayer player("video");
    ASSERT_TRUE(player.Open(clip, false));
    ASSERT_TRUE(player.Open("file://" + clip, true));
    EXPECT_THAT(player.calls(),
        ::testing::ElementsAre(
            "Open(" + clip + ", autoPlay=false)", "Close()", "Open(" + clip + ", autoPlay=true)"));

    player.ClearCalls();
    bool opened = true;
    std::thread([&] {
        opened = player.Open(clip, false);
        player.Play();
    }).join();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(player.calls().empty());
    EXPECT_EQ(app.log().Count(engine::LogKind::Error, "MediaPlayer::"), 2);
}

TEST(MediaPlayerSetupMaterial, ShowsTheLeftEyeOfEachPacking)
{
    HeadlessApp app;
    struct Case {
        const char* name;
        StereoPacking hint;
        std::optional<StereoPacking> declared;
        engine::Vec2 scale;
        engine::Vec2 offset;
    };
    const Case cases[] = {
        { "none", StereoPacking::None, std::nullopt, { 1.0f, 1.0f }, { 0.0f, 0.0f } },
        { "top-bottom hint", StereoPacking::TopBottom, std::nullopt, { 1.0f, 0.5f }, { 0.0f, 0.5f } },
        { "left-right hint", StereoPacking::LeftRight, std::nullopt, { 0.5f, 1.0f }, { 0.0f, 0.0f } },
        // The media's own metadata wins over the hint.
        { "declared beats hint", StereoPacking::TopBottom, StereoPacking::LeftRight, { 0.5f, 1.0f },
            { 0.0f, 0.0f } },
        { "declared mono", StereoPacking::LeftRight, StereoPacking::None, { 1.0f, 1.0f }, { 0.0f, 0.0f } },
        { "unknown value", static_cast<StereoPacking>(7), std::nullopt, { 1.0f, 1.0f }, { 0.0f, 0.0f } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FakeMediaPlayer player("video");
        player.SetStereoPackingHint(test.hint);
        player.SetMediaStereoPacking(test.declared);
        engine::Material material;
        material.setUvScale({ 3.0f, 3.0f }); // Stale values from an earlier packing must go.
        material.setUvOffset({ 0.7f, 0.7f });
        player.SetupMaterial(material);
        EXPECT_FLOAT_EQ(material.uvScale().x, test.scale.x);
        EXPECT_FLOAT_EQ(material.uvScale().y, test.scale.y);
        EXPECT_FLOAT_EQ(material.uvOffset().x, test.offset.x);
        EXPECT_FLOAT_EQ(material.uvOffset().y, test.offset.y);
    }
}

TEST(MediaCreatePlayer, GivesFindableFakesWithoutABackEndAndTheFactoryOnlyForItsEngine)
{
    {
        HeadlessApp app;
        auto video = engine::Media::CreatePlayer("video");
        auto audio = engine::Media::CreatePlayer("audio");
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(FakeMediaPlayer::Find("video"), video.get());
        EXPECT_EQ(FakeMediaPlayer::Find("audio"), audio.get());
        audio.reset();
        EXPECT_EQ(FakeMediaPlayer::Find("audio"), nullptr);

        std::vector<std::string> made;
        engine::Media::SetPlayerFactory([&made](const std::string& name) {
            made.push_back(name);
            auto player = std::make_unique<FakeMediaPlayer>(name);
            player->setChecksFiles(false);
            return player;
        });
        auto fromFactory = engine::Media::CreatePlayer("audio");
        EXPECT_THAT(made, ::testing::ElementsAre("audio"));
        EXPECT_TRUE(fromFactory->Open("/nowhere/a.mp3", false));
    }
    HeadlessApp next;
    EXPECT_FALSE(engine::Media::hasPlayerFactory());
    auto player = engine::Media::CreatePlayer("video");
    EXPECT_FALSE(player->Open("/nowhere/a.mp4", false));
}

TEST(MediaPlayerKey, ReachesTheNextOpensAndIsNeverRecordedOrLogged)
{
    HeadlessApp app;
    const std::string clip = WriteFile(app.dataDir() / "clip.mp4").string();
    FakeMediaPlayer player("video");
    const std::vector<uint8_t> key { 0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    player.SetOverrideDecryptionKey(key);
    ASSERT_TRUE(player.Open(clip, false));
    EXPECT_EQ(player.keyAtLastOpen(), key);
    ASSERT_TRUE(player.Open(clip, false));
    EXPECT_EQ(player.keyAtLastOpen(), key);
    player.SetOverrideDecryptionKey({});
    ASSERT_TRUE(player.Open(clip, false));
    EXPECT_TRUE(player.keyAtLastOpen().empty());
    EXPECT_EQ(player.calls().front(), "SetOverrideDecryptionKey(16 bytes)");
    for (const auto& line : app.log().Texts())
        EXPECT_EQ(line.find("dead"), std::string::npos) << line;
}

TEST(MediaCreatePlayer, WithoutBackEndOrFallbackAcceptedMediaFailsToLoadOnTheNextFrame)
{
    HeadlessApp app;
    const std::string clip = WriteFile(app.dataDir() / "clip.mp4").string();
    engine::Media::SetFallbackFactory(nullptr);
    auto player = engine::Media::CreatePlayer("video");
    engine::Media::SetFallbackFactory(
        [](const std::string& name) { return std::make_unique<FakeMediaPlayer>(name); });
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(FakeMediaPlayer::Find("video"), nullptr) << "a production player, not a fake";

    std::vector<engine::MediaEvent> seen;
    player->events().Subscribe([&seen](const engine::MediaEvent& event) { seen.push_back(event); });
    ASSERT_TRUE(player->Open(clip, true));
    EXPECT_TRUE(seen.empty()) << "never inside the call";
    app.StepFrame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, engine::MediaEventType::Error);
    EXPECT_EQ(seen[0].code, engine::MediaErrorCode::LoadFailed);
    EXPECT_FALSE(player->canPlay());
    player->Play();
    EXPECT_FALSE(player->isPlaying());
}
