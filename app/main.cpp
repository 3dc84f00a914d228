// podium: the presenter's app on the desktop. The start-up order, nothing else: the desktop back end
// brings up the engine, the window and the platform services; then the main-thread dispatcher is
// registered to start before the first scene, the native texture library's log relay at the earliest stage,
// the media and model back ends are installed, and the main scene loads.
//
// Besides the desktop back end's options: --link-port N (the link's TCP port, 5432 by default) and
// --announce-port N (the UDP port of its announcement, 4321 by default).
#include "engine/backend/assimp/AssimpImporter.h"
#include "engine/backend/ffmpeg/FfmpegMedia.h"
#include "engine/backend/sdl/Desktop.h"
#include "foundation/ThreadDispatcher.h"
#include "playback/AndroidNativeTextureLoader.h"
#include "scene/MainScene.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<int32_t> PortValue(const std::string& text)
{
    int32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// The link's ports from the arguments the desktop back end left; false for a malformed one.
bool ReadLinkSettings(const std::vector<std::string>& arguments, podium::MainScene::LinkSettings& link)
{
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& name = arguments[index];
        if (name != "--link-port" && name != "--announce-port")
            continue;
        const auto port = index + 1 < arguments.size() ? PortValue(arguments[index + 1]) : std::nullopt;
        if (!port) {
            std::cerr << "podium: " << name << " needs a port number from 1 to 65535\n";
            return false;
        }
        (name == "--link-port" ? link.port : link.announcePort) = *port;
        ++index;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    podium::MainScene::LinkSettings link;
    if (!ReadLinkSettings(engine::desktop::DesktopOptions::Parse(argc, argv).rest, link))
        return 2;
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
    app.firstSceneBuilder = [link](engine::Scene& scene) { podium::MainScene::Build(scene, link); };
    return engine::desktop::RunDesktop(std::move(app), argc, argv);
}
