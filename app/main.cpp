// podium: the presenter's app on the desktop. The start-up order, nothing else: the desktop back end
// brings up the engine, the window and the platform services; then the main-thread dispatcher is
// registered to start before the first scene, the native texture library's log relay at the earliest stage,
// the media and model back ends are installed, and the main scene loads.
#include "engine/backend/assimp/AssimpImporter.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/backend/sdl/Desktop.h"
#include "foundation/ThreadDispatcher.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "scene/MainScene.h"

int main(int argc, char** argv)
{
    engine::desktop::DesktopApp app;
    app.windowTitle = "Podium";
    app.config.appName = "podium";
    // A phone's portrait screen; the window may be resized or turned.
    app.config.windowWidth = 540;
    app.config.windowHeight = 960;
    app.setup = [](engine::Engine& engine) {
        podium::ThreadDispatcher::RegisterStartupHook(engine);
        podium::AndroidNativeTextureLoader::RegisterStartupHook(engine);
        engine::ffmpeg::InstallMediaBackend();
        engine::AssimpImporter::Install();
    };
    app.firstSceneBuilder = [](engine::Scene& scene) { podium::MainScene::Build(scene); };
    return engine::desktop::RunDesktop(std::move(app), argc, argv);
}
