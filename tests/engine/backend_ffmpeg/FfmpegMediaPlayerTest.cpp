/*
 * Plays real clips through the FFmpeg backend and checks the events, clock, picture and errors
 * that a player reports. The suite generates its clips once with the ffmpeg command line; each
 * test then opens one, records the player's events and steps frames until an expected event
 * arrives. Decoding runs on the player's own threads in real time, so the tests wait on conditions
 * and never on a fixed number of frames for a result. Most waits end on Finished or Error, so a
 * broken playback fails at once instead of running into the time limit.
 */
#include "engine/backend/ffmpeg/FfmpegMediaPlayer.h"

#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/backend/ffmpeg/SdlAudioDevice.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Time.h"
#include "engine/media/Audio.h"
#include "engine/media/Media.h"
#include "engine/media/SoundClip.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/testing/HeadlessApp.h"
#include "support/TempDir.h"
#include "support/Wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <httplib.h>
#include <netinet/in.h>
#include <source_location>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using engine::MediaErrorCode;
using engine::MediaEventType;
using engine::MediaPlayer;
using engine::testing::HeadlessApp;
using ::testing::ElementsAre;

namespace {

// Records the player's events by type, checking each arrives in phase 0.
struct Recorder {
    explicit Recorder(MediaPlayer& player)
    {
        player.Subscribe(owner, [this](const engine::MediaEvent& event) {
            types.push_back(event.type);
            last = event;
            inPhaseZero = inPhaseZero && engine::FrameLoop::currentPhase() == engine::Phase::Begin;
        });
    }
    bool Has(MediaEventType type) const { return std::find(types.begin(), types.end(), type) != types.end(); }

    engine::Object owner { "recorder" };
    std::vector<MediaEventType> types;
    // The latest event in full. The failure tests read the error code from it after waiting for
    // Error.
    engine::MediaEvent last;
    // Latches: one event outside the Begin phase turns it false for good.
    bool inPhaseZero { true };
};

// The player works in real time on its own threads: step frames until pred holds, giving them a
// moment between frames. The bound, in real time, turns a fault into a failure naming the condition
// rather than a hang.
bool StepUntil(HeadlessApp& app, const std::function<bool()>& pred,
    std::source_location where = std::source_location::current())
{
    // The defaulted location is evaluated at the call site, so a timeout names the test line that
    // waited and not this helper.
    return testsupport::PumpFor(
        testsupport::ConditionAt(where),
        [&app] {
            app.StepFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        },
        pred, std::chrono::seconds(60));
}

class FfmpegMediaPlayerTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, because encoding the clips is slow. Later steps use the
    // results of earlier ones, as sizes.ts does with its two parts.
    static void SetUpTestSuite()
    {
        // The final 0 keeps a driver already set in the environment. Otherwise SDL's dummy driver
        // lets the sound tests run on machines without audio hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        _clipsDir = new testsupport::TempDir;
        _clips = _clipsDir->path();
        // A 1.5 s clip: picture and sound, keyframes every second.
        Make("-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t "
             "1.5 "
             "-g 25 -c:v mpeg4 -c:a aac -shortest av.mp4");
        // Picture only, top half red and bottom half blue, to check which way up the rows land.
        Make("-f lavfi -i color=c=red:size=64x64:rate=25,drawbox=x=0:y=32:w=64:h=32:color=blue:t=fill -t 0.6 "
             "-c:v mpeg4 -q:v 2 halves.mp4");
        // Sound with no video stream, for the case where no picture ever arrives.
        Make("-f lavfi -i sine=frequency=440:sample_rate=48000 -t 0.5 -c:a aac tone.m4a");
        // Encrypted with the key that the override key test passes as bytes; the two must stay
        // equal.
        Make("-f lavfi -i testsrc=size=160x120:rate=25 -t 0.5 -c:v mpeg4 -encryption_scheme cenc-aes-ctr "
             "-encryption_key 00112233445566778899aabbccddeeff -encryption_kid "
             "0123456789abcdef0123456789abcdef "
             "locked.mp4");
        // The picture shrinks half way: 160 x 120, then 96 x 64 with the timeline running on.
        Make("-f lavfi -i testsrc=size=160x120:rate=25 -t 0.4 -c:v mpeg2video first.ts");
        // The offset of 0.4 s starts the second part where the first one ends, so that the joined
        // file has one continuous timeline.
        Make("-f lavfi -i testsrc=size=96x64:rate=25 -t 0.4 -c:v mpeg2video -output_ts_offset 0.4 second.ts");
        // Copies the streams without encoding again, which keeps both picture sizes in a single
        // file.
        Make("-i 'concat:first.ts|second.ts' -c copy sizes.ts");
        std::filesystem::create_directories(_clips / "hls");
        // HLS as it is usually served: H.264 and AAC in half-second segments.
        Make("-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=sample_rate=48000 -t 1.5 -g 12 "
             "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest -f hls -hls_time 0.5 "
             "-hls_playlist_type vod hls/index.m3u8");
        // The picture is an ordinary test pattern; the container's stereo tag alone marks it as
        // top-bottom, and that tag is what the player has to read.
        Make(
            "-f lavfi -i testsrc=size=64x64:rate=25 -t 0.3 -c:v mpeg4 -metadata:s:v:0 stereo_mode=top_bottom "
            "stacked.mkv");
        // Twelve flat pictures 100 s apart, each one step brighter, and a second of sound: 20 minutes of
        // media that only an unpaced player gets through in a test's time.
        Make("-f lavfi -i \"color=c=black:size=32x32:rate=1/100,geq=lum='16+N*16':cb=128:cr=128\" -f lavfi "
             "-i sine=frequency=440:duration=1 -frames:v 12 -c:v mpeg4 -q:v 2 -c:a aac steps.mp4");
        // The file exists and has a media extension, but its content is no known format. Opening
        // it therefore gets past the missing-file check and fails later.
        std::ofstream(_clips / "broken.mp4") << std::string(4096, 'z');
    }
    static void TearDownTestSuite()
    {
        delete _clipsDir;
        _clipsDir = nullptr;
    }

    // Changes into the clip directory first, so the arguments can name inputs and outputs without
    // a path. A non-zero exit status fails with the full command in the message.
    static void Make(const std::string& arguments)
    {
        const std::string command
            = "cd '" + _clips.string() + "' && /usr/bin/ffmpeg -v error -y " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static std::string Clip(const char* name) { return (_clips / name).string(); }

    // The app is a fixture member, so the engine already exists when the backend is installed into
    // it.
    void SetUp() override { engine::ffmpeg::InstallMediaBackend(); }

    // Goes through the general factory, as a game would. The cast confirms that the installed
    // backend made the player and not some fallback.
    std::unique_ptr<MediaPlayer> MakePlayer()
    {
        auto player = engine::Media::CreatePlayer("video");
        EXPECT_NE(dynamic_cast<engine::ffmpeg::FfmpegMediaPlayer*>(player.get()), nullptr);
        return player;
    }

    HeadlessApp app;
    static inline testsupport::TempDir* _clipsDir = nullptr;
    static inline std::filesystem::path _clips;
};

} // namespace

TEST_F(FfmpegMediaPlayerTest, PlaysAGeneratedClipToTheEndWithItsEventsInPhaseZero)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("av.mp4"), /*autoPlay=*/true));
    EXPECT_TRUE(player->isOpen());
    EXPECT_FALSE(player->canPlay()); // nothing is known inside the call
    ASSERT_TRUE(StepUntil(
        app, [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
    // ElementsAre demands exactly these events in this order, so a repeated or extra event fails
    // as well.
    EXPECT_THAT(recorder.types,
        ElementsAre(MediaEventType::MetadataReady, MediaEventType::Started, MediaEventType::FirstFrameReady,
            MediaEventType::Finished));
    EXPECT_TRUE(recorder.inPhaseZero);
    EXPECT_NEAR(player->duration(), 1.5, 0.1);
    EXPECT_EQ(player->videoWidth(), 160);
    EXPECT_EQ(player->videoHeight(), 120);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), player->duration());
    const auto& texture = *player->videoTexture();
    ASSERT_EQ(texture.width(), 160);
    ASSERT_EQ(texture.height(), 120);
    EXPECT_TRUE(std::any_of(
        texture.pixels().begin(), texture.pixels().end(), [](uint8_t byte) { return byte != 0; }));
}

TEST_F(FfmpegMediaPlayerTest, ThePictureLandsBottomRowFirstAndTheClockRunsWithoutSound)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    // Uses a file URL where the other tests pass a plain path; both forms must open.
    ASSERT_TRUE(player->Open("file://" + Clip("halves.mp4"), true));
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::FirstFrameReady); }));
    const auto& texture = *player->videoTexture();
    ASSERT_EQ(texture.width(), 64);
    const auto pixels = texture.pixels();
    // Four bytes a pixel, 64 pixels a row: column 32 of the first row starts at byte 128, and
    // column 32 of row 63 at (63 × 64 + 32) × 4 = 16256. Both are well away from the colour border
    // at half height.
    const size_t bottomRow = 32 * 4; // a pixel in the first stored row
    const size_t topRow = (63 * 64 + 32) * 4; // one in the last
    // Lossy encoding shifts the colours a little, so wide thresholds are used instead of exact 255
    // and 0.
    EXPECT_GT(pixels[bottomRow + 2], 200); // blue
    EXPECT_LT(pixels[bottomRow + 0], 60);
    EXPECT_GT(pixels[topRow + 0], 200); // red
    EXPECT_LT(pixels[topRow + 2], 60);
    EXPECT_EQ(pixels[topRow + 3], 255);
    // The clip has no audio stream to keep time by, so reaching the end shows that the clock
    // advances without one.
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::Finished); }));
    EXPECT_NEAR(player->duration(), 0.6, 0.1);
}

TEST_F(FfmpegMediaPlayerTest, WithoutAutoPlayShowsTheFirstFrameAndWaitsThenPausesAndResumes)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("av.mp4"), /*autoPlay=*/false));
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::FirstFrameReady); }));
    EXPECT_TRUE(player->canPlay());
    EXPECT_FALSE(player->isPlaying());
    // Opening without autoplay shows a picture but must not start the clock or send Started,
    // however many frames pass.
    app.RunFrames(20);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    EXPECT_FALSE(recorder.Has(MediaEventType::Started));

    player->Play();
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(StepUntil(app, [&] { return player->currentTime() > 0.2; }));
    player->Pause();
    EXPECT_FALSE(player->isPlaying());
    // One frame lets the pause take effect before the time is read; the 0.05 s tolerance below
    // covers what is still settling.
    app.StepFrame();
    const double pausedAt = player->currentTime();
    app.RunFrames(30);
    EXPECT_NEAR(player->currentTime(), pausedAt, 0.05);
    player->Play();
    app.StepFrame();
    // The second Play reports Unpaused, not another Started: Started belongs to the first start
    // after opening.
    EXPECT_THAT(recorder.types,
        ElementsAre(MediaEventType::MetadataReady, MediaEventType::FirstFrameReady, MediaEventType::Started,
            MediaEventType::Paused, MediaEventType::Unpaused));
}

TEST_F(FfmpegMediaPlayerTest, SeeksToTheKeyframeAndReportsTheTargetUntilAFrameIsShown)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("av.mp4"), false));
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::FirstFrameReady); }));
    // A changed revision means that new pixels reached the texture, which is how the test knows
    // the seek's picture is on show.
    const uint64_t revision = player->videoTexture()->revision();
    player->Seek(1.2);
    // Read in the same frame as the seek: the target is reported at once, before any picture for
    // it has been decoded.
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.2);
    ASSERT_TRUE(StepUntil(app, [&] { return player->videoTexture()->revision() != revision; }));
    // Fast: the keyframe at 1.0 s, at or before the target.
    EXPECT_GE(player->currentTime(), 0.95);
    EXPECT_LE(player->currentTime(), 1.21);
    // A target past the end is clamped to the duration.
    player->Seek(100.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), player->duration());
    // Seeking back from the end must leave the player able to play on to a normal finish.
    player->Seek(1.0);
    player->Play();
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::Finished); }));
    player->Stop();
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(FfmpegMediaPlayerTest, SoundOnlyMediaPlaysOnTheAudioClock)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("tone.m4a"), true));
    ASSERT_TRUE(StepUntil(
        app, [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
    // FirstFrameReady is absent because there is no picture, and the wait for one must not hold
    // back Started or Finished.
    EXPECT_THAT(recorder.types,
        ElementsAre(MediaEventType::MetadataReady, MediaEventType::Started, MediaEventType::Finished));
    EXPECT_EQ(player->videoWidth(), 0);
    EXPECT_NEAR(player->duration(), 0.5, 0.1);
}

TEST_F(FfmpegMediaPlayerTest, FailuresComeAsErrorsWithACodeAndMissingFilesAreRefused)
{
    struct Case {
        const char* name;
        std::string source;
        MediaErrorCode code;
    };
    // Each source is accepted by Open and fails afterwards on the player's threads, so the code
    // arrives in an Error event. Port 9 on the loopback address is expected to have no listener.
    const Case cases[] = {
        { "not media", Clip("broken.mp4"), MediaErrorCode::UnsupportedFormat },
        { "encrypted without a key", Clip("locked.mp4"), MediaErrorCode::DecryptionFailed },
        { "nothing listening", "http://127.0.0.1:9/clip.mp4", MediaErrorCode::NetworkFailed },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto player = MakePlayer();
        Recorder recorder(*player);
        ASSERT_TRUE(player->Open(test.source, true));
        ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::Error); }));
        EXPECT_EQ(recorder.last.code, test.code) << engine::Name(recorder.last.code);
        EXPECT_FALSE(player->canPlay());
        EXPECT_FALSE(player->isPlaying());
    }
    auto player = MakePlayer();
    // A local file that does not exist is the exception: Open itself returns false and no wait is
    // needed.
    EXPECT_FALSE(player->Open(Clip("absent.mp4"), true));
    EXPECT_FALSE(player->isOpen());
}

TEST_F(FfmpegMediaPlayerTest, TheOverrideKeyOpensEncryptedMediaAndAWrongOneFails)
{
    const std::vector<uint8_t> rightKey { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
        0xbb, 0xcc, 0xdd, 0xee, 0xff };
    {
        auto player = MakePlayer();
        Recorder recorder(*player);
        // The key is set before Open, so it is in place when the first packets are read.
        player->SetOverrideDecryptionKey(rightKey);
        ASSERT_TRUE(player->Open(Clip("locked.mp4"), true));
        ASSERT_TRUE(StepUntil(app,
            [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
        EXPECT_THAT(recorder.types,
            ElementsAre(MediaEventType::MetadataReady, MediaEventType::Started,
                MediaEventType::FirstFrameReady, MediaEventType::Finished));
    }
    {
        // A wrong key decrypts to noise: the end must not pass for a finished playback.
        auto player = MakePlayer();
        Recorder recorder(*player);
        player->SetOverrideDecryptionKey(std::vector<uint8_t>(16, 0x42));
        ASSERT_TRUE(player->Open(Clip("locked.mp4"), true));
        // Waits for Finished as well, so that noise mistaken for a played clip fails the checks
        // below instead of timing out.
        ASSERT_TRUE(StepUntil(app,
            [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
        EXPECT_FALSE(recorder.Has(MediaEventType::Finished));
        EXPECT_FALSE(recorder.Has(MediaEventType::FirstFrameReady));
        EXPECT_EQ(recorder.last.code, MediaErrorCode::DecryptionFailed);
    }
    // Key material must stay out of the log. These are the first four bytes of the right key and
    // of the wrong one, written in hexadecimal.
    EXPECT_FALSE(app.log().Contains("00112233"));
    EXPECT_FALSE(app.log().Contains("42424242"));
}

TEST_F(FfmpegMediaPlayerTest, AStalledServerEndsInNetworkFailedAfterTheReadTimeOut)
{
    // Accepts connections (the kernel does, through the backlog) and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zero-initialised, so the port is 0 and the kernel picks a free one at bind; getsockname then
    // reads back which.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    // Built directly instead of through the factory, because the read timeout is set on the
    // concrete class. 300 ms keeps the test short, and it is set before Open so that the first
    // read obeys it.
    engine::ffmpeg::FfmpegMediaPlayer player("video");
    player.setReadTimeout(std::chrono::milliseconds(300));
    Recorder recorder(player);
    ASSERT_TRUE(player.Open("http://127.0.0.1:" + std::to_string(port) + "/clip.mp4", true));
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::Error); }));
    EXPECT_EQ(recorder.last.code, MediaErrorCode::NetworkFailed);
    player.Close();
    close(listener);
}

TEST_F(FfmpegMediaPlayerTest, CloseStopsEverythingAndNothingArrivesAfterIt)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(player->Open(Clip("av.mp4"), true));
        // A single frame gives the opening a different amount of time in each round, so Close
        // meets it at varying points.
        app.StepFrame();
        player->Close(); // at every stage of opening
    }
    EXPECT_FALSE(player->isOpen());
    // Events delivered before a Close are legitimate. Remembering their count lets the check below
    // look at later ones alone.
    const size_t seen = recorder.types.size();
    // The marker: one more open's first events. Whatever a closed open still sent would come before them.
    const auto since = [&] {
        return std::vector(recorder.types.begin() + static_cast<std::ptrdiff_t>(seen), recorder.types.end());
    };
    ASSERT_TRUE(player->Open(Clip("av.mp4"), true));
    ASSERT_TRUE(StepUntil(app, [&] {
        const auto events = since();
        return std::find(events.begin(), events.end(), MediaEventType::FirstFrameReady) != events.end();
    }));
    EXPECT_THAT(since(),
        ElementsAre(MediaEventType::MetadataReady, MediaEventType::Started, MediaEventType::FirstFrameReady));
    // The recorder is still alive here, so an event sent during destruction would have a valid
    // receiver.
    player.reset(); // destroying a playing player joins its threads
}

TEST_F(FfmpegMediaPlayerTest, OneShotsPlayOnTheSharedDevice)
{
    auto device = engine::ffmpeg::SdlAudioDevice::Shared();
    // Without an audio driver there is no device to test, so the test is skipped rather than
    // failed.
    if (!device)
        GTEST_SKIP() << "no SDL audio driver here";
    ASSERT_EQ(engine::Audio::mixer(), device);
    // 2205 mono samples at 22050 Hz last a tenth of a second, short enough to wait for the end.
    auto clip = std::make_shared<engine::SoundClip>("tick", 22050, 1, std::vector<float>(2205, 0.25f));
    engine::Audio::PlayOneShotAt(clip, {}, 0.5f);
    // The sound counts as active as soon as the call returns, and the count must fall to zero by
    // itself when the samples run out.
    EXPECT_EQ(device->activeOneShots(), 1u);
    ASSERT_TRUE(StepUntil(app, [&] { return device->activeOneShots() == 0; }));
}

TEST_F(FfmpegMediaPlayerTest, ReportsAPictureSizeChangeOnce)
{
    auto player = MakePlayer();
    std::vector<std::pair<int, int>> sizes;
    engine::Object owner("sizes");
    // Collects the size carried by each event: the first from FirstFrameReady, the second from
    // ResolutionChanged. Each part holds ten pictures (0.4 s at 25 a second), so an event for
    // every smaller picture would lengthen the list.
    player->Subscribe(owner, [&sizes](const engine::MediaEvent& event) {
        if (event.type == MediaEventType::FirstFrameReady || event.type == MediaEventType::ResolutionChanged)
            sizes.emplace_back(event.width, event.height);
    });
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("sizes.ts"), true));
    ASSERT_TRUE(StepUntil(
        app, [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
    EXPECT_THAT(sizes, ElementsAre(std::pair { 160, 120 }, std::pair { 96, 64 }));
    EXPECT_EQ(std::count(recorder.types.begin(), recorder.types.end(), MediaEventType::ResolutionChanged), 1);
    // The player's reported size and the texture must both have followed the change, not kept the
    // opening size.
    EXPECT_EQ(player->videoWidth(), 96);
    EXPECT_EQ(player->videoTexture()->width(), 96);
    EXPECT_EQ(player->videoTexture()->height(), 64);
}

TEST_F(FfmpegMediaPlayerTest, PlaysProgressiveHttpAndHlsFromALocalServer)
{
    httplib::Server server;
    ASSERT_TRUE(server.set_mount_point("/", _clips.string()));
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // The server loop blocks, so it runs on its own thread beside the frame stepping.
    std::thread serving([&] { server.listen_after_bind(); });
    // The socket already listens, so requests wait in its backlog until the loop runs.
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    // The same checks cover one file fetched progressively and a playlist with segments; both hold
    // 1.5 s of media and must look alike to the caller.
    for (const char* path : { "av.mp4", "hls/index.m3u8" }) {
        SCOPED_TRACE(path);
        auto player = MakePlayer();
        Recorder recorder(*player);
        ASSERT_TRUE(player->Open(base + path, true));
        ASSERT_TRUE(StepUntil(app,
            [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
        EXPECT_THAT(recorder.types,
            ElementsAre(MediaEventType::MetadataReady, MediaEventType::Started,
                MediaEventType::FirstFrameReady, MediaEventType::Finished));
        EXPECT_NEAR(player->duration(), 1.5, 0.1);
    }
    // Stopping makes the listening call return. Joining before that would wait forever.
    server.stop();
    serving.join();
}

TEST_F(FfmpegMediaPlayerTest, TheMediasOwnStereoPackingWinsOverTheHint)
{
    struct Case {
        const char* clip;
        engine::StereoPacking hint;
        engine::StereoPacking expected;
        float uvScaleY;
    };
    // The first row sets the hint against the file's own tag, and the tag wins. The other two use
    // an untagged clip, where the hint is what counts. Top-bottom packing gives each eye half the
    // height, hence the vertical scale of 0.5; left-right packing leaves it at 1.
    const Case cases[] = {
        { "stacked.mkv", engine::StereoPacking::LeftRight, engine::StereoPacking::TopBottom, 0.5f },
        { "halves.mp4", engine::StereoPacking::LeftRight, engine::StereoPacking::LeftRight, 1.0f },
        { "halves.mp4", engine::StereoPacking::None, engine::StereoPacking::None, 1.0f },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.clip) + " hint " + engine::Name(test.hint));
        auto player = MakePlayer();
        Recorder recorder(*player);
        player->SetStereoPackingHint(test.hint);
        ASSERT_TRUE(player->Open(Clip(test.clip), false));
        // Metadata is enough to know the packing, so the test does not wait for a picture.
        ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::MetadataReady); }));
        EXPECT_EQ(player->stereoPacking(), test.expected);
        engine::Material material;
        player->SetupMaterial(material);
        EXPECT_FLOAT_EQ(material.uvScale().y, test.uvScaleY);
    }
}

TEST_F(FfmpegMediaPlayerTest, SeeksInQuickSuccessionSettleOnTheLastAndPlayOn)
{
    auto player = MakePlayer();
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("av.mp4"), true));
    ASSERT_TRUE(StepUntil(app, [&] { return recorder.Has(MediaEventType::FirstFrameReady); }));
    for (int step = 0; step < 40; ++step) {
        // 7 and 15 share no factor, so the targets jump about and visit all fifteen tenths: 0,
        // 0.7, 1.4, 0.6 and so on. A frame is stepped on every third seek, so several seeks pile
        // up between frames, mixed with pauses and plays.
        player->Seek((step * 7 % 15) / 10.0); // 0 .. 1.4 s, back and forth
        if (step % 3 == 0)
            app.StepFrame();
        if (step % 5 == 0)
            player->Pause();
        if (step % 5 == 2)
            player->Play();
    }
    // The loop's last target was 0.3 s (39 × 7 % 15 = 3), whose keyframe is at 0. A time of 0.95
    // or more below can therefore not come from that older seek.
    player->Seek(1.1);
    player->Play();
    const uint64_t revision = player->videoTexture()->revision();
    ASSERT_TRUE(StepUntil(app, [&] { return player->videoTexture()->revision() != revision; }));
    EXPECT_GE(player->currentTime(), 0.95); // the keyframe at 1.0 s or later: the last seek won
    ASSERT_TRUE(StepUntil(
        app, [&] { return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error); }));
    EXPECT_TRUE(recorder.Has(MediaEventType::Finished));
    EXPECT_FALSE(recorder.Has(MediaEventType::Error));
}

TEST_F(FfmpegMediaPlayerTest, UnpacedHandsEveryPictureOverInTurnWithoutWaitingForTheClock)
{
    auto player = MakePlayer();
    auto* ffmpegPlayer = dynamic_cast<engine::ffmpeg::FfmpegMediaPlayer*>(player.get());
    ASSERT_NE(ffmpegPlayer, nullptr);
    // Set before Open, so the first picture is already handed over without pacing.
    ffmpegPlayer->setUnpaced(true);
    Recorder recorder(*player);
    ASSERT_TRUE(player->Open(Clip("steps.mp4"), /*autoPlay=*/true));
    // Each frame that changed the texture: the brightness of its picture.
    std::vector<int> shown;
    // The revision at the start is the baseline, so a texture that has not changed since opening
    // is not counted as a picture.
    uint64_t revision = player->videoTexture()->revision();
    const bool ended = StepUntil(app, [&] {
        const auto& texture = *player->videoTexture();
        // Looks once a frame and takes the first byte of the first pixel as the brightness, since
        // each picture is one flat grey. Two pictures landing in the same frame would leave the
        // list short of twelve.
        if (texture.revision() != revision && !texture.pixels().empty()) {
            revision = texture.revision();
            shown.push_back(texture.pixels()[0]);
        }
        return recorder.Has(MediaEventType::Finished) || recorder.Has(MediaEventType::Error);
    });
    ASSERT_TRUE(ended) << "the 20 minutes of pictures were paced, " << shown.size() << " shown";
    EXPECT_THAT(recorder.types,
        ElementsAre(MediaEventType::MetadataReady, MediaEventType::Started, MediaEventType::FirstFrameReady,
            MediaEventType::Finished));
    // Twelve pictures lasting 100 s each make 1200 s, far beyond the 60 s limit of the wait, so a
    // paced player could not reach the end.
    EXPECT_NEAR(player->duration(), 1200.0, 1.0);
    // Twelve pictures, every one of them and in order: none dropped, none shown twice.
    ASSERT_EQ(shown.size(), 12u);
    // Neighbouring pictures differ by 16 in encoded brightness. Requiring more than 8 leaves room
    // for coding loss, yet a repeated or reordered picture still fails.
    for (size_t index = 1; index < shown.size(); ++index)
        EXPECT_GT(shown[index], shown[index - 1] + 8) << "picture " << index;
}
