// How fast the engine's FFmpeg player gets a video's pictures onto its texture when nothing paces it:
// headless engine (no window, no GPU), the player unpaced, frames run back to back until the media
// finishes. bench/run compares it with `ffmpeg -i FILE -f null -` of the same file.
//
//   video_decode_bench --make FILE SECONDS   writes a 1920 x 1080 H.264 clip like the demo catalogue's
//   video_decode_bench FILE                  prints "frames N seconds S fps F first-picture-ms M"
#include "SampleMedia.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/backend/ffmpeg/FfmpegMediaPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int Decode(const std::string& file)
{
    engine::Engine engine(engine::EngineConfig {});
    engine::ffmpeg::InstallMediaBackend();
    engine.LoadSceneNow([](engine::Scene&) {});
    engine::FrameLoop::RunFrame(engine::FrameLoop::NominalDelta);

    engine::ffmpeg::FfmpegMediaPlayer player("bench");
    player.setUnpaced(true);
    engine::Object owner("bench");
    bool ended = false;
    bool failed = false;
    player.Subscribe(owner, [&](const engine::MediaEvent& event) {
        ended = ended || event.type == engine::MediaEventType::Finished;
        failed = failed || event.type == engine::MediaEventType::Error;
    });
    const auto start = Clock::now();
    if (!player.Open(file, /*autoPlay=*/true)) {
        std::fprintf(stderr, "video_decode_bench: cannot open %s\n", file.c_str());
        return 1;
    }
    // Every change of the texture is one picture shown; the bound only turns a hang into a failure.
    const auto deadline = start + std::chrono::minutes(5);
    uint64_t revision = player.videoTexture()->revision();
    long frames = 0;
    double firstPicture = 0.0; // from the Open, in ms: how soon playback starts
    while (!ended && !failed && Clock::now() < deadline) {
        engine::FrameLoop::RunFrame(engine::FrameLoop::NominalDelta);
        const uint64_t now = player.videoTexture()->revision();
        if (now != revision) {
            revision = now;
            if (++frames == 1)
                firstPicture = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        } else {
            std::this_thread::yield();
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    player.Close();
    if (!ended) {
        std::fprintf(stderr, "video_decode_bench: %s did not play to its end\n", file.c_str());
        return 1;
    }
    std::printf("frames %ld seconds %.4f fps %.2f first-picture-ms %.1f\n", frames, seconds, frames / seconds,
        firstPicture);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make")
        return podium::contentserver::WriteVideo(argv[2], 1920, 1080, std::atof(argv[3])) ? 0 : 1;
    if (argc == 2)
        return Decode(argv[1]);
    std::fprintf(stderr, "usage: video_decode_bench FILE | --make FILE SECONDS\n");
    return 2;
}
