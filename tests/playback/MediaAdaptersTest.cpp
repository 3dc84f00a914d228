// The three media adapters over the real FFmpeg player, on the demo server's generated media (SDL's
// dummy audio driver: the players keep time by the clock).
#include "EngineFixture.h"
#include "SampleMedia.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/core/SceneObject.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Media.h"
#include "engine/media/MediaPlayer.h"
#include "engine/media/VideoPlayer.h"
#include "playback/EngineAudioPlayerAdapter.h"
#include "playback/EngineVideoPlayerAdapter.h"
#include "playback/StreamMediaPlayerAdapter.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <source_location>
#include <thread>

namespace podium {
namespace {

using ::testing::ElementsAre;
using Type = MediaPlayerEventType;

class MediaAdaptersTest : public testing::EngineFixture {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        _media = new testsupport::TempDir();
        ASSERT_TRUE(contentserver::WriteVideo(_media->path() / "clip.mp4", 160, 96, 1.2));
        contentserver::WriteWav(_media->path() / "tone.wav", 0.8, 440.0);
        // The head of the clip only: its index promises frames the file no longer has.
        std::ifstream whole(_media->path() / "clip.mp4", std::ios::binary);
        std::string head(2048, '\0');
        whole.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(_media->path() / "truncated.mp4", std::ios::binary) << head;
    }
    static void TearDownTestSuite()
    {
        delete _media;
        _media = nullptr;
    }
    void SetUp() override
    {
        EngineFixture::SetUp();
        engine::ffmpeg::InstallMediaBackend();
        Load([this](engine::Scene& scene) {
            _object = engine::Ref<engine::SceneObject>(scene.CreateObject("Media"));
        });
    }
    static std::string MediaPath(const char* name) { return (_media->path() / name).string(); }

    // Records what an adapter raises.
    void Record(IMediaPlayer& player)
    {
        player.AddEventReceived([this, &player](const MediaPlayerEventData& data) {
            _types.push_back(data.Type);
            _errors.push_back(data.Error.value_or("<null>"));
            _fromItself = _fromItself && data.Player == &player;
        });
    }
    bool Has(Type type) const { return std::find(_types.begin(), _types.end(), type) != _types.end(); }
    // The players decode in real time on their own threads: a bounded wait, frames in between.
    bool StepUntil(
        const std::function<bool()>& predicate, std::source_location where = std::source_location::current())
    {
        return testsupport::PumpFor(
            testsupport::ConditionAt(where),
            [this] {
                StepFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            },
            predicate, std::chrono::seconds(30));
    }

    static inline testsupport::TempDir* _media = nullptr;
    engine::Ref<engine::SceneObject> _object;
    std::vector<Type> _types;
    std::vector<std::string> _errors;
    bool _fromItself { true };
};

TEST_F(MediaAdaptersTest, TheStreamAdapterReportsTheClipFromItsMetadataToItsEnd)
{
    auto& adapter = _object->AddComponent<StreamMediaPlayerAdapter>();
    adapter.SetPlayer(engine::Media::CreatePlayer("video"));
    Record(adapter);
    ASSERT_TRUE(adapter.Open(MediaPath("clip.mp4"), /*autoPlay=*/true));
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Finished); }));
    EXPECT_THAT(
        _types, ElementsAre(Type::MetadataReady, Type::Started, Type::FirstFrameReady, Type::Finished));
    EXPECT_TRUE(_fromItself);
    // The code's name comes with every event.
    EXPECT_THAT(_errors, ::testing::Each(std::string("None")));
    EXPECT_EQ(adapter.GetVideoWidth(), 160);
    EXPECT_EQ(adapter.GetVideoHeight(), 96);
    EXPECT_NEAR(adapter.GetDuration(), 1.2, 0.1);
    EXPECT_FALSE(adapter.IsPlaying());

    _types.clear();
    _errors.clear();
    ASSERT_TRUE(adapter.Open(MediaPath("truncated.mp4"), /*autoPlay=*/true));
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Error); }));
    EXPECT_NE(_errors.back(), "None");
    // A missing file is refused at once.
    EXPECT_FALSE(adapter.Open(MediaPath("missing.mp4"), true));
}

TEST_F(MediaAdaptersTest, TheStreamAdapterTurnsStereoModesIntoHintsAndRefusesAnUnreadableKey)
{
    auto& adapter = _object->AddComponent<StreamMediaPlayerAdapter>();
    adapter.SetPlayer(engine::Media::CreatePlayer("video"));
    struct Case {
        StereoMode mode;
        engine::StereoPacking hint;
    };
    const Case cases[] = { { StereoMode::TB, engine::StereoPacking::TopBottom },
        { StereoMode::LR, engine::StereoPacking::LeftRight },
        { StereoMode::Mono, engine::StereoPacking::None },
        { StereoMode::NONE, engine::StereoPacking::None } };
    for (const auto& test : cases) {
        adapter.SetStereoMode(test.mode);
        EXPECT_EQ(adapter.player()->stereoPackingHint(), test.hint);
    }
    EXPECT_THROW(adapter.SetMeta(std::string("not base64 !")), std::runtime_error);
    EXPECT_NO_THROW(adapter.SetMeta(std::string()));
}

TEST_F(MediaAdaptersTest, TheAudioAdapterLoadsAClipPlaysItAndFinishesOnce)
{
    auto& source = _object->AddComponent<engine::AudioSource>();
    auto& adapter = _object->AddComponent<EngineAudioPlayerAdapter>();
    adapter.audioSource = engine::Ref<engine::AudioSource>(source);
    Record(adapter);
    // Nothing to play yet: nothing happens.
    adapter.Play();
    adapter.Seek(0.3);
    EXPECT_TRUE(_types.empty());

    ASSERT_TRUE(adapter.Open(MediaPath("tone.wav"), /*autoPlay=*/false));
    ASSERT_TRUE(StepUntil([&] { return Has(Type::MetadataReady); }));
    EXPECT_TRUE(adapter.MediaOpened());
    EXPECT_TRUE(adapter.CanPlay());
    EXPECT_NEAR(adapter.GetDuration(), 0.8, 0.05);
    adapter.Seek(-2.0);
    EXPECT_FLOAT_EQ(static_cast<float>(adapter.GetCurrentTime()), 0.0f);
    adapter.Seek(60.0);
    EXPECT_NEAR(adapter.GetCurrentTime(), adapter.GetDuration(), 0.01);
    adapter.Seek(0.0);

    adapter.Play();
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Finished); }));
    RunFrames(30);
    EXPECT_THAT(_types, ElementsAre(Type::MetadataReady, Type::Started, Type::Finished));

    // A file that cannot be opened ends the load with an error.
    _types.clear();
    ASSERT_TRUE(adapter.Open(MediaPath("missing.wav"), false));
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Error); }));
    EXPECT_THAT(_errors.back(), ::testing::HasSubstr("missing.wav"));
    EXPECT_FALSE(adapter.MediaOpened());
}

TEST(MediaPlayerEventListenersTest, ListenersAddedFromSeveralThreadsAreAllKept)
{
    MediaPlayerEventListeners listeners;
    std::atomic<int> calls { 0 };
    constexpr int PerThread = 500;
    std::vector<std::thread> threads;
    std::vector<std::vector<MediaPlayerEventListeners::ListenerId>> ids(4);
    for (size_t index = 0; index < ids.size(); ++index)
        threads.emplace_back([&, index] {
            for (int count = 0; count < PerThread; ++count)
                ids[index].push_back(listeners.Add([&](const MediaPlayerEventData&) { ++calls; }));
        });
    for (auto& thread : threads)
        thread.join();
    listeners.Raise(MediaPlayerEventData {});
    EXPECT_EQ(calls.load(), PerThread * 4);

    // Removing from two threads at once leaves exactly the others.
    threads.clear();
    for (size_t index = 0; index < 2; ++index)
        threads.emplace_back([&, index] {
            for (auto id : ids[index])
                listeners.Remove(id);
        });
    for (auto& thread : threads)
        thread.join();
    calls = 0;
    listeners.Raise(MediaPlayerEventData {});
    EXPECT_EQ(calls.load(), PerThread * 2);
}

TEST(EngineAudioPlayerAdapterTest, RequestsLocalPathsAsFileUrlsTypedByTheirExtension)
{
    struct Case {
        const char* path;
        const char* url;
        engine::AudioType type;
    };
    const Case cases[] = {
        { "/cache/a.mp3", "file:///cache/a.mp3", engine::AudioType::Mpeg },
        { "file:///cache/b.MP3", "file:///cache/b.MP3", engine::AudioType::Mpeg },
        { "/c.ogg", "file:///c.ogg", engine::AudioType::OggVorbis },
        { "/d.Wav", "file:///d.Wav", engine::AudioType::Wav },
        { "/e.aiff", "file:///e.aiff", engine::AudioType::Aiff },
        { "/f.m4a", "file:///f.m4a", engine::AudioType::Unknown },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(EngineAudioPlayerAdapter::ClipUrl(test.path), test.url);
        EXPECT_EQ(EngineAudioPlayerAdapter::AudioTypeOf(test.path), test.type);
    }
}

TEST_F(MediaAdaptersTest, TheVideoAdapterReportsPreparedStartedPauseAndEnd)
{
    // As a scene sets it up: the references are in place before the adapter is created.
    _object->setActive(false);
    auto& source = _object->AddComponent<engine::AudioSource>();
    auto& video = _object->AddComponent<engine::VideoPlayer>();
    auto& adapter = _object->AddComponent<EngineVideoPlayerAdapter>();
    adapter.videoPlayer = engine::Ref<engine::VideoPlayer>(video);
    adapter.audioSource = engine::Ref<engine::AudioSource>(source);
    _object->setActive(true);
    Record(adapter);

    ASSERT_TRUE(adapter.Open(MediaPath("clip.mp4"), /*autoPlay=*/false));
    ASSERT_TRUE(StepUntil([&] { return adapter.MediaOpened(); }));
    EXPECT_THAT(_types, ElementsAre(Type::MetadataReady, Type::FirstFrameReady));
    EXPECT_EQ(adapter.GetVideoWidth(), 160);

    // A first Play raises nothing itself: the player's own start does.
    adapter.Play();
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Started); }));
    adapter.Pause();
    adapter.Play();
    EXPECT_THAT(_types,
        ElementsAre(Type::MetadataReady, Type::FirstFrameReady, Type::Started, Type::Paused, Type::Unpaused));
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Finished); }));

    _types.clear();
    adapter.Close();
    ASSERT_TRUE(adapter.Open(MediaPath("truncated.mp4"), true));
    ASSERT_TRUE(StepUntil([&] { return Has(Type::Error); }));
    EXPECT_TRUE(_fromItself);
}

} // namespace
} // namespace podium
