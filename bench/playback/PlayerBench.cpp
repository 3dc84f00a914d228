// How fast the content player shows a cached entry, and whether a large picture stalls the main
// thread while it loads. Headless engine (no window, no GPU), real decoders: the native texture
// library's worker for pictures, FFmpeg for video.
//
//   ShowCachedImage   PlayContent of a cached 1920 x 1080 PNG entry until the picture is on its screen
//   ShowCachedVideo   PlayContent of a cached 1080p H.264 entry until its first frame shows
//   FramesWhileLoading  a 4096 x 4096 JPEG entry: the longest and the median frame while it loads
#include "CatalogueServer.h"
#include "SampleMedia.h"
#include "content/cache/Cache.h"
#include "content/stores/ContentDB.h"
#include "content/model/Playlist.h"
#include "content/stores/PlaylistDB.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Factory.h"
#include "foundation/DelayedCall.h"
#include "foundation/Events.h"
#include "foundation/ThreadDispatcher.h"
#include "playback/ContentPlayer.h"
#include "scene/PlayerView.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Holds a temporary cache with three media files, the catalogue and playlist that describe them,
// and an engine whose scene has the content player. The benchmarks send an entry with Play and
// step frames by hand with Frame, so nothing in the scene advances between those calls.
struct Stage {
    Stage()
    {
        // The process id in the name keeps two runs at once out of each other's files.
        dir = fs::temp_directory_path() / ("podium-player-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The data path comes first, because every file path below is derived from the cache.
        podium::Cache::SetDataPath(dir / "data");
        podium::Cache::Init();
        for (const char* uri : { "1/image.png", "2/video.mp4", "3/photo.jpg" })
            fs::create_directories(fs::path(Path(uri)).parent_path());
        // The files must exist before the catalogue text is built, since File reads each one's
        // size from disk.
        podium::contentserver::WritePng(Path("1/image.png"), 1920, 1080, 1);
        podium::contentserver::WriteJpeg(Path("3/photo.jpg"), 4096, 4096, 2);
        podium::contentserver::WriteVideo(Path("2/video.mp4"), 1920, 1080, 3.0);
        const std::string catalogue = "[" + Image(1, "1/image.png") + "," + Video(2, "2/video.mp4") + ","
            + Image(3, "3/photo.jpg") + "]";
        podium::ContentDB::LoadJson(catalogue);
        // Each visual_id names a catalogue id from above. The entry ids 100, 101 and 102 (picture,
        // video, large photo) are the ones Play takes.
        podium::PlaylistDB::LoadJson(R"([{"id":10,"content":[{"id":100,"playlist_id":10,"visual_id":1},)"
                                     R"({"id":101,"playlist_id":10,"visual_id":2},)"
                                     R"({"id":102,"playlist_id":10,"visual_id":3}]}])",
            false, false);

        engine = std::make_unique<engine::Engine>(engine::EngineConfig {});
        podium::ThreadDispatcher::RegisterStartupHook(*engine);
        engine::ffmpeg::InstallMediaBackend();
        engine->LoadSceneNow([this](engine::Scene& scene) {
            scene.CreateObject("DelayedCall").AddComponent<podium::DelayedCall>();
            engine::Canvas& canvas = engine::Factory::CreateCanvas("Canvas");
            player = engine::Ref<podium::ContentPlayer>(podium::PlayerView::Build(scene, canvas.transform()));
        });
        Frame();
        podium::Events::Session::LoadPlaylist().Send(podium::PlaylistDB::FindPlaylist(10));
    }
    ~Stage()
    {
        // The engine and its scene go first, so the directory is removed only after the player
        // that reads from it.
        engine.reset();
        fs::remove_all(dir);
    }

    std::string Path(const std::string& uri) const { return podium::Cache::ContentFilePath(uri); }
    // Gives for example {"uri":"1/image.png","size":N}, with N the real size on disk. file_size
    // throws if the file is missing. The uri is inserted unescaped, so it must hold no quotes or
    // backslashes.
    std::string File(const std::string& uri) const
    {
        return R"({"uri":")" + uri + R"(","size":)" + std::to_string(fs::file_size(Path(uri))) + "}";
    }
    std::string Image(int id, const std::string& uri) const
    {
        // The three closing braces end image, data and the entry, while File closes its own
        // object.
        return R"({"id":)" + std::to_string(id) + R"(,"type":"Image","data":{"image":{"file":)" + File(uri)
            + R"(,"visual_mode":"Flat","stereo_mode":"Mono"}}})";
    }
    std::string Video(int id, const std::string& uri) const
    {
        // A video nests its file one level deeper than a picture: a list of streams, here a single
        // one, each with its list of files.
        return R"({"id":)" + std::to_string(id) + R"(,"type":"Video","data":{"video":{"visual_mode":"Flat",)"
            + R"("stereo_mode":"Mono","streams":[{"quality":"Low","files":[)" + File(uri) + "]}]}}}";
    }
    // One frame at the nominal rate; returns its work time.
    double Frame()
    {
        const auto start = Clock::now();
        // The engine's clock advances by the same step however long the frame really took, while
        // the returned milliseconds are real time.
        engine::FrameLoop::RunFrame(engine::FrameLoop::NominalDelta);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Sends the play event for the matching entry of playlist 10. An id that isn't there sends
    // nothing.
    void Play(int32_t entryId)
    {
        for (const auto& entry : podium::PlaylistDB::FindPlaylist(10)->content)
            if (entry->id == entryId)
                podium::Events::Session::PlayContent().Send(entry);
    }

    fs::path dir;
    std::unique_ptr<engine::Engine> engine;
    engine::Ref<podium::ContentPlayer> player;
};

Stage& TheStage()
{
    // Built on first use and shared by all the benchmarks. Each one fetches it before its timed
    // loop, so encoding the media and starting the engine stay out of the results.
    static Stage stage;
    return stage;
}

// Steps frames until the entry shows (bounded), yielding between frames as a paced loop would.
bool StepUntilShown(Stage& stage, const std::function<bool()>& shown)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The condition is tested before any frame runs, so something already shown returns true at
    // once, with no frame stepped.
    while (!shown()) {
        if (Clock::now() > deadline)
            return false;
        stage.Frame();
        // Leaves time to the decoding threads. In the Show benchmarks this pause is part of the
        // measured time, up to one for each frame stepped.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void ShowCachedImage(benchmark::State& state)
{
    Stage& stage = TheStage();
    for (auto _ : state) {
        stage.Play(100);
        // The end of the busy state stands for the picture being shown. As it is tested before the
        // first frame, the player must already be busy when Play returns.
        if (!StepUntilShown(stage, [&] { return !podium::ContentPlayer::isBusy(); }))
            state.SkipWithError("the picture did not show");
    }
}
BENCHMARK(ShowCachedImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void ShowCachedVideo(benchmark::State& state)
{
    Stage& stage = TheStage();
    for (auto _ : state) {
        stage.Play(101);
        if (!StepUntilShown(stage, [&] { return stage.player->goPlayerUi->activeSelf(); }))
            state.SkipWithError("the video's first frame did not show");
        // Stopping is kept out of the timing. It has to happen between passes, because a player
        // object still active from the last one would end the next wait immediately.
        state.PauseTiming();
        podium::Events::Session::StopContent().Send();
        state.ResumeTiming();
    }
}
BENCHMARK(ShowCachedVideo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void FramesWhileLoading(benchmark::State& state)
{
    Stage& stage = TheStage();
    // Collects the frames of all passes together, so the median and the longest cover the whole
    // run and not a single load.
    std::vector<double> frames;
    for (auto _ : state) {
        stage.Play(102);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (podium::ContentPlayer::isBusy() && Clock::now() < deadline) {
            // Only the frame's own work is recorded. The pause after it counts towards the
            // benchmark's time but not towards these figures.
            frames.push_back(stage.Frame());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // After sorting, the last element is the longest frame and index size / 2 the median: 5 frames
    // give index 2, and 4 frames also give 2, the upper of the middle pair. Without frames both
    // report 0.
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_frame_ms"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
    state.counters["longest_frame_ms"] = frames.empty() ? 0.0 : frames.back();
}
BENCHMARK(FramesWhileLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
