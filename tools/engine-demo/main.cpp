// engine-demo: the desktop back end end to end — panels, a button, a Russian label, a 360° view and a
// flat video view in one window. `engine-demo [--video FILE] [--screenshot FILE [--frames N]]`.
#include "DemoParts.h"
#include "DemoScene.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/backend/sdl/Desktop.h"

#include <optional>
#include <string>

int main(int argc, char** argv)
{
    const auto options = engine::desktop::DesktopOptions::Parse(argc, argv);
    std::optional<std::string> videoPath;
    for (size_t index = 0; index + 1 < options.rest.size(); ++index) {
        if (options.rest[index] == "--video")
            videoPath = options.rest[index + 1];
    }

    engine::desktop::DesktopApp app;
    app.windowTitle = "engine-demo";
    app.config.appName = "podium-engine-demo";
    app.config.windowWidth = demo::WindowWidth;
    app.config.windowHeight = demo::WindowHeight;
    // Without a video to play, the flat view shows generated moving bars.
    app.setup = [](engine::Engine&) { engine::ffmpeg::InstallMediaBackend(); };
    app.firstSceneBuilder = [videoPath](engine::Scene& scene) { demo::BuildScene(scene, videoPath); };
    return engine::desktop::RunDesktop(std::move(app), argc, argv);
}
