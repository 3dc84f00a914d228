#include "engine/testing/FakeMediaPlayer.h"

#include "MediaRecorder.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using engine::FakeMediaPlayer;
using engine::MediaErrorCode;
using engine::testing::HeadlessApp;
using ::testing::ElementsAre;

namespace {

std::string MakeClip(HeadlessApp& app)
{
    const auto path = app.dataDir() / "clip.mp4";
    std::ofstream(path) << "x";
    return path.string();
}

} // namespace

TEST(FakeMediaPlayerScript, EventsArriveAtPhaseZeroOfTheNextFrameInTheOrderTheyHappened)
{
    HeadlessApp app;
    FakeMediaPlayer player("video");
    MediaRecorder recorder(player);
    ASSERT_TRUE(player.Open(MakeClip(app), /*autoPlay=*/true));
    app.StepFrame(); // frame 1: nothing happened yet
    player.EmitMetadata(12.5);
    player.EmitFirstFrame(640, 360);
    // State changes at once, the news waits.
    EXPECT_TRUE(player.canPlay());
    EXPECT_TRUE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.duration(), 12.5);
    EXPECT_EQ(player.videoWidth(), 640);
    EXPECT_EQ(player.videoTexture()->width(), 640);
    EXPECT_TRUE(recorder.events.empty());
    app.StepFrame(); // frame 2
    player.EmitFirstFrame(640, 360); // the same size: no news
    player.EmitFirstFrame(1280, 720);
    player.SetTime(4.0);
    player.Finish();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.currentTime(), 12.5);
    app.StepFrame(); // frame 3
    EXPECT_THAT(recorder.events,
        ElementsAre("2:MetadataReady", "2:Started", "2:FirstFrameReady(640x360)",
            "3:ResolutionChanged(1280x720)", "3:Finished"));
    EXPECT_TRUE(recorder.allInPhaseZero);
}

TEST(FakeMediaPlayerScript, PauseUnpauseStopAndPlayFollowThePlayerRules)
{
    HeadlessApp app;
    FakeMediaPlayer player("audio");
    MediaRecorder recorder(player);
    ASSERT_TRUE(player.Open(MakeClip(app), /*autoPlay=*/false));
    player.Pause(); // not playing: no event
    player.Play(); // before the metadata: starts once it is there
    EXPECT_FALSE(player.isPlaying());
    player.EmitMetadata(3.0);
    app.StepFrame();
    player.Play(); // already playing: nothing
    player.Pause();
    player.Play();
    player.Seek(9.0); // clamped to the duration
    EXPECT_DOUBLE_EQ(player.currentTime(), 3.0);
    player.Seek(-1.0);
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);
    player.SetTime(2.0);
    player.Stop(); // pause and rewind, silently
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);
    player.Play(); // after a stop the player is paused, so this unpauses
    app.StepFrame();
    EXPECT_THAT(
        recorder.events, ElementsAre("1:MetadataReady", "1:Started", "2:Paused", "2:Unpaused", "2:Unpaused"));
    EXPECT_THAT(player.calls(),
        ElementsAre(::testing::StartsWith("Open("), "Pause()", "Play()", "Play()", "Pause()", "Play()",
            "Seek(3)", "Seek(0)", "Stop()", "Play()"));
}

TEST(FakeMediaPlayerScript, CloseDropsWhatIsStillQueuedAndAFailureStopsPlayback)
{
    HeadlessApp app;
    FakeMediaPlayer player("video");
    MediaRecorder recorder(player);
    const std::string clip = MakeClip(app);
    ASSERT_TRUE(player.Open(clip, true));
    player.EmitMetadata(5.0);
    player.Close();
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.canPlay());
    app.StepFrame();
    EXPECT_TRUE(recorder.events.empty());

    ASSERT_TRUE(player.Open(clip, true));
    player.EmitMetadata(5.0);
    ASSERT_TRUE(player.Open(clip, false)); // a reopen closes the first media with its queued news
    player.EmitMetadata(2.0);
    player.Fail(MediaErrorCode::DecodeFailed);
    EXPECT_FALSE(player.canPlay());
    EXPECT_FALSE(player.isPlaying());
    app.StepFrame();
    EXPECT_THAT(recorder.events, ElementsAre("2:MetadataReady", "2:Error(DecodeFailed)"));
}

TEST(FakeMediaPlayerScript, ADestroyedPlayerSendsNothingMore)
{
    HeadlessApp app;
    auto player = std::make_unique<FakeMediaPlayer>("video");
    MediaRecorder recorder(*player);
    ASSERT_TRUE(player->Open(MakeClip(app), true));
    player->EmitMetadata(5.0);
    player.reset();
    app.StepFrame();
    EXPECT_TRUE(recorder.events.empty());
}

TEST(FakeMediaPlayerAutoScript, PlaysByItselfAndFinishesAfterItsDuration)
{
    HeadlessApp app;
    FakeMediaPlayer player("video");
    player.SetAutoScript(FakeMediaPlayer::AutoScript { .duration = 0.5, .width = 320, .height = 240 });
    MediaRecorder recorder(player);
    ASSERT_TRUE(player.Open(MakeClip(app), true));
    EXPECT_FALSE(player.canPlay()); // nothing inside the call
    app.StepFrame();
    EXPECT_THAT(recorder.events, ElementsAre("1:MetadataReady", "1:Started", "1:FirstFrameReady(320x240)"));
    EXPECT_EQ(player.videoTexture()->width(), 320);
    app.RunFrames(10);
    EXPECT_NEAR(player.currentTime(), 10.0 / 60.0, 1e-6);
    player.Pause();
    app.RunFrames(5);
    EXPECT_NEAR(player.currentTime(), 10.0 / 60.0, 1e-6); // time stands while paused
    player.Play();
    ASSERT_TRUE(app.RunUntil([&] { return recorder.Has("Finished"); }, 60));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.5);
    EXPECT_TRUE(recorder.allInPhaseZero);
}

TEST(FakeMediaPlayerAutoScript, WithoutAutoPlayWaitsAndCanScriptAFailure)
{
    HeadlessApp app;
    FakeMediaPlayer player("audio");
    player.SetAutoScript(FakeMediaPlayer::AutoScript { .duration = 2.0, .width = 0, .height = 0 });
    MediaRecorder recorder(player);
    ASSERT_TRUE(player.Open(MakeClip(app), false));
    app.RunFrames(3);
    EXPECT_THAT(recorder.events, ElementsAre("1:MetadataReady")); // audio only: no first frame
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.0);

    FakeMediaPlayer broken("video");
    broken.SetAutoScript(FakeMediaPlayer::AutoScript { .failWith = MediaErrorCode::NetworkFailed });
    MediaRecorder brokenRecorder(broken);
    ASSERT_TRUE(broken.Open("https://cdn.example/a.m3u8", true));
    app.StepFrame();
    EXPECT_THAT(brokenRecorder.events, ElementsAre("4:Error(NetworkFailed)"));
    EXPECT_FALSE(broken.canPlay());
}

TEST(FakeMediaPlayerAutoScript, AListenerThatClosesThePlayerStopsTheRestOfTheScript)
{
    HeadlessApp app;
    FakeMediaPlayer player("video");
    player.SetAutoScript(FakeMediaPlayer::AutoScript {});
    MediaRecorder recorder(player);
    engine::Object owner("closer");
    player.Subscribe(owner, [&player](const engine::MediaEvent& event) {
        if (event.type == engine::MediaEventType::MetadataReady)
            player.Close();
    });
    ASSERT_TRUE(player.Open(MakeClip(app), true));
    app.RunFrames(3);
    EXPECT_THAT(recorder.events, ElementsAre("1:MetadataReady"));
}
