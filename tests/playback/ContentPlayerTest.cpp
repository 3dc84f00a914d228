#include "playback/ContentPlayer.h"

#include "PlayerTestFixture.h"
#include "TestHandler.h"
#include "content/model/ContentDataVideo.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "foundation/Settings.h"
#include "playback/ContentTransferDialog.h"
#include "playback/IModelView.h"
#include "toolkit/UiEvents.h"
#include "toolkit/UiToggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace podium {
namespace {

using testing::AudioItem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::ImageItem;
using testing::TestHandler;

// The catalogue of most cases: a flat image (1), a sphere image (2), an environment (3), an audio item
// (4), a video with a low and a high stream (5), a quiz (6), a video without streams (7), a flat image
// of an unknown stereo mode (8), a second flat image (9). Playlist 10 uses the environment for content.
const std::string Catalogue = "[" + ImageItem(1, "1/flat.png", 10) + ","
    + ImageItem(2, "2/sphere.png", 10, "Sphere") + "," + ImageItem(3, "3/env.png", 10, "Sphere") + ","
    + AudioItem(4, "4/a.mp3", 20)
    + R"(,{"id":5,"type":"Video","data":{"video":{"visual_mode":"Flat","stereo_mode":"Mono","streams":[)"
      R"({"quality":"Low","files":[{"uri":"5/low.mp4","size":30}]},)"
      R"({"quality":"High","files":[{"uri":"5/high.mp4","size":40},{"uri":"5/high.srt","size":5}]}]}}})"
    + R"(,{"id":6,"type":"Quiz","data":{"quiz":{}}})"
    + R"(,{"id":7,"type":"Video","data":{"video":{"visual_mode":"Flat","stereo_mode":"Mono","streams":[]}}})"
    + "," + ImageItem(8, "8/odd.png", 10, "Flat", "NONE") + "," + ImageItem(9, "9/next.png", 10)
    + R"(,{"id":30,"type":"Slideshow","data":{"slideshow":{"audio_id":4,"items":[)"
      R"({"id":1,"show_time":0},{"id":9,"show_time":5},{"id":2,"show_time":12}]}}})"
    + R"(,{"id":31,"type":"Slideshow","data":{"slideshow":{"audio_id":4,"items":[{"id":2,"show_time":3}]}}})"
    + R"(,{"id":40,"type":"Model","data":{"model":{"meta":"key","file":{"uri":"40/m.obj","size":10}}}})"
    + R"(,{"id":41,"type":"Model","data":{"model":{"file":{"uri":"40/m.obj","size":10}}}})"
    + R"(,{"id":32,"type":"Slideshow","data":{"slideshow":{"audio_id":0,"items":[{"id":2,"show_time":0}]}}})"
    + "]";

const std::string Playlists
    = R"([{"id":10,"environment_id":3,"use_environment_for_content":true,"content":[)"
      R"({"id":100,"playlist_id":10,"visual_id":1,"audio_id":4,"sort_order":1},)"
      R"({"id":101,"playlist_id":10,"visual_id":5,"sort_order":2},)"
      R"({"id":102,"playlist_id":10,"visual_id":6,"sort_order":3},)"
      R"({"id":103,"playlist_id":10,"visual_id":7,"sort_order":4},)"
      R"({"id":104,"playlist_id":10,"visual_id":8,"sort_order":5}]},)"
      R"({"id":20,"content":[)"
      R"({"id":200,"playlist_id":20,"visual_id":1,"sort_order":1},)"
      R"({"id":201,"playlist_id":20,"visual_id":9,"sort_order":2},)"
      R"({"id":202,"playlist_id":20,"visual_id":30,"audio_id":4,"sort_order":3},)"
      R"({"id":203,"playlist_id":20,"visual_id":31,"sort_order":4},)"
      R"({"id":204,"playlist_id":20,"visual_id":32,"sort_order":5}]},)"
      R"({"id":40,"content":[{"id":400,"playlist_id":40,"visual_id":9,"sort_order":1}]},)"
      R"({"id":50,"environment_id":3,"use_environment_for_content":true,"content":[)"
      R"({"id":500,"playlist_id":50,"visual_id":40,"audio_id":4,"sort_order":1},)"
      R"({"id":501,"playlist_id":50,"visual_id":41,"sort_order":2},)"
      R"({"id":502,"playlist_id":50,"visual_id":5,"audio_id":4,"sort_order":3},)"
      R"({"id":503,"playlist_id":50,"visual_id":5,"sort_order":4}]}])";

// A model view that records its loads and finishes them when told.
class FakeModelView
    : public engine::Component
    , public IModelView {
public:
    void Load(std::shared_ptr<ContentItem> item, const std::string& path, bool crypted,
        std::function<void(float)>, std::function<void(engine::SceneObject&)> onComplete,
        std::function<void(const std::string&)> onError) override
    {
        loads.push_back(std::to_string(item->id) + " " + path + (crypted ? " crypted" : ""));
        complete = std::move(onComplete);
        fail = std::move(onError);
    }
    void Destroy() override { ++destroys; }
    bool isLoaded() const override { return false; }

    std::vector<std::string> loads;
    int32_t destroys { 0 };
    std::function<void(engine::SceneObject&)> complete;
    std::function<void(const std::string&)> fail;
};

class ContentPlayerTest : public testing::PlayerTestFixture {
protected:
    void SetUp() override
    {
        PlayerTestFixture::SetUp();
        for (const char* uri :
            { "1/flat.png", "2/sphere.png", "3/env.png", "8/odd.png", "9/next.png", "40/m.obj" })
            CacheFile(uri, 10);
        StartPlayer(Catalogue, Playlists);
        videoFake().setChecksFiles(false);
        audioFake().setChecksFiles(false);
    }

    void OpenPlaylist(int32_t id)
    {
        Events::Session::LoadPlaylist().Send(PlaylistDB::FindPlaylist(id));
        _sent.clear();
    }
    void Play(int32_t playlistId, int32_t entryId)
    {
        Events::Session::PlayContent().Send(Entry(playlistId, entryId));
    }
    int32_t ImagesLoadedCount() const { return _imagesLoaded; }

    void ListenToSession()
    {
        Events::Session::ImagesLoaded().Listen(_session, [this] { ++_imagesLoaded; });
        Events::Session::ContentClosed().Listen(_session, [this] { ++_closed; });
        Events::Session::PlayContent().Listen(_session,
            [this](const PlaylistContentItemPtr& entry) { _played.push_back(entry ? entry->id : 0); });
        Events::Session::StopContent().Listen(_session, [this] { _played.push_back(-1); });
        Events::Quiz::Play().Listen(_session,
            [this](const PlaylistPtr&, const ContentItemPtr& item) { _quizzes.push_back(item->id); });
    }

    void TearDown() override
    {
        _session.Destroy();
        PlayerTestFixture::TearDown();
    }

    TestHandler _session;
    int32_t _imagesLoaded { 0 };
    int32_t _closed { 0 };
    std::vector<int32_t> _played;
    std::vector<int32_t> _quizzes;
};

TEST_F(ContentPlayerTest, AnEntrySendsTheClosingMessagesThenItsOwnInOrder)
{
    struct Case {
        const char* name;
        int32_t entry;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        { "flat image with audio, environment behind", 100,
            { "CloseContent", "ClearScreen Sphere", "ClearScreen Flat", "PlayAudio", "ClearScreen Flat",
                "LoadImage 1/flat.png", "ClearScreen Sphere", "LoadImage 3/env.png" } },
        { "flat video, environment behind", 101,
            { "CloseContent", "ClearScreen Sphere", "ClearScreen Flat", "PlayVideo", "ClearScreen Sphere",
                "LoadImage 3/env.png" } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        OpenPlaylist(10);
        Play(10, test.entry);
        EXPECT_THAT(_sent, ElementsAreArray(test.messages));
    }
}

TEST_F(ContentPlayerTest, AnImageWithItsEnvironmentCountsTwoAndAnnouncesOnlyWhenBothShow)
{
    ListenToSession();
    OpenPlaylist(10);
    // The cover is empty: nothing loads and the player is not busy.
    EXPECT_FALSE(ContentPlayer::isBusy());
    Play(10, 100);
    EXPECT_EQ(player().loadingImageCount(), 2);
    EXPECT_TRUE(ContentPlayer::isBusy());
    // Audio opens without playing; the video player is silenced while an audio track plays.
    EXPECT_FALSE(audioFake().lastAutoPlay());
    // The pictures decode on pool threads: the wait is bounded in real time, not in frames, which a fast
    // loop runs through before a busy machine schedules the decoder.
    ASSERT_TRUE(Pump([&] { return !ContentPlayer::isBusy(); }));
    EXPECT_EQ(ImagesLoadedCount(), 1);
    EXPECT_TRUE(player().screen2D.renderer->enabled());
    EXPECT_TRUE(player().screen360.renderer->enabled());
    EXPECT_TRUE(player().goPlayerUi->activeSelf());
    EXPECT_FALSE(player().goImageLoading->activeSelf());
    // Once both pictures show, the waiting sound track starts.
    EXPECT_THAT(audioFake().calls(), ::testing::Contains("Play()"));
    // The flat screen takes the picture's aspect (the fake makes 64 x 64) and sits before the camera.
    EXPECT_FLOAT_EQ(player().screen2D.renderer->transform().localScale().x, 1.0f);
    EXPECT_GT(player().screen2D.renderer->transform().position().z, 0.0f);
}

TEST_F(ContentPlayerTest, AViewerThatConnectsLaterGetsTheKeptMessagesThenTheCacheQuestion)
{
    OpenPlaylist(20);
    // A closed player re-sends nothing of its own.
    Events::Session::StopPlaylist().Send();
    _sent.clear();
    Events::NetMessages::ViewerConnected().Send();
    EXPECT_THAT(_sent, ElementsAre("GetCacheSize"));

    OpenPlaylist(10);
    Play(10, 100);
    _sent.clear();
    Events::NetMessages::ViewerConnected().Send();
    EXPECT_THAT(
        _sent, ElementsAre("LoadImage 3/env.png", "LoadImage 1/flat.png", "PlayAudio", "GetCacheSize"));
}

TEST_F(ContentPlayerTest, TheDevicePlaysItsQualityWhileTheViewerIsToldTheLastStream)
{
    std::shared_ptr<NetMessageSystem::PlayVideo> sent;
    Events::NetMessages::Message().Listen(_session, [&](const NetMessagePtr& message, const LinkPeerPtr&) {
        if (auto video = std::dynamic_pointer_cast<NetMessageSystem::PlayVideo>(message))
            sent = video;
    });
    struct Case {
        const char* name;
        VideoQuality quality;
        bool cached;
        std::string opened;
    };
    const Case cases[] = {
        { "low, streamed", VideoQuality::Low, false, ContentServer::ContentUrl("5/low.mp4") },
        { "low, cached", VideoQuality::Low, true, Cache::ContentFilePath("5/low.mp4") },
        { "high, cached except its subtitles", VideoQuality::High, true,
            ContentServer::ContentUrl("5/high.mp4") },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Settings::videoQuality = test.quality;
        if (test.cached) {
            CacheFile("5/low.mp4", 30);
            CacheFile("5/high.mp4", 40);
        }
        OpenPlaylist(20);
        Play(10, 101);
        const auto& source = videoFake().lastSource();
        EXPECT_EQ(source.location, test.opened);
        EXPECT_TRUE(videoFake().lastAutoPlay());
        ASSERT_TRUE(sent);
        ASSERT_TRUE(sent->files);
        ASSERT_EQ(sent->files->size(), 2u);
        EXPECT_EQ(sent->playFile->uri, "5/high.mp4");
        EXPECT_TRUE(sent->autoPlay);
    }
}

TEST_F(ContentPlayerTest, AQuizEntryOnlyHandsTheQuizOnAndLeavesWhatShows)
{
    ListenToSession();
    OpenPlaylist(10);
    Play(10, 100);
    ASSERT_TRUE(Pump([] { return !ContentPlayer::isBusy(); }));
    _sent.clear();
    const int32_t closedBefore = _closed;
    Play(10, 102);
    EXPECT_THAT(_quizzes, ElementsAre(6));
    EXPECT_TRUE(_sent.empty());
    EXPECT_EQ(_closed, closedBefore);
    EXPECT_TRUE(player().screen2D.renderer->enabled());
}

// Preparation failures are the player's own: they are logged and shown, and the send goes on to the
// listeners after the player (usage charging, the 360-degree view).
TEST_F(ContentPlayerTest, AnEntryThatCannotBePreparedFailsVisiblyAndTheSendGoesOn)
{
    struct Case {
        const char* name;
        int32_t entry;
        const char* notSent;
    };
    const Case cases[] = {
        { "video without streams", 103, "PlayVideo" },
        { "unknown stereo mode", 104, "" },
    };
    ListenToSession();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        OpenPlaylist(10);
        _played.clear();
        _log.Clear();
        Play(10, test.entry);
        EXPECT_THAT(_played, ElementsAre(test.entry));
        EXPECT_TRUE(player().goVideoError->activeSelf());
        EXPECT_FALSE(player().goImageLoading->activeSelf());
        EXPECT_TRUE(_log.Contains("[ERROR] [ContentPlayer] Play error ["));
        if (*test.notSent) {
            EXPECT_THAT(_sent, ::testing::Not(::testing::Contains(test.notSent)));
        }
    }
    // The viewer is never re-sent a video it was not told of.
    _sent.clear();
    Events::NetMessages::ViewerConnected().Send();
    EXPECT_THAT(_sent, ::testing::Not(::testing::Contains("PlayVideo")));
}

TEST_F(ContentPlayerTest, SlidesFollowTheSoundTracksWholeSeconds)
{
    ListenToSession();
    OpenPlaylist(20);
    Play(20, 202);
    // Only the slideshow's sound track is sent, not the entry's own audio or an environment.
    EXPECT_THAT(_sent, ElementsAre("CloseContent", "ClearScreen Sphere", "ClearScreen Flat", "PlayAudio"));
    audioFake().EmitMetadata(20.0);
    struct Step {
        double time;
        int32_t index;
        const char* image;
    };
    const Step steps[] = {
        { 0.0, 0, "LoadImage 1/flat.png" },
        { 4.9, 0, nullptr },
        { 5.0, 1, "LoadImage 9/next.png" },
        { 11.99, 1, nullptr },
        { 12.3, 2, "LoadImage 2/sphere.png" },
        { 19.0, 2, nullptr },
    };
    int32_t shown = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        _sent.clear();
        audioFake().SetTime(step.time);
        // The slide is chosen in the frame's update; its picture then loads off the main thread.
        RunFrames(2);
        EXPECT_EQ(player().slideshowItemCurIndex(), step.index);
        if (!step.image) {
            EXPECT_TRUE(_sent.empty());
            continue;
        }
        ++shown;
        EXPECT_THAT(_sent, ::testing::Contains(step.image));
        ASSERT_TRUE(Pump([&] { return ImagesLoadedCount() == shown; }));
    }
    // The first slide started the waiting sound track.
    EXPECT_THAT(audioFake().calls(), ::testing::Contains("Play()"));

    // A first show time after 0 still shows the first slide from the start.
    Play(20, 203);
    audioFake().EmitMetadata(20.0);
    audioFake().SetTime(0.0);
    RunFrames(4);
    EXPECT_EQ(player().slideshowItemCurIndex(), 0);

    // A slideshow without its sound track fails visibly instead of playing nothing forever.
    Play(20, 204);
    EXPECT_TRUE(player().goVideoError->activeSelf());
    EXPECT_FALSE(player().slideshow());
}

TEST_F(ContentPlayerTest, AModelGoesToTheModelViewAndItsEnvironmentDoesNotCount)
{
    ListenToSession();
    // Without a model view the entry fails visibly instead of waiting for ever.
    OpenPlaylist(50);
    Play(50, 500);
    EXPECT_EQ(Message::pendingCount(), 1u);
    EXPECT_FALSE(player().goImageLoading->activeSelf());
    EXPECT_TRUE(_log.Contains("[ContentPlayer] Model ["));

    auto& view = player().sceneObject().AddComponent<FakeModelView>();
    player().modelManager = engine::Ref<engine::Component>(view);
    OpenPlaylist(50);
    const int32_t destroysBefore = view.destroys;
    Play(50, 500);
    EXPECT_EQ(view.destroys, destroysBefore + 1); // closing empties the view first
    ASSERT_EQ(view.loads.size(), 1u);
    EXPECT_EQ(view.loads.front(), "40 " + Cache::ContentFilePath("40/m.obj") + " crypted");
    EXPECT_THAT(_sent, ::testing::Contains("LoadModel"));
    EXPECT_THAT(_sent, ::testing::Contains("LoadImage 3/env.png"));
    EXPECT_FALSE(ContentPlayer::isBusy());
    ASSERT_TRUE(Pump([&] { return player().screen360.renderer->enabled(); }));
    EXPECT_EQ(ImagesLoadedCount(), 0);
    audioFake().EmitMetadata(5.0);
    RunFrames(1);
    view.complete(player().sceneObject());
    EXPECT_TRUE(player().goPlayerUi->activeSelf());
    EXPECT_FALSE(player().goImageLoading->activeSelf());
    EXPECT_THAT(audioFake().calls(), ::testing::Contains("Play()"));

    // A model without its key is refused before anything is sent for it.
    _sent.clear();
    Play(50, 501);
    EXPECT_THAT(_sent, ::testing::Not(::testing::Contains("LoadModel")));
    EXPECT_TRUE(player().goVideoError->activeSelf());
}

TEST_F(ContentPlayerTest, TheMediaPlayersEventsDriveTheIndicatorsAndTheAdvance)
{
    ListenToSession();
    player().toggleAutoNext->SetOn(/*notify=*/true);
    OpenPlaylist(50);

    // A video with a sound track: the first frame shows the controls and starts the sound.
    Play(50, 502);
    videoFake().EmitMetadata(8.0);
    audioFake().EmitMetadata(4.0);
    videoFake().EmitFirstFrame(1600, 800);
    RunFrames(1);
    EXPECT_TRUE(player().goPlayerUi->activeSelf());
    EXPECT_FALSE(player().goImageLoading->activeSelf());
    EXPECT_FLOAT_EQ(player().screen2D.renderer->transform().localScale().x, 2.0f);
    EXPECT_THAT(audioFake().calls(), ::testing::Contains("Play()"));

    // The bar and seeking follow the sound track, and the viewer hears of the sound's seek.
    audioFake().SetTime(1.0);
    RunFrames(1);
    EXPECT_FLOAT_EQ(player().sliderProgress->value(), 0.25f);
    _sent.clear();
    player().sliderProgress->setValue(0.5f, engine::Notify::Yes);
    EXPECT_THAT(_sent, ElementsAre("SeekAudio"));
    EXPECT_THAT(audioFake().calls().back(), ::testing::StartsWith("Seek(2"));

    // The video ending while the sound track is open does not advance; the sound's end does.
    _played.clear();
    videoFake().Finish();
    RunFrames(1);
    EXPECT_TRUE(_played.empty());
    audioFake().Finish();
    RunFrames(1);
    EXPECT_THAT(_played, ElementsAre(503));

    // Entry 503 has no sound track: the video's own end advances, and an error shows the indicator.
    videoFake().EmitMetadata(8.0);
    videoFake().Fail(engine::MediaErrorCode::DecodeFailed);
    RunFrames(1);
    EXPECT_TRUE(player().goVideoError->activeSelf());
    EXPECT_FALSE(player().goImageLoading->activeSelf());
}

TEST_F(ContentPlayerTest, AutoNextAdvancesAnImageAfterItsDurationUnlessStopped)
{
    ListenToSession();
    player().toggleAutoNext->SetOn(/*notify=*/true);
    ASSERT_TRUE(player().autoNext());

    OpenPlaylist(20);
    _played.clear();
    Play(20, 200);
    _played.clear();
    // The fake clock moves one frame time a frame: just short of 17 s nothing happens, then the next entry.
    const int32_t framesBefore = Settings::imageContentAutoNextDuration * 60 - 2;
    RunFrames(framesBefore);
    EXPECT_TRUE(_played.empty());
    RunFrames(4);
    EXPECT_THAT(_played, ElementsAre(201));

    // Stopping the entry cancels the timer for good.
    Play(20, 200);
    _played.clear();
    RunFrames(60);
    Events::Session::StopContent().Send();
    _played.clear();
    RunFrames(Settings::imageContentAutoNextDuration * 60 + 60);
    EXPECT_TRUE(_played.empty());
}

TEST_F(ContentPlayerTest, TheLastEntryOrAMissingOneEndsWithStopContent)
{
    ListenToSession();
    player().toggleAutoNext->SetOn(/*notify=*/true);
    OpenPlaylist(40);
    Play(40, 400);
    _played.clear();
    RunFrames(Settings::imageContentAutoNextDuration * 60 + 2);
    EXPECT_THAT(_played, ElementsAre(-1));
    // StopContent within a session shows the pause item: an empty one closes and plays nothing.
    EXPECT_EQ(player().playlistContent(), nullptr);
}

TEST_F(ContentPlayerTest, AQuickTapTogglesPauseAndTellsTheViewerFirst)
{
    struct Case {
        const char* name;
        int32_t heldFrames;
        bool counts;
    };
    // At a tenth of a second a frame, two frames are 0.2 s exactly.
    const Case cases[] = { { "0.1 s", 1, true }, { "0.2 s", 2, true }, { "0.3 s", 3, false } };
    OpenPlaylist(20);
    Play(20, 200);
    UiEvents& screen = *player().screenEvents.get();
    engine::PointerData pointer;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        _sent.clear();
        videoFake().ClearCalls();
        size_t playCallsWhenSent = 99;
        TestHandler watcher;
        Events::NetMessages::Message().Listen(watcher, [&](const NetMessagePtr&, const LinkPeerPtr&) {
            playCallsWhenSent = videoFake().calls().size();
        });
        screen.onPointerDown.Emit(pointer);
        for (int32_t frame = 0; frame < test.heldFrames; ++frame)
            engine::FrameLoop::RunFrame(0.1f);
        screen.onPointerUp.Emit(pointer);
        if (!test.counts) {
            EXPECT_TRUE(_sent.empty());
            continue;
        }
        // Nothing plays, so a tap asks both players to play.
        EXPECT_THAT(_sent, ElementsAre("PauseMedia false"));
        EXPECT_EQ(playCallsWhenSent, 0u);
        EXPECT_THAT(videoFake().calls(), ElementsAre("Play()"));
        watcher.Destroy();
    }
}

TEST_F(ContentPlayerTest, TheDialogShowsTheShareDoneAndBothSizes)
{
    ContentTransferDialog& dialog = *player().transferDialog.get();
    struct Case {
        int64_t size;
        int64_t cur;
        const char* percent;
        const char* progress;
        float fill;
    };
    const Case cases[] = {
        { 1024, 512, "50", "512.0 bytes / 1.0 Kb", 0.5f },
        { 1023, 1023, "100", "1.0 Kb / 1.0 Kb", 1.0f },
        { 1025, 1, "0", "1.0 bytes / 1.0 Kb", 1.0f / 1025.0f },
        { 1048576, 1048575, "99", "1.0 Mb / 1.0 Mb", 1048575.0f / 1048576.0f },
        { 1048577, 1048576, "99", "1.0 Mb / 1.0 Mb", 1048576.0f / 1048577.0f },
        // A total not known yet is nothing done, not a division by zero.
        { 0, 0, "0", "0.0 bytes / 0.0 bytes", 0.0f },
    };
    dialog.Open();
    EXPECT_TRUE(dialog.isOpened());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.size);
        dialog.OnProgress(test.size, test.cur);
        EXPECT_EQ(dialog.textPercent->text(), test.percent);
        EXPECT_EQ(dialog.textProgress->text(), test.progress);
        EXPECT_FLOAT_EQ(dialog.imageProgress->fillAmount(), test.fill);
    }
    dialog.Close();
    EXPECT_FALSE(dialog.isOpened());
}

} // namespace
} // namespace podium
